// Writes the seed inputs of the fuzz targets that come from this system's own writers:
// the records a vault stores and the lines and records its programs exchange, each
// behind the byte that picks its kind in the target, and disk images laid out by the
// test fixtures with file systems that mke2fs and mkfs.vfat make.
// Usage: fuzz_seeds FOLDER (normally fuzz/seeds); the files are committed.
#include <filesystem>
#include <fstream>
#include <set>

#include "engine1/archiver/multiStreamParams/multiStreamParams.h"
#include "engine1/archiver/ntDeviceParams/ntDeviceParams.h"
#include "engine1/config.h"
#include "engine1/crypto/crypto.h"
#include "engine1/index/indexcommon/indexcommon.h"
#include "engine1/lock.h"
#include "engine1/node.h"
#include "engine1/pack/pack.h"
#include "engine1/packindex/packindex.h"
#include "engine1/repository/key.h"
#include "engine1/snapshot.h"
#include "engine1/tree.h"
#include "lib/encoding/base64/base64.h"
#include "lib/io/io.h"
#include "lib/json/json.h"
#include "libquarn/apiresponse.h"
#include "libquarn/jobs.h"
#include "quarnc/elevator/elevator.h"
#include "quarnc/job/completion.h"
#include "tests/support/disk_images.h"

