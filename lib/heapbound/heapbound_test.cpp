#include "lib/heapbound/heapbound.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lib::heapbound
