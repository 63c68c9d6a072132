#include "engine1/backend.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace engine1 {
namespace {

// The interface is pure, and a Backend serves the parallel listing as a StatLister.
static_assert(std::is_abstract_v<Backend>);
static_assert(std::is_base_of_v<StatLister, Backend>);
static_assert(std::is_base_of_v<lib::io::ReaderAt, backendReaderAt>);

TEST(Backend, LoadMultiParamsDefaults) {
  LoadMultiParams p{Handle{DataFile, "ab"}, 10, 20};
  EXPECT_EQ(p.H.Type, DataFile);
  EXPECT_EQ(p.Len, 10);
  EXPECT_EQ(p.Off, 20u);
}

}  // namespace
}  // namespace engine1
