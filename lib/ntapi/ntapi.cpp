/*
 * Turns native calls, device controls and volume functions into typed results or wrapped errors.
 * The system calls go through an NtApi or VolumeApi argument, so the platform can be exchanged
 * without touching the parsing here. Device operations take a file that was opened first, for
 * example by OpenForBackup, and read fixed offsets of the reply buffer. Object-manager functions
 * open a handle, query it and close it through a guard. Nothing is kept between calls except a
 * constant GUID table.
 */
#include "lib/ntapi/ntapi.h"

#include <algorithm>
#include <cstring>

#include "lib/ntapi/le.h"
#include "lib/utf16le/utf16le.h"
#include "lib/winerror/winerror.h"

namespace lib::ntapi {
namespace {

int64_t Le64(std::span<const uint8_t> b, size_t at) { return static_cast<int64_t>(le::Get64(b.data() + at)); }
uint32_t Le32(std::span<const uint8_t> b, size_t at) { return le::Get32(b.data() + at); }

// Closes an object handle on every way out.
struct HandleGuard {
  NtApi& api;
  uintptr_t h;
  ~HandleGuard() { api.CloseHandle(h); }
};

// Judges a native call: a reported error or a failing status, wrapped with ctx.
Error NativeFailure(const NtApi::Call& c, const char* ctx) {
  if (c.code != 0) return errors::Wrap(winerror::Errno(c.code), ctx);
  // A status is 32 bits wide, so the upper half of result is dropped. Success tests the sign bit:
  // 0x00000000 and 0x40000000 pass, 0x8000001A and 0xC0000034 do not.
  auto s = static_cast<NTSTATUS>(c.result);
  if (!Success(s)) return errors::Wrap(StatusAsError(s), ctx);
  return nullptr;
}

// A path as a zero-terminated UTF-16 buffer.
std::u16string Terminated(std::string_view path) {
  std::u16string u = utf16le::ToUTF16(path);
  u.push_back(u'\0');
  return u;
}

// The common judgement of the device controls. *empty is set when the call failed
// without an error to report (zero values, no error).
Error JudgeControl(NtApi& api, const NtApi::Call& c, bool* empty) {
  *empty = false;
  if (c.code != 0) return errors::Wrap(winerror::Errno(c.code), "DeviceIoControl");
  if (c.result == 0) {
    // The call failed but reported code 0, so the thread's last error is consulted before the
    // failure is handed back as an empty reply.
    uint32_t last = api.LastError();
    if (last != 0) return errors::Wrap(winerror::Errno(last), "DeviceIoControl");
    *empty = true;
  }
  return nullptr;
}

Result<std::vector<uint8_t>> Control(NtApi& api, fs::File& h, uint32_t code, bool* empty) {
  // The buffer starts zeroed and is returned at its full 2048 bytes whatever the reply length, so
  // the callers' fixed offsets stay in range and bytes left unwritten read as 0.
  std::vector<uint8_t> out(2048);
  uint32_t returned = 0;
  auto c = api.DeviceIoControl(h, code, {}, out, &returned);
  if (Error err = JudgeControl(api, c, empty)) return Fail(err);
  return out;
}

}  // namespace

std::string StatusError::Text() const {
  switch (s_) {
    case 0xC000000D: return "An invalid parameter was passed to a service or function";
    case 0xC0000022: return "Access Denied";
    case 0xC0000024: return "Type mismatch";
    case 0xC0000033: return "The object name is invalid";
    case 0xC0000034: return "The object name is not found";
    case 0xC0000039:
    case 0xC000003B: return "The object path component was not a directory object";
    case 0xC000003A: return "The path does not exist";
    case 0xC0000043: return "Filesystem sharing violation";
    default: return lib::fmt::Sprintf("Error 0x%08X", s_);
  }
}

bool StatusError::SameValue(const errors::ErrorBase& other) const {
  auto* o = dynamic_cast<const StatusError*>(&other);
  return o && o->s_ == s_;
}

Error StatusAsError(NTSTATUS s) { return errors::Make<StatusError>(s); }

Error InitUnicodeString(UnicodeString& dst, char16_t* src) {
  size_t n = 0;
  if (src) {
    while (src[n] != u'\0') ++n;
  }
  // Both lengths are 16-bit byte counts. 32766 units give 65532 and 65534 and are accepted; with
  // 32767 units the length including the terminator would be 65536 and wrap to 0.
  if (n * 2 > 0xFFFC) return winerror::Errno(winerror::kInvalidParameter);
  dst.Buffer = src;
  dst.Length = static_cast<uint16_t>(n * 2);
  dst.MaximumLength = static_cast<uint16_t>(src ? n * 2 + 2 : 0);
  return nullptr;
}

// ---- Opening ----

Result<fs::FilePtr> CreateFile(std::string_view path, uint32_t access, uint32_t fileAttributes, uint32_t share,
                               uint32_t disposition, uint32_t options, NtApi& api) {
  std::u16string p = Terminated(path);
  UnicodeString us;
  if (Error err = InitUnicodeString(us, p.data())) return Fail(errors::Wrap(err, "RtlInitUnicodeString"));
  ObjectAttributes oa;
  // oa points to us, and us points into p, so all three must outlive the call.
  oa.ObjectName = &us;
  int fd = -1;
  auto c = api.NtCreateFile(&fd, access, oa, fileAttributes, share, disposition, options);
  if (Error err = NativeFailure(c, "NtCreateFile")) return Fail(err);
  return api.Adopt(fd, std::string(path));
}

Result<fs::FilePtr> OpenSharedUnsafe(std::string_view path, NtApi& api) {
  return CreateFile(path, kGenericRead | kSynchronize, kFileAttributeNormal, kFileShareReadWrite, kFileOpen,
                    kOpenOptions, api);
}

// Mode 1 opens for shared reading, 2 and 3 also lock the volume after opening, and 4 to 6 open for
// reading and writing with no sharing, creating the file if it is absent. Other numbers are an
// error.
Result<fs::FilePtr> OpenForBackup(std::string_view path, OpenForBackupMode mode, NtApi& api) {
  switch (mode) {
    case 1: return OpenSharedUnsafe(path, api);
    case 2:
    case 3: {
      auto f = OpenSharedUnsafe(path, api);
      if (!f) return f;
      if (Error err = LockVolume(**f, api)) return Fail(errors::Wrap(err, "LockVolume"));
      return f;
    }
    case 4:
    case 5:
    case 6: {
      auto f = CreateFile(path, kGenericRead | kGenericWrite | kSynchronize, kFileAttributeNormal, 0, kFileOpenIf,
                          kOpenOptions, api);
      if (!f) return Fail(errors::Wrap(f.error(), "OpenForBackup"));
      return f;
    }
    default: return Fail(errors::New("bad type"));
  }
}

// ---- Device controls ----

Error LockVolume(fs::File& h, NtApi& api) {
  uint32_t returned = 0;
  bool empty;
  auto c = api.DeviceIoControl(h, kFsctlLockVolume, {}, {}, &returned);
  return JudgeControl(api, c, &empty);
}

Result<PartitionResult> GetPartitionInfoLegacy(fs::File& h, NtApi& api) {
  bool empty;
  auto out = Control(api, h, kIoctlDiskGetPartitionInfo, &empty);
  if (!out) return Fail(out.error());
  if (empty) return PartitionResult{};
  const auto& b = *out;
  // PARTITION_INFORMATION holds the start at byte 0, the length at 8, the number at 20 and the
  // type at 24.
  return PartitionResult{b[24], Le64(b, 0), Le64(b, 8), Le32(b, 20)};
}

uint8_t mbr_partition_type(std::span<const uint8_t> info) { return info[32]; }

std::vector<uint8_t> GuidBytes(std::string_view text) {
  // Data1 (4 bytes), Data2 and Data3 (2 each) little-endian; Data4 (8) as written.
  std::string hex;
  for (char c : text) {
    if (c != '-') hex += c;
  }
  std::vector<uint8_t> raw;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) raw.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  if (raw.size() != 16) return {};
  // For "c12a7328-f81f-..." raw begins c1 2a 73 28 f8 1f and the result begins 28 73 2a c1 1f f8.
  // Text that does not yield exactly 16 bytes has already given an empty vector.
  std::vector<uint8_t> out = {raw[3], raw[2], raw[1], raw[0], raw[5], raw[4], raw[7], raw[6]};
  out.insert(out.end(), raw.begin() + 8, raw.end());
  return out;
}

