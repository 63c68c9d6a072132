/*
 * Builds disk images in plain files: a partition table written byte by byte, then file systems
 * made inside it by the mkfs programs. WriteGptImage and WriteMbrImage create the file and must
 * come first, since they truncate whatever is at the path; MakeExt4 and MakeFat then format a byte
 * range of that file in place. The caller has to pass them the same offsets and lengths as the
 * partitions. Sectors are 512 bytes throughout, and I/O errors throw while a failing mkfs is
 * reported as a GoogleTest failure.
 */
#include "tests/support/disk_images.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <gtest/gtest.h>

namespace tests::support {
namespace {

// The reflected CRC-32 that GPT uses, one bit at a time. 0u - (c & 1) is all ones when the low bit
// is set and zero otherwise, so the polynomial is applied without a branch.
uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
// Both partition table formats store integers little-endian; shifting keeps that true on any host.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void WriteAt(int fd, const std::vector<uint8_t>& b, int64_t off) {
  if (::pwrite(fd, b.data(), b.size(), off) != static_cast<ssize_t>(b.size())) throw std::runtime_error("pwrite");
}

// The new file reads as zeros up to size, so callers write only the sectors that matter. The
// caller closes the descriptor.
int OpenSized(const std::string& path, int64_t size) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::ftruncate(fd, size) != 0) throw std::runtime_error("create image " + path);
  return fd;
}

void Run(const std::string& cmd) {
  // mkfs lives in the system folders, which a user's search path may lack.
  int rc = std::system(("PATH=\"$PATH:/usr/sbin:/sbin\" " + cmd + " >/dev/null 2>&1").c_str());
  // A fatal assertion only returns from Run; the test that called MakeExt4 or MakeFat carries on
  // unless it checks for the failure.
  ASSERT_EQ(rc, 0) << cmd;
}

}  // namespace

// The first three groups are stored little-endian and the last two as written:
// 5eed0001-0000-4000-8000-000000000001 becomes 01 00 ed 5e, 00 00, 00 40, 80 00, then the last six
// bytes in order.
std::vector<uint8_t> GuidOnDisk(const std::string& text) {
  std::string hex;
  for (char c : text) {
    if (c != '-') hex += c;
  }
  std::vector<uint8_t> raw;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) raw.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  if (raw.size() != 16) throw std::runtime_error("bad GUID " + text);
  std::vector<uint8_t> out = {raw[3], raw[2], raw[1], raw[0], raw[5], raw[4], raw[7], raw[6]};
  out.insert(out.end(), raw.begin() + 8, raw.end());
  return out;
}

