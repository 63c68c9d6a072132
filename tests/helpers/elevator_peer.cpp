// Both ends of the elevator link for tests, from one program file (the client trusts
// only an elevator that runs its own program file):
//
//   elevator_peer serve SCRIPT RECORD      serves "quarnc.elevator.v1" in QUARN_PIPE_DIR;
//                                          prints "ready"; for every connection appends
//                                          the line received to RECORD (a line feed
//                                          after it), then writes each line of SCRIPT
//                                          and a line feed, then closes. Runs until
//                                          killed. The script line "@await-cancel"
//                                          waits until the run is cancelled through
//                                          the key that the command gave it.
//   elevator_peer serve-as UID SCRIPT RECORD
//                                          the same, but listening under account UID
//                                          (binds as root, then drops to UID).
//   elevator_peer client ARGS...           forwards "cmd ARGS..." with the real
//                                          standard streams (its input unless
//                                          "-ElevatorReadStdin=false" is among them)
//                                          and exits with the code the forwarding gives.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <thread>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/localsocket/localsocket.h"
#include "quarnc/elevator/elevator.h"
#include "quarnc/quarnc.h"
#include "quarnc/terminator/terminator.h"

namespace {

std::vector<std::string> ScriptLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

void Ready() {
  std::printf("ready\n");
  std::fflush(stdout);
}

// Reads one line from fd, the way the elevator does: up to the line feed.
std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

void WriteAll(int fd, const std::string& s) {
  size_t off = 0;
  while (off < s.size()) {
    ssize_t n = ::write(fd, s.data() + off, s.size() - off);
    if (n <= 0) return;
    off += static_cast<size_t>(n);
  }
}

void Answer(int fd, const std::string& script, const std::string& record) {
  std::string line = ReadLine(fd);
  {
    std::ofstream out(record, std::ios::app | std::ios::binary);
    out << line << "\n";
  }
  for (const auto& l : ScriptLines(script)) {
    if (l == "@await-cancel") {
      // Stands for the elevated run's cancel pipe: its first connection is the cancel.
      auto cmd = quarnc::elevator::NewElevatorCommand(line);
      if (!cmd) return;
      auto pipe = lib::localsocket::NewServer(std::string(quarnc::terminator::kPipePrefix) +
                                              (*cmd->Env)[quarnc::terminator::kEnvKey]);
      if (!pipe) return;
      // Bounded, so that a cancel that never comes fails the test instead of hanging it:
      // the line below breaks the conversation.
      std::promise<bool> got;
      auto cancelled = got.get_future();
      std::thread waiter([&] { got.set_value(static_cast<bool>((*pipe)->Accept())); });
      if (cancelled.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        WriteAll(fd, "no cancel arrived\n");
        (*pipe)->Close();
      }
      waiter.join();
      continue;
    }
    WriteAll(fd, l + "\n");
  }
}

int Serve(const std::string& script, const std::string& record) {
  auto l = lib::localsocket::NewServer(quarnc::elevator::kPipeName);
  if (!l) {
    std::fprintf(stderr, "%s\n", l.error().Text().c_str());
    return 1;
  }
  Ready();
  for (;;) {
    auto c = (*l)->Accept();
    if (!c) return 1;
    Answer((*c)->Fd(), script, record);
  }
}

// A server of another account in a folder that the client trusts: the socket is made
// as root, and listening (which fixes the identity a client sees) happens as uid.
int ServeAs(uid_t uid, const std::string& script, const std::string& record) {
  std::string path = lib::localsocket::PipePath(quarnc::elevator::kPipeName);
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, path.c_str(), sizeof(a.sun_path) - 1);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) return 1;
  if (::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0) return 1;
  if (::listen(fd, 16) != 0) return 1;
  Ready();
  for (;;) {
    int c = ::accept(fd, nullptr, nullptr);
    if (c < 0) return 1;
    Answer(c, script, record);
    ::close(c);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "serve") return Serve(args[1], args[2]);
  if (args.size() == 4 && args[0] == "serve-as") return ServeAs(std::stoul(args[1]), args[2], args[3]);
  if (!args.empty() && args[0] == "client") {
    std::vector<std::string> rest(args.begin() + 1, args.end());
    // As the cmd front end decides it (the last one counts).
    bool readStdin = true;
    for (const auto& a : rest) {
      if (a == "-ElevatorReadStdin=false" || a == "--ElevatorReadStdin=false") readStdin = false;
      if (a == "-ElevatorReadStdin" || a == "-ElevatorReadStdin=true") readStdin = true;
    }
    quarnc::terminator::SetProcessTerminator(quarnc::terminator::NewTerminatorFromEnv());
    return quarnc::elevator::RunElevated(rest, quarnc::elevator::StandardIO(readStdin), quarnc::FrontEndFlagTakesValue);
  }
  std::fprintf(stderr, "usage: elevator_peer serve SCRIPT RECORD | serve-as UID SCRIPT RECORD | client ARGS...\n");
  return 2;
}
