// The content of a restored file: its data blobs loaded in parallel and written to a
// byte sink strictly in content order, with a bounded read-ahead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine1/blob.h"
#include "engine1/id.h"
#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/io/io.h"

namespace engine1 {

using lib::Error;
using lib::Result;
using lib::context::Context;

// What a content restore needs of the multi-loader: one blob at a time, from any
// number of tasks at once.
class BlobLoader {
 public:
  virtual ~BlobLoader() = default;
  virtual Result<std::vector<uint8_t>> LoadBlob(const Context& ctx, BlobType t, const ID& id) = 0;
};

// Makes the loader private to one content restore; its tasks live as long as ctx.
using BlobLoaderFactory = std::function<std::shared_ptr<BlobLoader>(const Context& ctx)>;

// Called by the writer task after each blob has been written, with its length.
using BlobWrittenFunc = std::function<void(size_t bytes)>;

inline constexpr int kRestoreLoaders = 15;
// Blob i (i >= kRestoreReadAhead) is requested only once the writer has begun to
// write blob i - kRestoreReadAhead.
inline constexpr size_t kRestoreReadAhead = 30;
inline constexpr size_t kRestoreTokenQueue = 45;

// Loads the data blobs of content through a fresh loader (on a child context of ctx
// that ends when this returns) by 15 loader tasks, and writes them to sink in order.
// Any failure (a load, a write, ctx's cancellation) is returned wrapped with "Write".
// Returns only after every task of its own has ended.
[[nodiscard]] Error RestoreContent(const Context& ctx, const std::vector<ID>& content,
                                   const BlobLoaderFactory& loaders, lib::io::Writer& sink,
                                   const BlobWrittenFunc& onWritten = nullptr);

}  // namespace engine1
