// The heap of the programs that move vault data: jemalloc, set up here for the whole
// process. A backup's stages allocate an item's records in one task and free them in
// another, hundreds of thousands of times a second; the C library's heap serialises
// those frees on the owning task's arena, and hands each large blob buffer back to the
// system, to be faulted in and zeroed again for the next blob. jemalloc keeps freed
// pages for a while and returns them from a thread of its own, which keeps the peak
// memory where it was while the buffers are reused. Two seconds: returned after 200 ms,
// the pages of a restore's blobs went back to the system and were faulted in again all
// the time (a 2,000 MiB restore from a remote vault spent half of its 57 CPU-s on it,
// and took 13 s instead of 9), while the unchanged re-backup of 400,000 files peaks at
// about 150 MB either way. The two seconds bound how long freed pages are kept, not
// how many: a watcher below bounds that too.
//
// Each task keeps freed blocks of up to 40 KiB for itself (jemalloc's own bound is 32
// KiB). The SSH library takes a zeroed scratch buffer of the packet's size for every
// packet that it seals and frees it again: a packet of 32 KiB of data and its framing
// is just over 32 KiB, and without the task's own cache jemalloc zeroed each one by
// handing its pages back to the system, which faulted them in again and flushed the
// mappings of every core that the process ran on, packet after packet (an SFTP backup
// spent twice the CPU of one to a local folder, more the busier the machine was). From
// the task's cache such a buffer comes back warm and is zeroed in place. Only that
// one size class more: a bound of 64 KiB added 10 MB to a restore's peak.
#ifdef QUARN_JEMALLOC
extern "C" {
// Read by jemalloc when the process starts; MALLOC_CONF in the environment can still
// override each setting.
extern const char* const malloc_conf;
const char* const malloc_conf =
    "background_thread:true,narenas:8,dirty_decay_ms:2000,muzzy_decay_ms:0,tcache_max:40960";
}
#endif

#ifdef QUARN_JEMALLOC
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "lib/heapbound/heapbound.h"

// jemalloc's control call (its header declares malloc_conf otherwise than above).
extern "C" int mallctl(const char* name, void* oldp, size_t* oldlenp, void* newp, size_t newlen);

namespace {

// A large file's restore frees and takes blob buffers at a gigabyte a second, and
// kept two seconds of them (its peak over 200 MB, now under 150 MB). The watcher gives
// the freed pages back at once whenever more than lib::heapbound's bytes of them are
// kept; below that the two seconds hold, so that buffers are still reused warm. While
// freed pages pile up it looks again after kWatchBusy: every 50 ms, 20 to 35 MB more
// than the bound piled up between two looks, and a 4 GiB file's restore to nowhere
// peaked at 138-150 MB (128-132 MB looking every 10 ms, as fast). An idle process wakes
// no more often than before.
constexpr auto kWatchEvery = std::chrono::milliseconds(50);
constexpr auto kWatchBusy = std::chrono::milliseconds(10);

void WatchKeptPages() {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  auto next = kWatchEvery;
  for (;;) {
    std::this_thread::sleep_for(next);
    uint64_t epoch = 1;
    size_t len = sizeof(epoch);
    if (mallctl("epoch", &epoch, &len, &epoch, len) != 0) return;
    size_t dirty = 0;
    len = sizeof(dirty);
    // Arena 4096 stands for every arena at once.
    if (mallctl("stats.arenas.4096.pdirty", &dirty, &len, nullptr, 0) != 0) return;
    const size_t bound = lib::heapbound::KeptPages();
    if (dirty * page > bound) mallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
    next = dirty * page > bound / 4 ? kWatchBusy : kWatchEvery;
  }
}

const bool kWatching = [] {
  std::thread(WatchKeptPages).detach();
  return true;
}();

}  // namespace
#endif
