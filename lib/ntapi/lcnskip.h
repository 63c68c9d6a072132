// Reading a raw volume or disk with zeros in place of the clusters that a source marks
// as skippable (free space), without reading those clusters from the device.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/fs/fs.h"
#include "lib/io/io.h"
#include "lib/ntapi/ntapi.h"

namespace lib::ntapi {

// "multiple Read calls return no data or error".
const Error& ErrNoProgress();

class LCNSkipDataSource {
 public:
  virtual ~LCNSkipDataSource() = default;
  // True when the cluster may be returned as zeros without being read.
  virtual Result<bool> ShouldZeroOutLCN(int64_t lcn) = 0;
};

// Marks the clusters that the volume bitmap shows as free; walks the bitmap piece by
// piece and holds one piece at a time.
class LCNSkipUnusedSpace final : public LCNSkipDataSource {
 public:
  Result<bool> ShouldZeroOutLCN(int64_t lcn) override;

 private:
  friend Result<std::shared_ptr<LCNSkipUnusedSpace>> NewLCNSkipUnusedSpace(std::shared_ptr<fs::File>, NtApi&);
  LCNSkipUnusedSpace(std::shared_ptr<fs::File> fh, NtApi& api, VolumeBitmapBuffer first)
      : fh_(std::move(fh)), api_(api), lastBitmap_(std::move(first)) {}
  std::optional<bool> FromPiece(int64_t lcn) const;

  std::shared_ptr<fs::File> fh_;
  NtApi& api_;
  VolumeBitmapBuffer lastBitmap_;
};

Result<std::shared_ptr<LCNSkipUnusedSpace>> NewLCNSkipUnusedSpace(std::shared_ptr<fs::File> volume,
                                                                  NtApi& api = PlatformNtApi());

class LCNSkipReader final : public io::Reader {
 public:
  Result<size_t> Read(std::span<uint8_t> p) override;
  // Where the warnings about unreadable ranges go (standard error by default).
  void SetWarningOutput(io::Writer* w) { warn_ = w; }

 private:
  friend Result<std::shared_ptr<io::Reader>> NewLCNSkipReader(std::shared_ptr<io::ReadSeeker>, int64_t, int64_t,
                                                              std::vector<std::shared_ptr<LCNSkipDataSource>>);
  LCNSkipReader() = default;
  Result<bool> shouldZeroOutLCN(int64_t lcn);

  std::shared_ptr<io::ReadSeeker> fh_;
  int64_t clusterSize_ = 0;
  int64_t pos_ = 0;
  int64_t lcnBase_ = 0;
  std::vector<std::shared_ptr<LCNSkipDataSource>> skipSources_;
  std::optional<std::pair<int64_t, bool>> cacheKnownLcnZeroCheck_;
  io::Writer* warn_ = nullptr;
};

// With no source, the device itself. offset is the position of LCN 0 relative to the
// device's current position.
Result<std::shared_ptr<io::Reader>> NewLCNSkipReader(std::shared_ptr<io::ReadSeeker> device, int64_t clusterSize,
                                                     int64_t offset,
                                                     std::vector<std::shared_ptr<LCNSkipDataSource>> sources);

}  // namespace lib::ntapi
