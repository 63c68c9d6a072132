// torvik's heap as the SSH library meets it: for every packet that it seals, the
// library takes a zeroed scratch buffer of the packet's size, wipes it and frees it
// again. A heap that zeroes such a buffer by handing its pages back to the system
// faults them in afresh every time, and flushes the mappings of every core that the
// process runs on: an SFTP backup spent twice the CPU of one to a local folder on it.
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

long MinorFaults() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_minflt;
}

// One packet's scratch buffer: taken zeroed, checked, filled, wiped and freed, as the
// library does. False when the heap handed out memory that was not zeroed.
bool SealOne(size_t size) {
  auto* p = static_cast<unsigned char*>(std::calloc(1, size));
  if (!p) return false;
  bool zero = true;
  for (size_t i = 0; i < size; i += 512) zero = zero && p[i] == 0 && p[size - 1 - i] == 0;
  std::memset(p, 0xa5, size);
  explicit_bzero(p, size);
  std::free(p);
  return zero;
}

TEST(Heap, PacketScratchBuffersComeBackWarmAndZeroed) {
  struct Case {
    std::string what;
    size_t size;
  };
  // OpenSSH's session channels carry 32 KiB of data a packet; with the framing, the
  // padding and the tag a sealed packet is a little more.
  const Case cases[] = {
      {"a full packet of an OpenSSH session channel", 32 * 1024 + 64},
      {"the largest packet of that size class", 40 * 1024},
  };
  constexpr int kRounds = 256;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first one takes its pages from the system.
    ASSERT_TRUE(SealOne(c.size));
    const long before = MinorFaults();
    int dirty = 0;
    for (int i = 0; i < kRounds; i++) dirty += SealOne(c.size) ? 0 : 1;
    const long faults = MinorFaults() - before;
    EXPECT_EQ(dirty, 0) << "buffers handed out with the last one's bytes";
    // Faulted in afresh, every round would cost a fault for each of its pages.
    EXPECT_LT(faults, kRounds) << faults << " page faults in " << kRounds << " rounds";
  }
}

}  // namespace
