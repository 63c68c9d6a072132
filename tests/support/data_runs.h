// Where a file holds data, as the kernel reports it: the runs between SEEK_DATA and
// SEEK_HOLE, so that tests can tell that holes were kept where they were.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace tests::support {

// The (start, end) runs of data of the file at path; empty when it cannot be opened.
inline std::vector<std::pair<int64_t, int64_t>> DataRuns(const std::string& path) {
  std::vector<std::pair<int64_t, int64_t>> runs;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return runs;
  for (off_t at = 0;;) {
    off_t data = ::lseek(fd, at, SEEK_DATA);
    if (data < 0) break;
    off_t hole = ::lseek(fd, data, SEEK_HOLE);
    runs.emplace_back(data, hole);
    at = hole;
  }
  ::close(fd);
  return runs;
}

}  // namespace tests::support