uint8_t MbrTypeForGptType(std::span<const uint8_t> guid) {
  static const std::vector<std::pair<std::vector<uint8_t>, uint8_t>> kTable = {
      {GuidBytes("c12a7328-f81f-11d2-ba4b-00a0c93ec93b"), 0xEF},
      {GuidBytes("ebd0a0a2-b9e5-4433-87c0-68b6b72699c7"), 0x07},
      {GuidBytes("de94bba4-06d1-4d40-a16a-bfd50179d6ac"), 0x27},
  };
  for (const auto& [g, t] : kTable) {
    // The size test comes first because std::equal reads 16 bytes from guid without knowing where
    // it ends.
    if (guid.size() == 16 && std::equal(g.begin(), g.end(), guid.begin())) return t;
  }
  return 0;
}

uint8_t gpt_partition_type(std::span<const uint8_t> info) { return MbrTypeForGptType(info.subspan(32, 16)); }

Result<PartitionResult> GetPartitionInfoEx(fs::File& h, NtApi& api) {
  bool empty;
  auto out = Control(api, h, kIoctlDiskGetPartitionInfoEx, &empty);
  if (!out) return Fail(out.error());
  if (empty) return PartitionResult{};
  const auto& b = *out;
  uint8_t type = 0;
  // The first field tells which layout starts at byte 32: for 0 a type byte, for 1 a GUID that is
  // mapped to an MBR type. Other styles leave type at 0, but the offset, length and number are
  // still filled in.
  switch (Le32(b, 0)) {
    case 0: type = mbr_partition_type(b); break;
    case 1: type = gpt_partition_type(b); break;
    default: break;
  }
  return PartitionResult{type, Le64(b, 8), Le64(b, 16), Le32(b, 24)};
}

