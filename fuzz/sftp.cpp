// The SFTP client against a scripted server. The first byte picks the operation; the
// rest are the server's replies in order (a type, two bytes of length, the body after
// the request id), and once they run out the server repeats the last one for ever, as
// a server stuck in a loop would. Every operation must end in a result or an error
// within a bounded number of replies.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "fuzz/fuzz.h"
#include "lib/fmt/sprintf.h"
#include "lib/io/io.h"
#include "libquarn/storage/sftp/client.h"

namespace {

using namespace libquarn::storage::sftp;

struct Reply {
  uint8_t type;
  std::string body;
};

void PutU32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>(v >> (8 * i)));
}

class Scripted final : public Transport {
 public:
  Scripted(std::vector<Reply> script, size_t limit) : script_(std::move(script)), limit_(limit) {}

  lib::Result<size_t> Read(std::span<uint8_t> p) override {
    // The client's next request follows within microseconds of its last reply: the
    // reader looks again a few times before it sleeps, which spares most of the
    // wake-ups that would otherwise bound the inputs run per second.
    for (int i = 0; i < 200 && !ready_.load(std::memory_order_acquire); i++) std::this_thread::yield();
    std::unique_lock l(mu_);
    cv_.wait(l, [&] { return closed_ || pos_ < out_.size(); });
    if (pos_ == out_.size()) return lib::Fail(lib::io::Eof());
    size_t n = std::min(p.size(), out_.size() - pos_);
    std::copy_n(out_.data() + pos_, n, p.data());
    pos_ += n;
    ready_.store(closed_ || pos_ < out_.size(), std::memory_order_release);
    return n;
  }

  // The client may write a packet in pieces: requests are answered once whole.
  lib::Error Write(std::span<const uint8_t> p) override {
    std::lock_guard l(mu_);
    if (closed_) return lib::errors::New("closed");
    in_.append(reinterpret_cast<const char*>(p.data()), p.size());
    while (in_.size() >= 5) {
      size_t len = (uint32_t(uint8_t(in_[0])) << 24) | (uint32_t(uint8_t(in_[1])) << 16) |
                   (uint32_t(uint8_t(in_[2])) << 8) | uint8_t(in_[3]);
      if (in_.size() < 4 + len) break;
      std::string packet = in_.substr(0, 4 + len);
      in_.erase(0, 4 + len);
      Answer(packet);
    }
    return nullptr;
  }

  void Answer(const std::string& request) {
    std::string packet;
    if (request[4] == 1) {  // INIT: version 3, with the statistics extension
      std::string body;
      body.push_back(2);
      PutU32(body, 3);
      for (std::string_view s : {"statvfs@openssh.com", "2"}) {
        PutU32(body, static_cast<uint32_t>(s.size()));
        body += s;
      }
      PutU32(packet, static_cast<uint32_t>(body.size()));
      packet += body;
    } else {
      if (script_.empty() || request.size() < 9) {
        closed_ = true;
        ready_.store(true, std::memory_order_release);
        cv_.notify_all();
        return;
      }
      const Reply& r = next_ < script_.size() ? script_[next_++] : script_.back();
      ++served_;
      FUZZ_CHECK(served_ <= limit_, lib::fmt::Sprintf("%d replies to a script of %d", served_, script_.size()));
      PutU32(packet, static_cast<uint32_t>(1 + 4 + r.body.size()));
      packet.push_back(static_cast<char>(r.type));
      packet.append(request, 5, 4);
      packet += r.body;
    }
    out_.erase(0, pos_);
    pos_ = 0;
    out_ += packet;
    ready_.store(true, std::memory_order_release);
    cv_.notify_all();
  }

  void Close() override {
    std::lock_guard l(mu_);
    closed_ = true;
    ready_.store(true, std::memory_order_release);
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::string in_, out_;
  size_t pos_ = 0;
  bool closed_ = false;
  std::atomic<bool> ready_{false};  // a Read would not wait
  std::vector<Reply> script_;
  size_t next_ = 0, served_ = 0, limit_;
};

// The reply types of version 3, so that most inputs speak the protocol.
constexpr uint8_t kTypes[] = {101, 102, 103, 104, 105, 201, 2};
constexpr size_t kReadSize = 32;

void Run(uint8_t op, Client& c) {
  switch (op % 8) {
    case 0: static_cast<void>(c.ReadDir("/d")); break;
    case 1: {
      auto f = c.Open("/f", kRead);
      if (!f) break;
      std::vector<uint8_t> buf(kReadSize);
      auto n = (*f)->ReadAt(buf, 7);
      if (n) FUZZ_CHECK(*n <= buf.size(), "read more than asked");
      (*f)->Close().Ignore();
      break;
    }
    case 2: static_cast<void>(c.Stat("/f")); break;
    case 3: static_cast<void>(c.RealPath(".")); break;
    case 4: static_cast<void>(c.StatVFSOf("/")); break;
    case 5: c.MkdirAll("/a/b/c").Ignore(); break;
    case 6: c.Rename("/a", "/b").Ignore(); break;
    default: {
      auto f = c.Open("/w", kWrite | kCreate | kTruncate);
      if (!f) break;
      std::vector<uint8_t> data(Client::kChunk + 1, 0x5a);  // split across two requests
      (*f)->WriteAt(data, 0).Ignore();
      (*f)->Close().Ignore();
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  uint8_t op = in.Byte();
  std::vector<Reply> script;
  while (!in.Empty() && script.size() < 256) {
    uint8_t t = in.Byte();
    Reply r{kTypes[t % std::size(kTypes)], {}};
    if (t >= 0xF0) r.type = in.Byte();
    r.body = std::string(in.Take(in.U16()));
    script.push_back(std::move(r));
  }
  // A read moves at least a byte per reply, or else fails; every other operation takes
  // a few replies beyond the script's.
  const size_t limit = script.size() + kReadSize + 32;
  auto c = Client::Start(std::make_unique<Scripted>(std::move(script), limit));
  if (!c) return 0;
  Run(op, **c);
  (*c)->Close();
  return 0;
}