namespace {

namespace fsys = std::filesystem;
// Set once by main before the first seed is written; Write places each target's folder beneath it.
fsys::path root;

// Creates the target's folder when absent and replaces a seed of the same name, so names must
// differ within a target. Binary mode keeps the bytes from newline translation.
void Write(const std::string& target, const std::string& name, std::string_view bytes) {
  fsys::create_directories(root / target);
  std::ofstream(root / target / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Puts the kind byte ahead of the text. The numbers 0 to 18 are each used once and are part of the
// seed's format: renumbering one hands its text to a different reader.
void Record(const std::string& name, uint8_t kind, std::string_view text) {
  std::string s(1, static_cast<char>(kind));
  s += text;
  Write("records", name, s);
}

// Moves the value out of a result, or prints the error and exits with 1. The plain auto return
// yields an object of its own, not a reference into r, which ends with the call.
template <typename R>
auto Must(R r) {
  if (!r) {
    std::fprintf(stderr, "seed: %s\n", r.error().Text().c_str());
    std::exit(1);
  }
  return std::move(*r);
}

// Fills one small value per record kind and runs it through the program's own encoder. The IDs are
// hashes of short labels, so they are well formed although nothing is stored under them.
void Records() {
  using namespace engine1;
  auto node = std::make_shared<Node>();
  node->Name = "file one.txt";
  node->Type = libquarn::StoredObjectType("file");
  node->Mode = 0644;
  // Matches the five bytes of "hello", whose hash is the only content ID, so size and content
  // agree.
  node->Size = 5;
  node->Content = std::vector<ID>{Hash(std::string_view("hello"))};
  auto dir = std::make_shared<Node>();
  dir->Name = "folder";
  dir->Type = libquarn::StoredObjectType("dir");
  dir->Subtree = Hash(std::string_view("tree"));
  Tree tree;
  tree.Insert(node).Ignore();
  tree.Insert(dir).Ignore();
  Record("tree", 0, Must(EncodeTreeBlob(tree)));
  SnapshotPtr sn = Must(NewSnapshot());
  sn->Tree = Hash(std::string_view("tree"));
  sn->SourceRef = "item-1";
  Record("snapshot", 1, Must(EncodeSnapshot(*sn)));
  Record("config", 2, Must(lib::json::Marshal(Must(CreateConfig()))));
  repository::Key key;
  key.Username = "user";
  key.Hostname = "host";
  key.KDF = "scrypt";
  Record("keyfile", 3, Must(lib::json::Marshal(key)));
  LockInfo lock;
  lock.Hostname = "host";
  lock.PID = 4242;
  lock.Exclusive = true;
  Record("lock", 4, Must(lib::json::Marshal(lock)));
  Record("packindex", 5,
         Must(packindex::Encode(packindex::CreateFromJob(Hash(std::string_view("sn")), {Hash(std::string_view("p1"))},
                                                         {Hash(std::string_view("p0"))}))));
  Record("masterkey", 6, Must(crypto::MarshalKey(crypto::NewRandomKey())));
  Record("node", 7, Must(lib::json::Marshal(*node)));
  // Used again for the control lines below, so a change here alters both seeds.
  quarnc::job::CommandCompletion cc;
  cc.Stats.Dirs = 3;
  cc.Stats.Files = 12;
  cc.SnapshotID = "abc";
  Record("completion", 8, cc.ToJSON());
  engine1::archiver::multiStreamParams::MultiStreamParams ms;
  ms.Add("mysqldump", std::vector<std::string>{"--all-databases"}, false, "", std::nullopt, true, "", "/tmp",
         "all.sql");
  Record("multistream", 9, Must(ms.SaveAs()));
  engine1::archiver::ntDeviceParams::WinDisk disk;
  disk.Size = 1 << 20;
  Record("devices", 10, Must(lib::json::Marshal(std::vector{disk})));
  quarnc::elevator::ElevatorCommand ec;
  ec.CommandType = 1;
  ec.Args = std::vector<std::string>{"engine", "backup"};
  ec.Env = std::map<std::string, std::string>{{"QUARN_X", "1"}};
  Record("elevator-command", 11, Must(ec.Serialize()));
  quarnc::elevator::ElevatorProcessUpdate eu;
  eu.CommandType = 2;
  eu.Str = "line";
  eu.Num = 7;
  Record("elevator-update", 12, Must(eu.Serialize()));
  libquarn::QuarnAPIResponseMessage env;
  env.Status = 200;
  env.Message = "OK";
  Record("envelope", 13, Must(env.MarshalJSON()));
  std::ifstream profile(fsys::path(QUARN_SOURCE_DIR) / "libquarn/testdata/profile_input.json");
  // The extra parentheses around the first iterator are needed: without them this line would
  // declare a function named profileText.
  std::string profileText((std::istreambuf_iterator<char>(profile)), std::istreambuf_iterator<char>());
  Record("userprofile", 14, profileText);
  Write("json", "profile", profileText);
  libquarn::BackupJobDetail job;
  Record("jobdetail", 15, Must(lib::json::Marshal(job)));
  // Ten characters and two control bytes make 12 bytes, which base64 turns into 16 characters
  // without padding.
  Record("base64", 16, lib::encoding::base64::EncodeToString("some bytes\x01\x02"));
  index::indexcommon::JsonIndex idx;
  auto pack = std::make_shared<index::indexcommon::PackJSON>();
  pack->ID = Hash(std::string_view("pack"));
  pack->Blobs.push_back({Hash(std::string_view("blob")), DataBlob, 0, 100});
  // Starts at 100, where the blob before it ends (0 + 100), so the two lie end to end.
  pack->Blobs.push_back({Hash(std::string_view("tree")), TreeBlob, 100, 40});
  idx.Packs.push_back(pack);
  idx.Supersedes.push_back(Hash(std::string_view("old")));
  Record("index", 17, index::indexcommon::EncodeJsonIndex(idx));
  // Several control lines in one text, with the completion both first and last so that a repeat is
  // covered. The statistics travel as base64, unlike the completion's plain JSON.
  Record("control-lines", 18,
         "CONTROL CC " + cc.ToJSON() + "\nCONTROL EXCLUSIVE_LOCK\nCONTROL SNAPSHOTID 0123\nCONTROL VAULTSTATS " +
             lib::encoding::base64::EncodeToString(R"({"Size":5,"MeasureStarted":1,"MeasureCompleted":2})") +
             "\nCONTROL CC " + cc.ToJSON() + "\n");
}

// Writes one seed for each case of the sealed target, led by the byte 0, 1 or 2 that picks it.
void Sealed() {
  // The target seals with its own fixed key; a pack made by the packer is listed under
  // any key only up to its header, so the pack seeds are its plain parts.
  std::string frame = "\xA2";
  // The explicit count keeps the three zero bytes; read as a C string the literal would be empty.
  frame += std::string("\0\0\0", 3);
  // The length of "stored data", written low byte first as 0B 00 00 00. It must change along with
  // that text.
  uint32_t n = 11;
  for (int i = 0; i < 4; ++i) frame.push_back(static_cast<char>(n >> (8 * i)));
  frame += "stored data";
  Write("sealed", "stored-frame", std::string(1, '\1') + frame);
  // Sealed under another key than the target's fixed one, so this seed leads to the refusal that
  // whole and streaming decryption must share.
  auto zstd = engine1::crypto::Encrypt(engine1::crypto::NewRandomKey(), lib::io::AsBytes("compressible compressible compressible"), true);
  Write("sealed", "random-key-object", std::string(1, '\0') + std::string(zstd->begin(), zstd->end()));
  std::string pack(1, '\2');
  // 0x64 is 100, low byte first, the count of data bytes that follow. The explicit 2 keeps the
  // zero byte.
  pack += std::string("\x64\x00", 2);
  pack += std::string(100, 'd');
  // Each entry is a type byte, four length bytes from the lowest up, then the ID; no offset is
  // written. The lengths 60 + 40 fill the 100 data bytes exactly, so the second blob ends right
  // where the header begins.
  for (auto [type, len] : {std::pair{0, 60}, std::pair{1, 40}}) {
    pack.push_back(static_cast<char>(type));
    for (int i = 0; i < 4; ++i) pack.push_back(static_cast<char>(len >> (8 * i)));
    auto id = engine1::Hash(std::string_view(type ? "tree" : "data"));
    pack.append(reinterpret_cast<const char*>(id.bytes.data()), id.bytes.size());
  }
  Write("sealed", "pack-two-blobs", pack);
}

// Stream buffer iterators take every byte as it is, whitespace and zeros included, which a disk
// image needs.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Builds each image at the same scratch path and removes it before the next. The process ID in the
// folder's name keeps simultaneous runs apart.
void Disks() {
  using namespace tests::support;
  fsys::path tmp = fsys::temp_directory_path() / ("fuzz-seeds-" + std::to_string(::getpid()));
  fsys::create_directories(tmp);
  std::string img = (tmp / "img").string();
  // The partition starts at 32 KiB and runs 128 KiB, ending exactly at the image's 160 KiB.
  // MakeFat must be given the same start and size.
  WriteMbrImage(img, 160 << 10, {{32 << 10, 128 << 10, "", "", 0x83}});
  MakeFat(img, 32 << 10, 128 << 10, "SEEDFAT");
  Write("disk", "mbr-fat", ReadFile(img));
  fsys::remove(img);
  // The partition ends at 40 + 64 = 104 KiB, leaving 24 KiB at the end of the disk, where GPT
  // keeps its backup table and header.
  WriteGptImage(img, 128 << 10, {{40 << 10, 64 << 10, kGptLinux, "", 0}});
  Write("disk", "gpt-empty-partition", ReadFile(img));
  fsys::remove(img);
  // The image holds every block the file system counts.
  std::ofstream(img, std::ios::binary).write(std::string(64 << 10, '\0').data(), 64 << 10);
  // 64 blocks of 1024 bytes are the 65536 bytes just written. -F makes mke2fs accept a plain file,
  // and a missing mke2fs also gives a nonzero status.
  if (std::system(("mke2fs -q -F -t ext2 -b 1024 -N 16 " + img + " 64 >/dev/null 2>&1").c_str()) != 0) {
    std::fprintf(stderr, "seed: mke2fs failed\n");
    std::exit(1);
  }
  Write("disk", "ext2", ReadFile(img));
  fsys::remove_all(tmp);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
    return 2;
  }
  // Must precede the three calls below, which all write under it. Disks comes last, so the other
  // seeds are already written if mke2fs fails.
  root = argv[1];
  Records();
  Sealed();
  Disks();
  return 0;
}
