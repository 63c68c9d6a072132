#include "quarnc/stdio/stdio.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <vector>
#include <thread>

#include "lib/clock/clock.h"

namespace quarnc::stdio {
namespace {

// A pipe whose write end has been filled with the text and closed.
struct Input {
  explicit Input(const std::string& text) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fds[1]);
    fd = fds[0];
  }
  ~Input() { ::close(fd); }
  int fd;
};

TEST(GetLine, LeavesEverythingAfterTheLineUnread) {
  Input in("WyJ2ZXJzaW9uIl0=\r\nsecret\n{\"a\":1}\n");
  EXPECT_EQ(GetLineFromFd(in.fd), "WyJ2ZXJzaW9uIl0=");
  EXPECT_EQ(GetLineFromFd(in.fd), "secret");
  EXPECT_EQ(GetAllFromFd(in.fd), "{\"a\":1}\n");
  EXPECT_EQ(GetAllFromFd(in.fd), "");
  EXPECT_EQ(GetLineFromFd(in.fd), "");
}

TEST(GetLine, EdgeForms) {
  struct Case {
    std::string input, first, rest;
  };
  const Case cases[] = {
      {"", "", ""},
      {"no line feed", "no line feed", ""},
      {"\n", "", ""},
      {"a\rb\r\r\nc", "ab", "c"},
      {"\r\n\r\n", "", "\r\n"},
  };
  for (const auto& c : cases) {
    Input in(c.input);
    EXPECT_EQ(GetLineFromFd(in.fd), c.first);
    EXPECT_EQ(GetAllFromFd(in.fd), c.rest);
  }
}

// A file holding the text, read from its start: for inputs larger than a pipe holds.
struct FileInput {
  explicit FileInput(const std::string& text) : f(std::tmpfile()) {
    EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
    std::fflush(f);
    std::rewind(f);
    fd = ::fileno(f);
  }
  ~FileInput() { std::fclose(f); }
  std::FILE* f;
  int fd;
};

// The lines an action reads after the password line: the end told from an empty line,
// only the carriage return before the line feed dropped, nothing read past a line.
TEST(ReadInputLine, Forms) {
  struct Case {
    std::string input;
    std::vector<std::optional<std::string>> lines;  // then the end
    std::string rest;
  };
  const Case cases[] = {
      {"", {}, ""},
      {"\n", {""}, ""},
      {"a\n\nb\r\n", {"a", "", "b"}, ""},
      {"last without line feed", {"last without line feed"}, ""},
      {"a\rb\r\r\n", {"a\rb\r"}, ""},
      {"keeps\r", {"keeps\r"}, ""},
      {"\r\n", {""}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Input in(c.input);
    for (const auto& want : c.lines) {
      auto got = ReadInputLine(in.fd);
      ASSERT_TRUE(got) << got.error().Text();
      EXPECT_EQ(*got, want);
    }
    auto end = ReadInputLine(in.fd);
    ASSERT_TRUE(end);
    EXPECT_EQ(*end, std::nullopt);
  }
  Input in("one\nrest\n");
  EXPECT_EQ(ReadInputLine(in.fd).value(), "one");
  EXPECT_EQ(GetAllFromFd(in.fd), "rest\n");
}

// A line fits when it and its line feed take at most 65,536 bytes; a longer one fails
// the whole reading instead of leaving a shorter selection.
TEST(ReadInputLines, LongLinesAndEmptyLines) {
  const std::string fits(kMaxInputLine - 1, 'x');
  struct Case {
    std::string input;
    std::vector<std::string> want;
    bool tooLong;
  };
  const Case cases[] = {
      {"a\n\n\nb\r\n", {"a", "b"}, false},
      {"\n\r\n\n", {}, false},
      {fits + "\nz", {fits, "z"}, false},
      {fits, {fits}, false},
      {fits.substr(1) + "\r\n", {fits.substr(1)}, false},
      {"a\n" + fits + "x\nb\n", {}, true},
      {"a\n" + fits + "x", {}, true},
      {fits + "\r\n", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.size());
    FileInput in(c.input);
    auto got = ReadInputLines(in.fd);
    if (c.tooLong) {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().Text(), "Line too long on standard input");
    } else {
      ASSERT_TRUE(got) << got.error().Text();
      EXPECT_EQ(*got, c.want);
    }
  }
}