Result<int64_t> GetRetrievalPointerBase(fs::File& h, NtApi& api) {
  bool empty;
  auto out = Control(api, h, kFsctlGetRetrievalPointerBase, &empty);
  if (!out) return Fail(out.error());
  if (empty) return int64_t{0};
  return Le64(*out, 0);
}

Result<VolumeBitmapBuffer> GetVolumeBitmap(fs::File& h, int64_t startingLcn, NtApi& api) {
  uint8_t in[8];
  // Writes the start as little-endian bytes whatever the host order: 0x1234 becomes 34 12 and six
  // zeros.
  for (int i = 0; i < 8; ++i) in[i] = static_cast<uint8_t>(static_cast<uint64_t>(startingLcn) >> (8 * i));
  std::vector<uint8_t> out(kVolumeBitmapOutputSize);
  uint32_t returned = 0;
  auto c = api.DeviceIoControl(h, kFsctlGetVolumeBitmap, in, out, &returned);
  // kMoreData means the bitmap did not fit, and the part that did is still usable. The buffer
  // takes a 16-byte header and 8 MiB of bits, enough for 67108864 clusters; going further takes
  // another call with a higher startingLcn.
  bool ok = c.code == 0 || (c.result == 0 && c.code == winerror::kMoreData);
  if (!ok) return Fail(errors::Wrap(winerror::Errno(c.code), "DeviceIoControl"));
  // A reply shorter than its header, or longer than the buffer, cannot be read.
  if (returned < 16 || returned > out.size()) {
    return Fail(errors::Errorf("DeviceIoControl: volume bitmap reply of %d bytes", returned));
  }
  VolumeBitmapBuffer v;
  v.StartingLcn = Le64(out, 0);
  v.LcnsRemainingAfterward = Le64(out, 8);
  v.Buffer.assign(out.begin() + 16, out.begin() + returned);
  // The reply may start below the requested cluster but not above it, since the clusters between
  // would be missing. For a request of 13 and a reply starting at 8, cluster 13 is bit 13 - 8 = 5
  // of Buffer.
  if (v.StartingLcn > startingLcn) {
    return Fail(errors::New("DeviceIoControl: resulting volume bitmap starts from a too high LCN"));
  }
  // The remaining count runs from the reply's own start: 8 with 4 left ends at 12, short of a
  // request for 13, and is refused.
  if (v.StartingLcn + v.LcnsRemainingAfterward < startingLcn) {
    return Fail(errors::New(
        "DeviceIoControl: resulting volume bitmap starts from a too low LCN and does not reach our starting point"));
  }
  return v;
}

