#include "engine1/restorecontent.h"

#include <map>
#include <optional>
#include <thread>

#include "lib/sync/channel.h"

namespace engine1 {

namespace {

struct LoadTask {
  size_t index = 0;
  ID id;
};

struct LoadResult {
  size_t index = 0;
  std::vector<uint8_t> bytes;
  Error err;
};

}  // namespace

Error RestoreContent(const Context& ctx, const std::vector<ID>& content, const BlobLoaderFactory& loaders,
                     lib::io::Writer& sink, const BlobWrittenFunc& onWritten) {
  if (content.empty()) return nullptr;
  // inner ends when the writer has finished (or ctx ends): it releases every wait of
  // the feeder and the loaders, and ends the private loader's tasks.
  auto [inner, finish] = lib::context::WithCancel(ctx);
  std::shared_ptr<BlobLoader> loader = loaders(inner);

  lib::sync::Channel<LoadTask> tasks(0);
  lib::sync::Channel<bool> tokens(kRestoreTokenQueue);
  // Room for every result that can be outstanding (the read-ahead and the blob being
  // written), so that a loader never waits for the writer and the read-ahead stays
  // full while the sink is slow.
  lib::sync::Channel<LoadResult> results(kRestoreReadAhead + 1);

  Error writeErr;
  {
    std::vector<std::jthread> threads;
    threads.reserve(kRestoreLoaders + 1);

    threads.emplace_back([&, inner = inner] {
      for (size_t i = 0; i < content.size(); ++i) {
        if (i >= kRestoreReadAhead) {
          auto tok = tokens.Recv(inner);
          if (!tok || !*tok) break;
        }
        if (tasks.Send(inner, LoadTask{i, content[i]})) break;
      }
      tasks.Close();
    });

    for (int l = 0; l < kRestoreLoaders; ++l) {
      threads.emplace_back([&, inner = inner] {
        for (;;) {
          auto t = tasks.Recv(inner);
          if (!t || !*t) return;
          auto bytes = loader->LoadBlob(inner, DataBlob, (*t)->id);
          LoadResult r{(*t)->index, {}, nullptr};
          bool failed = !bytes;
          if (failed) {
            r.err = bytes.error();
          } else {
            r.bytes = std::move(*bytes);
          }
          if (results.Send(inner, std::move(r)) || failed) return;
        }
      });
    }

    // The writer runs on this task: it alone touches the sink and the progress.
    std::map<size_t, std::vector<uint8_t>> held;
    size_t next = 0;
    while (next < content.size()) {
      auto it = held.find(next);
      if (it != held.end()) {
        std::vector<uint8_t> bytes = std::move(it->second);
        held.erase(it);
        tokens.TrySend(true);
        if (Error err = lib::io::WriteAll(sink, bytes)) {
          writeErr = err;
          break;
        }
        if (onWritten) onWritten(bytes.size());
        ++next;
        continue;
      }
      auto r = results.Recv(ctx);
      if (!r) {
        writeErr = r.error();
        break;
      }
      if (!*r) {
        writeErr = lib::context::Canceled();
        break;
      }
      if ((*r)->err) {
        writeErr = (*r)->err;
        break;
      }
      held.emplace((*r)->index, std::move((*r)->bytes));
    }
    finish();
    // The threads join here.
  }
  if (writeErr) return lib::errors::Wrap(writeErr, "Write");
  return nullptr;
}

}  // namespace engine1
