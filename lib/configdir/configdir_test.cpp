/*
 * Sets, then unsets, both variables in the process environment and expects each call to follow, so
 * a value cached between calls would fail.
 */
#include "lib/configdir/configdir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace lib::configdir {
namespace {

TEST(ConfigDir, FromTheEnvironmentAsIs) {
  ::setenv("PROGRAMDATA", "/srv/programdata", 1);
  ::setenv("APPDATA", "/home/u/appdata", 1);
  EXPECT_EQ(SystemConfigDir(), "/srv/programdata");
  EXPECT_EQ(UserConfigDir(), "/home/u/appdata");
  ::unsetenv("PROGRAMDATA");
  ::unsetenv("APPDATA");
  EXPECT_EQ(SystemConfigDir(), "");
  EXPECT_EQ(UserConfigDir(), "");
}

}  // namespace
}  // namespace lib::configdir
