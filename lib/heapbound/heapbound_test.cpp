#include "lib/heapbound/heapbound.h"

#include <gtest/gtest.h>

#include <memory>

namespace lib::heapbound {
namespace {

// A raise never lowers the bound, and each one gives back what stood before it.
TEST(HeapBound, RaisesNestAndEndInTurn) {
  EXPECT_EQ(KeptPages(), kDefault);
  {
    Raise big(kDefault * 4);
    EXPECT_EQ(KeptPages(), kDefault * 4);
    {
      Raise smaller(kDefault * 2);
      EXPECT_EQ(KeptPages(), kDefault * 4);
      Raise bigger(kDefault * 8);
      EXPECT_EQ(KeptPages(), kDefault * 8);
    }
    EXPECT_EQ(KeptPages(), kDefault * 4);
  }
  EXPECT_EQ(KeptPages(), kDefault);
}

// Raises of tasks that overlap end in any order: the bound is always the largest
// alive, and the default once none is left.
TEST(HeapBound, RaisesEndingOutOfOrderLeaveTheLargestAlive) {
  auto big = std::make_unique<Raise>(kDefault * 4);
  auto bigger = std::make_unique<Raise>(kDefault * 8);
  auto small = std::make_unique<Raise>(kDefault * 2);
  big.reset();
  EXPECT_EQ(KeptPages(), kDefault * 8);
  bigger.reset();
  EXPECT_EQ(KeptPages(), kDefault * 2) << "an ended raise kept the bound up";
  auto again = std::make_unique<Raise>(kDefault * 3);
  small.reset();
  EXPECT_EQ(KeptPages(), kDefault * 3) << "a live raise was undone";
  again.reset();
  EXPECT_EQ(KeptPages(), kDefault);
  // The same size twice: one ending keeps the other.
  Raise one(kDefault * 5);
  {
    Raise twin(kDefault * 5);
  }
  EXPECT_EQ(KeptPages(), kDefault * 5);
}

}  // namespace
}  // namespace lib::heapbound
