// The test program's end of the programs its tests started (tests/reaper/reaper.cpp).
#pragma once

namespace tests::reaper {

// Kills every program this process started, and theirs, that is still running: for a
// test program that ends without its exit handlers (a watchdog's _Exit).
void KillDescendants();

}  // namespace tests::reaper