void WriteGptImage(const std::string& path, int64_t size, const std::vector<ImagePartition>& parts) {
  int fd = OpenSized(path, size);
  const uint64_t lbas = static_cast<uint64_t>(size) / 512;
  std::vector<uint8_t> mbr(512, 0);
  uint8_t* e = mbr.data() + 0x1BE;
  e[4] = 0xEE;
  Put32(e + 8, 1);
  // The protective entry covers the disk after sector 0; its size field has 32 bits, so larger
  // disks are capped.
  Put32(e + 12, static_cast<uint32_t>(std::min<uint64_t>(lbas - 1, 0xFFFFFFFFu)));
  mbr[510] = 0x55;
  mbr[511] = 0xAA;
  WriteAt(fd, mbr, 0);

  // Room for 128 entries of 128 bytes, which fills 32 sectors; parts must not hold more.
  std::vector<uint8_t> entries(128 * 128, 0);
  for (size_t i = 0; i < parts.size(); ++i) {
    uint8_t* p = entries.data() + 128 * i;
    auto type = GuidOnDisk(parts[i].gptType);
    std::memcpy(p, type.data(), 16);
    std::string id = parts[i].uniqueGuid;
    if (id.empty()) {
      char buf[40];
      std::snprintf(buf, sizeof buf, "5eed%04x-0000-4000-8000-%012zx", static_cast<unsigned>(i + 1), i + 1);
      id = buf;
    }
    auto uid = GuidOnDisk(id);
    std::memcpy(p + 16, uid.data(), 16);
    uint64_t first = static_cast<uint64_t>(parts[i].start) / 512;
    Put64(p + 32, first);
    // The last sector is inclusive: a start and length of 1 MiB each give sectors 2048 to 4095.
    Put64(p + 40, first + static_cast<uint64_t>(parts[i].length) / 512 - 1);
  }
  uint32_t entriesCrc = Crc32(entries.data(), entries.size());
  // Both headers differ only in their own position, the other's position and where their entry
  // copy starts. With 131072 sectors the backup entries take 131039 to 131070, the backup header
  // 131071, and the last usable sector is 131038.
  auto header = [&](uint64_t self, uint64_t backup, uint64_t entriesLba) {
    std::vector<uint8_t> h(512, 0);
    std::memcpy(h.data(), "EFI PART", 8);
    Put32(h.data() + 8, 0x00010000);
    Put32(h.data() + 12, 92);
    Put64(h.data() + 24, self);
    Put64(h.data() + 32, backup);
    Put64(h.data() + 40, 34);
    Put64(h.data() + 48, lbas - 34);
    auto disk = GuidOnDisk("d15c0000-1111-4222-8333-444455556666");
    std::memcpy(h.data() + 56, disk.data(), 16);
    Put64(h.data() + 72, entriesLba);
    Put32(h.data() + 80, 128);
    Put32(h.data() + 84, 128);
    Put32(h.data() + 88, entriesCrc);
    // Must stay the last store: the checksum covers these 92 bytes with its own field still zero.
    Put32(h.data() + 16, Crc32(h.data(), 92));
    return h;
  };
  WriteAt(fd, header(1, lbas - 1, 2), 512);
  WriteAt(fd, entries, 2 * 512);
  WriteAt(fd, entries, static_cast<int64_t>(lbas - 33) * 512);
  WriteAt(fd, header(lbas - 1, 1, lbas - 33), static_cast<int64_t>(lbas - 1) * 512);
  ::close(fd);
}

void WriteMbrImage(const std::string& path, int64_t size, const std::vector<ImagePartition>& parts,
                   uint32_t signature) {
  int fd = OpenSized(path, size);
  std::vector<uint8_t> mbr(512, 0);
  Put32(mbr.data() + 440, signature);
  // The table has four primary slots; further parts are ignored.
  for (size_t i = 0; i < parts.size() && i < 4; ++i) {
    uint8_t* e = mbr.data() + 0x1BE + 16 * i;
    e[4] = parts[i].mbrType;
    Put32(e + 8, static_cast<uint32_t>(parts[i].start / 512));
    Put32(e + 12, static_cast<uint32_t>(parts[i].length / 512));
  }
  mbr[510] = 0x55;
  mbr[511] = 0xAA;
  Put16(mbr.data() + 444, 0);
  WriteAt(fd, mbr, 0);
  ::close(fd);
}

void MakeExt4(const std::string& path, int64_t offset, int64_t length, const std::string& label,
              const std::string& uuid) {
  std::string cmd = "mkfs.ext4 -q -F -b 4096 -L '" + label + "'";
  if (!uuid.empty()) cmd += " -U " + uuid;
  // mkfs.ext4 takes the offset in bytes, and the size here in KiB through the "k" suffix.
  cmd += " -E offset=" + std::to_string(offset) + " '" + path + "' " + std::to_string(length / 1024) + "k";
  Run(cmd);
}

void MakeFat(const std::string& path, int64_t offset, int64_t length, const std::string& label,
             const std::string& volumeId, bool fat32) {
  std::string cmd = "mkfs.vfat";
  if (fat32) cmd += " -F 32";
  if (!label.empty()) cmd += " -n '" + label + "'";
  // Unlike mkfs.ext4, mkfs.vfat counts the offset in sectors; its size is in blocks of 1024 bytes.
  // An offset of 1 MiB is passed as 2048.
  cmd += " -i " + volumeId + " --offset " + std::to_string(offset / 512) + " '" + path + "' " +
         std::to_string(length / 1024);
  Run(cmd);
}

}  // namespace tests::support
