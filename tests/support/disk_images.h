// Disk images for the disk-list tests: sparse files with partition tables written
// here from the published layouts (MBR, and GPT with its CRCs), and file systems made
// in place by mkfs.ext4 and mkfs.vfat at the partition's offset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tests::support {

inline constexpr const char* kGptEsp = "c12a7328-f81f-11d2-ba4b-00a0c93ec93b";
inline constexpr const char* kGptBasicData = "ebd0a0a2-b9e5-4433-87c0-68b6b72699c7";
inline constexpr const char* kGptRecovery = "de94bba4-06d1-4d40-a16a-bfd50179d6ac";
inline constexpr const char* kGptLinux = "0fc63daf-8483-4772-8e79-3d69d8477de4";

struct ImagePartition {
  int64_t start = 0;   // bytes, a multiple of 512
  int64_t length = 0;  // bytes, a multiple of 512
  std::string gptType;    // GPT images: the type GUID
  std::string uniqueGuid; // GPT images: the entry's GUID (made up from the slot when empty)
  uint8_t mbrType = 0;    // MBR images
};

// A sparse image of size bytes with a GPT (protective MBR, primary and backup headers
// and 128 entries) or an MBR holding the partitions in slot order. An entry of length
// 0 is written as a GPT entry whose last LBA is one before its first.
void WriteGptImage(const std::string& path, int64_t size, const std::vector<ImagePartition>& parts);
void WriteMbrImage(const std::string& path, int64_t size, const std::vector<ImagePartition>& parts,
                   uint32_t signature = 0x12345678);

// Makes an ext4 file system (block size 4096) of length bytes at offset in the image;
// uuid empty: a random one. Fails the test when mkfs fails.
void MakeExt4(const std::string& path, int64_t offset, int64_t length, const std::string& label,
              const std::string& uuid = "");
// Makes a FAT file system (mkfs.vfat picks the width) at offset; volumeId as 8 hex digits.
void MakeFat(const std::string& path, int64_t offset, int64_t length, const std::string& label,
             const std::string& volumeId = "1234abcd", bool fat32 = false);

// The 16 bytes of a GUID text in the on-disk (mixed-endian) order.
std::vector<uint8_t> GuidOnDisk(const std::string& text);

}  // namespace tests::support
