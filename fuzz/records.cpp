// The stored records of a vault and the records that servers and child processes send.
// The first byte picks the record; the rest is its text. Whatever decodes encodes to a
// text that decodes again and encodes to the same bytes; the index decodes the same
// from the whole text and from a stream; CONTROL lines leave counters in range.
#include <functional>
#include <vector>

#include "engine1/archiver/multiStreamParams/multiStreamParams.h"
#include "engine1/archiver/ntDeviceParams/ntDeviceParams.h"
#include "engine1/config.h"
#include "engine1/crypto/crypto.h"
#include "engine1/index/indexcommon/indexcommon.h"
#include "engine1/lock.h"
#include "engine1/node.h"
#include "engine1/packindex/packindex.h"
#include "engine1/repository/key.h"
#include "engine1/snapshot.h"
#include "engine1/tree.h"
#include "fuzz/fuzz.h"
#include "lib/encoding/base64/base64.h"
#include "lib/fmt/sprintf.h"
#include "lib/io/io.h"
#include "lib/json/json.h"
#include "libquarn/apiresponse.h"
#include "libquarn/jobs.h"
#include "libquarn/userprofile.h"
#include "quarnc/elevator/elevator.h"
#include "quarnc/job/completion.h"

namespace {

using Decode = std::function<std::optional<std::string>(std::string_view)>;

// Decoded and encoded again and again, a record's text settles: its own encoding is
// read back, and from the second encoding on the bytes stay the same (the first may
// still write text that was not UTF-8 as the escape of the replacement character,
// which reads back as that character itself).
void Stable(std::string_view name, std::string_view text, const Decode& roundTrip) {
  auto first = roundTrip(text);
  if (!first) return;
  auto second = roundTrip(*first);
  FUZZ_CHECK(second.has_value(), lib::fmt::Sprintf("%s: its own encoding %q is refused", name, *first));
  auto third = roundTrip(*second);
  FUZZ_CHECK(third.has_value(), lib::fmt::Sprintf("%s: its own encoding %q is refused", name, *second));
  FUZZ_CHECK(*third == *second, lib::fmt::Sprintf("%s: %q, then %q", name, *second, *third));
}

template <typename T>
std::optional<std::string> ViaRecord(std::string_view text) {
  T v{};
  if (lib::json::Unmarshal(text, v)) return std::nullopt;
  auto out = lib::json::Marshal(v);
  if (!out) return std::nullopt;
  return *out;
}

template <typename R>
std::optional<std::string> Text(const R& r) {
  if (!r) return std::nullopt;
  return std::string(*r);
}

// A tree blob as the whole-text decoder gives it; the decoder that reads it in pieces
// as it is opened (here seven bytes at a time) takes and refuses the same texts alike.
std::optional<std::string> TreeBlob(std::string_view t) {
  auto tree = engine1::DecodeTreeBlob(t);
  struct Pieces final : lib::io::Reader {
    explicit Pieces(std::string_view t) : r(std::string(t)) {}
    lib::Result<size_t> Read(std::span<uint8_t> p) override { return r.Read(p.subspan(0, std::min<size_t>(p.size(), 7))); }
    lib::io::BytesReader r;
  } pieces(t);
  auto streamed = engine1::DecodeTreeStream(pieces, engine1::Hash(t));
  FUZZ_CHECK(tree.has_value() == streamed.has_value(),
             lib::fmt::Sprintf("whole: %v, streamed: %v", tree ? std::string("ok") : tree.error().Text(),
                               streamed ? std::string("ok") : streamed.error().Text()));
  if (!tree) return std::nullopt;
  auto text = Text(engine1::EncodeTreeBlob(**tree));
  FUZZ_CHECK(text == Text(engine1::EncodeTreeBlob(**streamed)), "the trees differ");
  return text;
}

std::optional<std::string> SnapshotText(std::string_view t) {
  auto sn = engine1::DecodeSnapshot(t);
  if (!sn) return std::nullopt;
  return Text(engine1::EncodeSnapshot(**sn));
}

std::optional<std::string> PackIndexText(std::string_view t) {
  auto pi = engine1::packindex::Decode(t);
  if (!pi) return std::nullopt;
  return Text(engine1::packindex::Encode(*pi));
}

std::optional<std::string> MasterKey(std::string_view t) {
  auto k = engine1::crypto::UnmarshalKey(t);
  if (!k) return std::nullopt;
  return Text(engine1::crypto::MarshalKey(*k));
}

std::optional<std::string> MultiStream(std::string_view t) {
  engine1::archiver::multiStreamParams::MultiStreamParams p;
  if (p.LoadFrom(t)) return std::nullopt;
  return Text(p.SaveAs());
}

std::optional<std::string> Devices(std::string_view t) {
  auto d = engine1::archiver::ntDeviceParams::LoadFrom(t);
  if (!d) return std::nullopt;
  return Text(lib::json::Marshal(*d));
}

std::optional<std::string> ElevatorCommand(std::string_view t) {
  auto c = quarnc::elevator::NewElevatorCommand(t);
  if (!c) return std::nullopt;
  return Text(c->Serialize());
}

std::optional<std::string> ElevatorUpdate(std::string_view t) {
  auto u = quarnc::elevator::NewElevatorProcessUpdate(t);
  if (!u) return std::nullopt;
  return Text(u->Serialize());
}

std::optional<std::string> Envelope(std::string_view t) {
  libquarn::QuarnAPIResponseMessage m;
  if (m.InitFromJSON(t)) return std::nullopt;
  return Text(m.MarshalJSON());
}

std::optional<std::string> Completion(std::string_view t) {
  quarnc::job::CommandCompletion c;
  if (c.FromJSON(t)) return std::nullopt;
  return c.ToJSON();
}

std::optional<std::string> Base64(std::string_view t) {
  auto raw = lib::encoding::base64::DecodeString(t);
  if (!raw) return std::nullopt;
  return lib::encoding::base64::EncodeToString(*raw);
}

// The blobs of an index as the whole-text and the streaming decoder give them.
void Index(std::string_view text) {
  using engine1::index::indexcommon::BlobJSON;
  auto collect = [](std::vector<std::string>& out) {
    return [&out](const engine1::ID& pack, const BlobJSON& b) -> lib::Error {
      out.push_back(lib::fmt::Sprintf("%s %s %d %d %d", pack.String(), b.ID.String(), static_cast<int>(b.Type.value),
                                      b.Offset, b.Length));
      return nullptr;
    };
  };
  std::vector<std::string> whole, streamed;
  auto a = engine1::index::indexcommon::DecodeJsonIndexText(text, collect(whole));
  struct Stream final : lib::io::ReadCloser {
    explicit Stream(std::string_view t) : r(std::string(t)) {}
    lib::Result<size_t> Read(std::span<uint8_t> p) override { return r.Read(p.subspan(0, std::min<size_t>(p.size(), 7))); }
    lib::Error Close() override { return nullptr; }
    lib::io::BytesReader r;
  } rc(text);
  auto b = engine1::index::indexcommon::DecodeJsonIndexStreaming(rc, collect(streamed));
  FUZZ_CHECK(a.has_value() == b.has_value(),
             lib::fmt::Sprintf("whole: %v, streamed: %v", a ? std::string("ok") : a.error().Text(),
                               b ? std::string("ok") : b.error().Text()));
  if (a) {
    FUZZ_CHECK(*a == *b, "the superseded indexes differ");
    FUZZ_CHECK(whole == streamed, "the blobs differ");
  }
}

// The lines of a child, as a job's result takes them in.
// Counters that only ever grow by amounts of at least 0 never fall below what they
// were: a sum past the range must stay at its end.
void ControlLines(std::string_view text) {
  using quarnc::job::CommandCompletion;
  auto counters = [](const CommandCompletion& c) {
    const auto& s = c.Stats;
    return std::vector<int64_t>{s.Dirs, s.Files, s.Size, s.Chunks, s.UploadSize, s.DownloadSize};
  };
  CommandCompletion c;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    std::vector<int64_t> before = counters(c);
    c.tryParseControlLine(line);
    if (constexpr std::string_view p = "CONTROL CC "; line.starts_with(p)) {
      CommandCompletion one;
      one.FromJSON(line.substr(p.size())).Ignore();
      std::vector<int64_t> added = counters(one), after = counters(c);
      for (size_t i = 0; i < added.size(); ++i) {
        if (added[i] >= 0 && before[i] >= 0) {
          FUZZ_CHECK(after[i] >= before[i] && after[i] >= added[i],
                     lib::fmt::Sprintf("counter %d: %d + %d gave %d", i, before[i], added[i], after[i]));
        }
      }
    }
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  c.GetJobStatus();
  Stable("completion", c.ToJSON(), Completion);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  uint8_t which = in.Byte();
  std::string_view text = in.Rest();
  static const std::vector<std::pair<const char*, Decode>> kinds = {
      {"tree blob", TreeBlob},
      {"snapshot", SnapshotText},
      {"config", ViaRecord<engine1::Config>},
      {"key file", ViaRecord<engine1::repository::Key>},
      {"lock", ViaRecord<engine1::LockInfo>},
      {"pack index", PackIndexText},
      {"master key", MasterKey},
      {"node", ViaRecord<engine1::Node>},
      {"completion", Completion},
      {"multi-stream request", MultiStream},
      {"device request", Devices},
      {"elevator command", ElevatorCommand},
      {"elevator update", ElevatorUpdate},
      {"API envelope", Envelope},
      {"user profile", ViaRecord<libquarn::UserProfileConfig>},
      {"job detail", ViaRecord<libquarn::BackupJobDetail>},
      {"base64", Base64},
  };
  size_t n = kinds.size() + 2;
  size_t k = which % n;
  if (k < kinds.size()) {
    Stable(kinds[k].first, text, kinds[k].second);
  } else if (k == kinds.size()) {
    Index(text);
  } else {
    ControlLines(text);
  }
  return 0;
}
