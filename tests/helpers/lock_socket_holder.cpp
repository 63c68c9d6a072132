// Stands for the live holder of a lock file: answers the lock's local socket (named
// after the lock file's ID, the first argument) until it is killed.
#include <unistd.h>

#include <cstdio>

#include "engine1/id.h"
#include "engine1/lock.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  auto id = engine1::ParseID(argv[1]);
  if (!id) return 2;
  engine1::LockSocket sock;
  sock.Start(*id);
  if (!sock.Active()) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  // not a wait: holds the lock until the test kills it
  sleep(3600);
  return 0;
}