// A NUL would cut the value short where the system reads it: "id\0junk" would search
// the snapshot id. The reading fails and names the line.
TEST(ReadInputLines, ALineHoldingANulIsRefused) {
  for (const std::string& input : {std::string("a\nid\0junk\nb\n", 13), std::string("\0\n", 2)}) {
    FileInput in(input);
    auto got = ReadInputLines(in.fd);
    ASSERT_FALSE(got);
    EXPECT_TRUE(got.error().Text().ends_with("on standard input holds a NUL character.")) << got.error().Text();
    EXPECT_EQ(got.error().Text().find('\0'), std::string::npos);
  }
  FileInput in(std::string("id\0junk\n", 8));
  EXPECT_EQ(ReadInputLines(in.fd).error().Text(), "The line \"id\\x00junk\" on standard input holds a NUL character.");
}

// A carriage return inside the password would be dropped, and the server would refuse
// the other password that remained; one before the line feed is a line end.
TEST(ReadPasswordLine, ACarriageReturnInsideIsRefusedOneAtTheEndIsALineEnd) {
  struct Case {
    std::string input, want;  // want empty: refused
  } cases[] = {
      {"secret\nnext\n", "secret"}, {"secret\r\nnext", "secret"}, {"secret", "secret"},
      {"sec\rret\n", ""},           {"\rsecret\n", ""},           {"secret\r\r\n", ""},
  };
  for (const auto& c : cases) {
    FileInput in(c.input);
    auto got = ReadPasswordLine(in.fd);
    if (c.want.empty()) {
      ASSERT_FALSE(got) << c.input;
      EXPECT_EQ(got.error().Text(), "The password holds a carriage return, a character the password line cannot carry.");
    } else {
      ASSERT_TRUE(got) << c.input;
      EXPECT_EQ(*got, c.want);
    }
  }
  // What follows the line stays for the next reader.
  FileInput in("secret\r\nnext\n");
  ASSERT_TRUE(ReadPasswordLine(in.fd));
  EXPECT_EQ(GetLineFromFd(in.fd), "next");
}

// Lines far longer than a pipe holds, from a pipe written while it is read, a file and
// a socket: each reader takes its line and not one byte more, and a line beyond a
// reader's bound is refused once the bound is reached.
TEST(ReadLines, LongLinesLeaveTheRestForTheNextReaderOnEveryKindOfInput) {
  const std::string longLine(300000, 'a');
  const std::string input = longLine + "\r\n" + "secret\n" + "rest\nof it";
  enum Kind { kPipe, kFile, kSocket };
  for (Kind kind : {kPipe, kFile, kSocket}) {
    SCOPED_TRACE(kind);
    int fds[2];
    std::optional<FileInput> file;
    std::jthread writer;
    int fd;
    if (kind == kFile) {
      file.emplace(input);
      fd = file->fd;
    } else {
      ASSERT_EQ(kind == kPipe ? ::pipe(fds) : ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
      fd = fds[0];
      writer = std::jthread([&input, w = fds[1]] {
        // In pieces that end inside lines and inside the line break.
        for (size_t at = 0; at < input.size();) {
          const size_t n = std::min<size_t>(70001, input.size() - at);
          if (::write(w, input.data() + at, n) != static_cast<ssize_t>(n)) break;
          at += n;
        }
        ::close(w);
      });
    }
    EXPECT_EQ(GetLineFromFd(fd), longLine);
    auto password = ReadPasswordLine(fd);
    ASSERT_TRUE(password) << password.error().Text();
    EXPECT_EQ(*password, "secret");
    auto next = ReadInputLine(fd);
    ASSERT_TRUE(next && *next);
    EXPECT_EQ(**next, "rest");
    EXPECT_EQ(GetAllFromFd(fd), "of it");
    writer = {};
    if (kind != kFile) ::close(fd);
  }

  // The bounds of the readers that an endless line would otherwise fill.
  FileInput stream(std::string(100, 'b') + "\nnext\n");
  auto tooLong = ReadBoundedLine(stream.fd, 100);
  ASSERT_FALSE(tooLong);
  EXPECT_EQ(tooLong.error().Text(), "Line too long on standard input");
  FileInput fits(std::string(99, 'b') + "\nnext\n");
  EXPECT_EQ(ReadBoundedLine(fits.fd, 100).value_or(""), std::string(99, 'b'));
  EXPECT_EQ(GetLineFromFd(fits.fd), "next");
  FileInput password(std::string(kMaxPasswordLine, 'p'));
  auto endless = ReadPasswordLine(password.fd);
  ASSERT_FALSE(endless);
  EXPECT_EQ(endless.error().Text(), "The password line is too long.");
}

TEST(ReadInputLines, ReadErrorIsAFailure) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  // A write-only end cannot be read.
  auto got = ReadInputLines(fds[1]);
  ::close(fds[1]);
  ASSERT_FALSE(got);
  EXPECT_NE(got.error().Text().find("read standard input"), std::string::npos) << got.error().Text();
}