// ---- Partition types ----

std::string GuessFilesystemFromPartitionType(const PartitionInfo& p) {
  // An unlisted type gives an empty string, not an error.
  switch (p.PartitionType) {
    case 0x01:
    case 0x04:
    case 0x06:
    case 0x0B:
    case 0x0C:
    case 0x0E:
    case 0xEF: return "FAT";
    case 0x07:
    case 0x27: return "NTFS";
    case 0x82: return "Swap";
    case 0x83: return "Linux";
    case 0x8E: return "Linux (LVM)";
    case 0xAF: return "HFS+";
    case 0xE8: return "LUKS";
    case 0xEB: return "BFS";
    case 0xFB:
    case 0xFC: return "VMware";
    case 0xFD: return "Linux (RAID)";
    default: return "";
  }
}

// ---- Object-manager directories ----

Result<std::vector<std::string>> DirContents(std::string_view path, NtApi& api) {
  std::u16string p = Terminated(path);
  UnicodeString us;
  if (Error err = InitUnicodeString(us, p.data())) return Fail(errors::Wrap(err, "RtlInitUnicodeString"));
  ObjectAttributes oa;
  oa.ObjectName = &us;
  uintptr_t handle = 0;
  auto c = api.NtOpenDirectoryObject(&handle, 0x20001, oa);
  if (Error err = NativeFailure(c, "NtOpenDirectoryObject")) return Fail(err);
  // Declared only after the open succeeded, so a handle that was never given is not closed.
  HandleGuard closer{api, handle};

  std::vector<std::string> names;
  alignas(8) uint8_t buf[2048];
  uint32_t context = 0;
  for (;;) {
    uint32_t returned = 0;
    auto q = api.NtQueryDirectoryObject(handle, buf, true, false, &context, &returned);
    // This status has its top bit set, so NativeFailure would report the normal end of the list as
    // an error; it must be tested first. context carries the position from one single-entry query
    // to the next.
    if (q.code == 0 && static_cast<NTSTATUS>(q.result) == kStatusNoMoreEntries) break;
    if (Error err = NativeFailure(q, "NtQueryDirectoryObject")) return Fail(err);
    ObjectDirectoryInformation info;
    std::memcpy(&info, buf, sizeof info);
    // The name lies in the same buffer; refuse one that points elsewhere.
    auto* start = reinterpret_cast<const uint8_t*>(info.Name.Buffer);
    if (info.Name.Length > 0 &&
        (start < buf || start + info.Name.Length > buf + sizeof buf)) {
      return Fail(errors::Wrap(errors::New("entry name outside the buffer"), "NtQueryDirectoryObject"));
    }
    // The name is decoded into its own string before the next query reuses buf.
    auto name = utf16le::UTF16LEBytesToString(std::span<const uint8_t>(start, info.Name.Length));
    if (!name) return Fail(errors::Wrap(name.error(), "NtQueryDirectoryObject"));
    names.push_back(std::move(*name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

Result<std::string> SymlinkTarget(std::string_view path, NtApi& api) {
  std::u16string p16 = utf16le::ToUTF16(path);
  // The same 2048-byte buffer holds the name and then receives the target, at most
  // 1024 bytes of it; longer names are refused.
  if ((p16.size() + 1) * 2 > 2048 || p16.size() * 2 > 1024) {
    return Fail(errors::Errorf("SymlinkTarget: object name too long (%d UTF-16 units)", p16.size()));
  }
  alignas(8) char16_t buf[1024] = {};
  std::copy(p16.begin(), p16.end(), buf);
  UnicodeString us;
  if (Error err = InitUnicodeString(us, buf)) return Fail(errors::Wrap(err, "RtlInitUnicodeString"));
  // us is first the name to open and then the room for the target, so the size set from the name
  // is raised to 1024 bytes. Otherwise a target longer than the name would not fit.
  us.MaximumLength = 1024;
  ObjectAttributes oa;
  oa.ObjectName = &us;
  uintptr_t handle = 0;
  auto c = api.NtOpenSymbolicLinkObject(&handle, 1, oa);
  if (Error err = NativeFailure(c, "NtOpenSymbolicLinkObject")) return Fail(err);
  HandleGuard closer{api, handle};
  auto q = api.NtQuerySymbolicLinkObject(handle, us, nullptr);
  if (Error err = NativeFailure(q, "NtQuerySymbolicLinkObject")) return Fail(err);
  if (us.Length > us.MaximumLength || us.Buffer != buf) {
    return Fail(errors::Wrap(errors::New("target outside the buffer"), "NtQuerySymbolicLinkObject"));
  }
  auto t = utf16le::UTF16LEBytesToString(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buf), us.Length));
  if (!t) return Fail(errors::Wrap(t.error(), "NtQuerySymbolicLinkObject"));
  return t;
}

// ---- Volumes ----

std::string VolumeInformation::FormatVolumeSerial() const {
  if (VolumeSerial == 0) return "";
  auto s = static_cast<uint32_t>(VolumeSerial);
  // 0x1234ABCD prints as 1234-ABCD.
  return lib::fmt::Sprintf("%04X-%04X", s >> 16, s & 0xFFFF);
}

Result<VolumeInformation> GetVolumeInformation(std::string_view root, VolumeApi& api) {
  auto r16 = utf16le::StringToUTF16LEBytes(root, true);
  std::u16string name(262, u'\0'), fsName(262, u'\0');
  uint32_t serial = 0, maxc = 0, flags = 0;
  uint32_t code = api.GetVolumeInformationW(r16, name, &serial, &maxc, &flags, fsName);
  if (code != 0) return Fail(winerror::Errno(code));
  // The strings keep their 262 units after the call, so the text is cut at its first zero to drop
  // the padding.
  auto upToZero = [](const std::u16string& s) { return utf16le::FromUTF16(std::u16string_view(s.c_str())); };
  return VolumeInformation{upToZero(name), serial, maxc, flags, upToZero(fsName)};
}

Result<std::vector<std::string>> GetVolumeMountPoints(std::string_view volumeName, VolumeApi& api) {
  std::string name(volumeName);
  // The device form \\.\Volume is rewritten to \\?\Volume, the form the Windows function takes.
  // Both prefixes are 10 characters long, so the rest of the name is untouched.
  if (name.rfind("\\\\.\\Volume", 0) == 0) name.replace(0, 10, "\\\\?\\Volume");
  auto n16 = utf16le::StringToUTF16LEBytes(name, true);
  std::vector<char16_t> buf(2048, u'\0');
  uint32_t returned = 0;
  uint32_t code = api.GetVolumePathNamesForVolumeNameW(n16, buf, 2046, &returned);
  if (code != 0) return Fail(winerror::Errno(code));
  std::vector<std::string> out;
  if (returned == 0) return out;
  // Keeps the range below inside buf even if the call reports more units than the buffer holds.
  returned = std::min<uint32_t>(returned, static_cast<uint32_t>(buf.size()));
  std::vector<uint16_t> units(buf.begin(), buf.begin() + returned);
  return utf16le::MultiUint16StringToStringSlice(units);
}

Result<FreeDiskSpaceResult> GetFreeDiskSpace(std::string_view root, VolumeApi& api) {
  auto r16 = utf16le::StringToUTF16LEBytes(root, true);
  uint32_t spc = 0, bps = 0, freeC = 0, total = 0;
  uint32_t code = api.GetDiskFreeSpaceW(r16, &spc, &bps, &freeC, &total);
  if (code != 0) return Fail(winerror::Errno(code));
  // Sizes in bytes are products of these fields: 8 sectors of 512 bytes and 1000 free clusters
  // make 4096000 bytes free.
  return FreeDiskSpaceResult{spc, bps, freeC, total};
}

}  // namespace lib::ntapi
