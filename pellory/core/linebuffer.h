// Line framing of a child's output stream. A pipe hands over whatever bytes are ready,
// so one read can end in the middle of a line: a line split across two reads must still
// be read as one line. Only complete lines come out; the unterminated rest waits for the
// next chunk and is given up when the stream ends.
#pragma once

#include <QByteArray>

#include <cstring>

namespace pellory {

class LineBuffer {
 public:
  // A line that grows past this without a line feed is handed over as it stands, so a
  // child that never ends its line cannot make the GUI hold on to its output forever.
  static constexpr qsizetype kMaxPending = 4 * 1024 * 1024;

  // Calls onLine with every line the chunk completes, in order, without its line feed
  // (a carriage return before it stays).
  template <typename OnLine>
  void feed(const QByteArray& chunk, OnLine&& onLine) {
    qsizetype from = 0;
    const qsizetype n = chunk.size();
    while (from < n) {
      const qsizetype lf = chunk.indexOf('\n', from);
      if (lf < 0) break;
      if (pending.isEmpty()) {
        onLine(chunk.mid(from, lf - from));
      } else {
        pending.append(chunk.constData() + from, lf - from);
        const QByteArray line = std::move(pending);
        pending = QByteArray();
        onLine(line);
      }
      from = lf + 1;
    }
    if (from < n) {
      pending.append(chunk.constData() + from, n - from);
      if (pending.size() > kMaxPending) onLine(takeRest());
    }
  }

  // As feed, without copying a line that lies whole in the chunk: the line handed over
  // may point into the chunk's bytes and is valid only during the call (a callee that
  // keeps it must copy its bytes).
  template <typename OnLine>
  void feedInPlace(const QByteArray& chunk, OnLine&& onLine) {
    qsizetype from = 0;
    const qsizetype n = chunk.size();
    const char* data = chunk.constData();
    while (from < n) {
      const void* found = std::memchr(data + from, '\n', static_cast<size_t>(n - from));
      if (!found) break;
      const qsizetype lf = static_cast<const char*>(found) - data;
      if (pending.isEmpty()) {
        onLine(QByteArray::fromRawData(data + from, static_cast<int>(lf - from)));
      } else {
        pending.append(data + from, lf - from);
        const QByteArray line = std::move(pending);
        pending = QByteArray();
        onLine(line);
      }
      from = lf + 1;
    }
    if (from < n) {
      pending.append(data + from, n - from);
      if (pending.size() > kMaxPending) onLine(takeRest());
    }
  }

  // The unterminated rest (empty when the stream ended on a line feed); the buffer is
  // empty afterwards.
  QByteArray takeRest() {
    QByteArray rest = std::move(pending);
    pending = QByteArray();
    return rest;
  }

  bool hasRest() const { return !pending.isEmpty(); }

 private:
  QByteArray pending;
};

}  // namespace pellory