TEST(Heartbeat, PrintsEvery15SecondsAndDiesWhenThePrintFails) {
  auto clock = std::make_shared<lib::clock::FakeClock>();
  auto ctx = lib::context::WithClock(lib::context::Context::Background(), clock);
  std::vector<std::string> written;
  int fail_after = 2;
  bool died = false;
  std::thread t([&] {
    Heartbeat(
        ctx, "PING",
        [&](std::string_view s) {
          if (static_cast<int>(written.size()) == fail_after) return false;
          written.emplace_back(s);
          return true;
        },
        [&] { died = true; });
  });
  clock->WaitForTimers(1);
  clock->Advance(std::chrono::seconds(14));
  EXPECT_TRUE(written.empty());
  clock->Advance(std::chrono::seconds(1));
  clock->WaitForTimers(1);
  ASSERT_EQ(written, std::vector<std::string>{"PING\n"});
  clock->Advance(std::chrono::seconds(15));
  clock->WaitForTimers(1);
  clock->Advance(std::chrono::seconds(15));
  t.join();
  EXPECT_EQ(written.size(), 2u);
  EXPECT_TRUE(died);
}

TEST(Heartbeat, ReturnsWhenCancelled) {
  auto clock = std::make_shared<lib::clock::FakeClock>();
  auto [ctx, cancel] = lib::context::WithCancel(lib::context::WithClock(lib::context::Context::Background(), clock));
  int writes = 0;
  std::thread t([&, c = ctx] {
    Heartbeat(c, "PING", [&](std::string_view) { return ++writes, true; }, [] { FAIL(); });
  });
  clock->WaitForTimers(1);
  cancel();
  t.join();
  EXPECT_EQ(writes, 0);
}

TEST(HeartbeatDeathTest, ClosedStdoutEndsTheProcessWithTheCode) {
  EXPECT_EXIT(
      {
        std::signal(SIGPIPE, SIG_IGN);
        int fds[2];
        if (::pipe(fds) != 0) std::_Exit(99);
        ::close(fds[0]);
        ::dup2(fds[1], STDOUT_FILENO);
        auto clock = std::make_shared<lib::clock::FakeClock>();
        auto ctx = lib::context::WithClock(lib::context::Context::Background(), clock);
        std::thread adv([clock] {
          for (;;) {
            clock->WaitForTimers(1);
            clock->Advance(std::chrono::seconds(15));
          }
        });
        adv.detach();
        DieIfStdoutClosed(ctx, "PING", 7);
        std::_Exit(98);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace quarnc::stdio
