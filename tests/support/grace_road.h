// The road of a cleanup's grace for young packs on a vault of any store: what the store
// lists as its packs, and a way to make it list them as written at another time.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace tests::support {

struct PackStore {
  // The names of the vault's pack files as the store keeps them.
  std::function<std::set<std::string>()> packs;
  // From now on the store lists every pack as written that long from now (negative:
  // ago).
  std::function<void(std::chrono::seconds)> listAs;
};

// A store that keeps the vault's packs as files of a local folder (a server on
// loopback): their names, and their mtimes set.
PackStore FolderPackStore(const std::string& dataDir);

// In folder work, a vault that env opens (not made yet) gets a backup, then a second
// one holding data of its own; a cleanup right after deletes the second: none of its
// packs goes, young as they are. Listed as written hours from now they stay too, and
// the cleanup says why; listed as written two hours ago, a prune removes them. The
// first snapshot restores and a deep verification says nothing.
void ExpectYoungPacksToStayAndOldOnesToGo(const std::map<std::string, std::string>& env, const std::string& work,
                                          const PackStore& store);

}  // namespace tests::support
