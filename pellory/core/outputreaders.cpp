/*
 * Parses the JSON a child printed into the records the GUI shows. A reader that takes a whole
 * output gets its document from readDocument, which stops at the parser's error;
 * readFetchedProfile parses for itself because a hash line follows its JSON. JSON of an unexpected
 * shape is handled in one of two ways: some readers refuse it with an error, the others lean on
 * Qt's conversions, which give an empty object, list or text for a value of another type. No state
 * is shared between calls, and error is written only on failure, so a caller has to look at the
 * returned optional before the text.
 */
#include "pellory/core/outputreaders.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>

#include "pellory/core/profilecommands.h"
#include "pellory/core/profilejson.h"

namespace pellory {

namespace {

const QString kUnexpectedFormat = QStringLiteral("Unexpected object format received.");

// The document of the output, or the parser's error.
std::optional<QJsonDocument> readDocument(const QByteArray& out, QString& error) {
  QJsonParseError err{};
  QJsonDocument doc = QJsonDocument::fromJson(out, &err);
  if (err.error != QJsonParseError::NoError) {
    error = err.errorString();
    return std::nullopt;
  }
  return doc;
}

// The object of the output; JSON of another shape is "Unexpected object format".
std::optional<QJsonObject> readObject(const QByteArray& out, QString& error) {
  const std::optional<QJsonDocument> doc = readDocument(out, error);
  if (!doc) return std::nullopt;
  if (!doc->isObject()) {
    error = kUnexpectedFormat;
    return std::nullopt;
  }
  return doc->object();
}

// A child's output as text, up to the first zero byte.
QString textUpToZero(const QByteArray& bytes) {
  // The cut is made on the bytes, before decoding: "ab", a zero byte and "cd" come out as "ab".
  const int zero = bytes.indexOf('\0');
  return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

// A listing's numbers come from a vault: out of range they are their bounds.
qint64 readCount(const QJsonValue& v) { return json::readInt(v); }

}  // namespace

std::optional<QList<BackupJobDetail>> readJobList(const QByteArray& out, QString& error) {
  const std::optional<QJsonDocument> doc = readDocument(out, error);
  if (!doc) return std::nullopt;
  // array() of a document that holds an object is an empty array, so "{}" ends as an empty list
  // and not as an error.
  const QJsonArray array = doc->array();
  QList<BackupJobDetail> jobs;
  jobs.reserve(array.size());
  for (const QJsonValue& v : array) {
    BackupJobDetail j;
    // An element that is no object is read as an empty one, so the list keeps one record per
    // element of the output.
    j.fromJson(v.toObject());
    jobs.append(std::move(j));
  }
  return jobs;
}

std::optional<BackupJobDetail> readJobProperties(const QByteArray& out, QString& error) {
  const std::optional<QJsonDocument> doc = readDocument(out, error);
  if (!doc) return std::nullopt;
  BackupJobDetail job;
  job.fromJson(doc->object());
  return job;
}

std::optional<FetchedProfile> readFetchedProfile(const QByteArray& out, const QString& username, QString& error) {
  // The hash line has to come off first: the JSON parser refuses text after the closing brace, so
  // the whole output would never parse.
  const ProfileOutput split = splitProfileHash(out);
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(split.body, &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) {
    error = QCoreApplication::translate("ProfileManager", "Malformed response from the server.");
    // The message quotes the whole output, not just split.body, so a plain-text complaint from the
    // child reaches the user. A blank output adds nothing.
    const QString said = textUpToZero(out).trimmed();
    if (!said.isEmpty()) error += QStringLiteral("\n\n") + said;
    return std::nullopt;
  }
  FetchedProfile f;
  f.profile.fromJson(doc.object());
  // The comparison is exact, letter case included, and comes before the hash is handed on, so a
  // caller never holds a profile together with the wrong account.
  if (f.profile.Username != username) {
    error = QCoreApplication::translate("ProfileManager", "Username mismatch.");
    return std::nullopt;
  }
  f.hash = split.hash;
  return f;
}

std::optional<QMap<QString, Engine1Snapshot>> readSnapshotList(const QByteArray& out, QString& error) {
  const std::optional<QJsonObject> list = readObject(out, error);
  if (!list) return std::nullopt;
  QMap<QString, Engine1Snapshot> records;
  for (auto it = list->begin(); it != list->end(); ++it) {
    if (!it.value().isObject()) continue;
    const QJsonObject o = it.value().toObject();
    Engine1Snapshot s;
    // A missing member, or one that is no text, reads as an empty string; the snapshot is listed
    // all the same.
    s.time = o.value(QLatin1String("time")).toString();
    s.parent = o.value(QLatin1String("parent")).toString();
    s.tree = o.value(QLatin1String("tree")).toString();
    s.comment = o.value(QLatin1String("comment")).toString();
    s.hostname = o.value(QLatin1String("hostname")).toString();
    s.username = o.value(QLatin1String("username")).toString();
    for (const QJsonValue& p : o.value(QLatin1String("paths")).toArray()) s.paths.append(p.toString());
    records.insert(it.key(), s);
  }
  return records;
}

QByteArray readExactText(const QJsonValue& value) {
  if (value.isObject()) {
    const QJsonObject bytes = value.toObject();
    const QJsonValue text = bytes.value(QLatin1String("base64"));
    // The object form counts only with "base64" as its single member and a text in it.
    // {"base64":"cQ=="} gives the byte q, while {"base64":"cQ==","x":1} falls through to the last
    // line, where an object has no text and the result is empty.
    if (bytes.size() == 1 && text.isString()) return QByteArray::fromBase64(text.toString().toLatin1());
  }
  return value.toString().toUtf8();
}

Engine1Search readSearchHit(const QJsonValue& value) {
  Engine1Search h;
  if (!value.isObject()) return h;
  const QJsonObject o = value.toObject();
  h.pathBytes = readExactText(o.value(QLatin1String("path")));
  // Bytes that are not UTF-8 turn into U+FFFD here, so pathBytes cannot be rebuilt from path and
  // both are kept.
  h.path = QString::fromUtf8(h.pathBytes);
  h.name = QString::fromUtf8(readExactText(o.value(QLatin1String("name"))));
  h.type = o.value(QLatin1String("type")).toString();
  h.mode = o.value(QLatin1String("mode")).toString();
  h.mtime = o.value(QLatin1String("mtime")).toString();
  h.atime = o.value(QLatin1String("atime")).toString();
  h.ctime = o.value(QLatin1String("ctime")).toString();
  h.size = json::readInt(o.value(QLatin1String("size")));
  return h;
}

std::optional<QMap<QString, QList<Engine1Search>>> readSearchHits(const QByteArray& out, QString& error) {
  const std::optional<QJsonObject> top = readObject(out, error);
  if (!top) return std::nullopt;
  QMap<QString, QList<Engine1Search>> bySnapshot;
  for (auto it = top->begin(); it != top->end(); ++it) {
    if (!it.value().isArray()) {
      // One member of the wrong shape refuses the whole output; the hits gathered before it are
      // dropped with the map.
      error = kUnexpectedFormat;
      return std::nullopt;
    }
    // operator[] creates the list before any hit is read, so a snapshot whose array is empty still
    // has its key in the result.
    QList<Engine1Search>& hits = bySnapshot[it.key()];
    for (const QJsonValue& v : it.value().toArray()) hits.append(readSearchHit(v));
  }
  return bySnapshot;
}

std::optional<TreeReply> readTreeReplyLine(const QByteArray& line, QString& error) {
  QJsonObject reply;
  {
    // A large listing is one long line: the decoded copy goes once its object stands.
    const std::optional<QJsonDocument> doc = readDocument(QByteArray::fromBase64(line), error);
    if (!doc) return std::nullopt;
    // JSON that is no object gives an empty reply here, and so an empty request: the caller gets a
    // blank TreeReply, not an error.
    reply = doc->object();
  }
  TreeReply r;
  r.request = reply.value(QStringLiteral("Request")).toString();
  if (r.request.startsWith(QStringLiteral("S "))) {
    r.tree = reply.value(QStringLiteral("Response")).toObject().value(QStringLiteral("tree")).toString();
    return r;
  }
  // A request of another kind comes back with its text alone, tree and entries left empty.
  if (!r.request.startsWith(QStringLiteral("T "))) return r;
  const QJsonArray listed = reply.value(QStringLiteral("Response")).toArray();
  // The keys are built once, ahead of the loop, because each entry of a possibly very long listing
  // looks them up again.
  const QString kName = QStringLiteral("name"), kType = QStringLiteral("type"), kSubtree = QStringLiteral("subtree"),
                kMtime = QStringLiteral("mtime"), kSize = QStringLiteral("size"), kR = QStringLiteral("r"),
                kF = QStringLiteral("f"), kB = QStringLiteral("b"), kD = QStringLiteral("d");
  r.entries.reserve(listed.size());
  for (const QJsonValue& v : listed) {
    const QJsonObject o = v.toObject();
    TreeEntry e;
    e.nameBytes = readExactText(o.value(kName));
    e.name = QString::fromUtf8(e.nameBytes);
    e.type = o.value(kType).toString();
    e.mtime = readCount(o.value(kMtime));
    // The type decides which numbers are read, so it has to be set before this. A folder's size
    // stays 0, and a file's subtree stays empty.
    if (e.isFolder()) {
      e.subtree = o.value(kSubtree).toString();
      e.totalsKnown = o.value(kR).toBool();
      // Without the "r" flag the totals stay 0 and totalsKnown stays false, which keeps an unknown
      // total apart from a real zero.
      if (e.totalsKnown) {
        e.files = readCount(o.value(kF));
        e.bytes = readCount(o.value(kB));
        e.folders = readCount(o.value(kD));
      }
    } else {
      e.size = readCount(o.value(kSize));
    }
    r.entries.append(std::move(e));
  }
  return r;
}

std::optional<QList<QPair<QString, QString>>> readImportOptions(const QByteArray& out, QString& error) {
  const std::optional<QJsonDocument> doc = readDocument(out, error);
  if (!doc) return std::nullopt;
  QList<QPair<QString, QString>> options;
  // The object needs a name of its own: begin() and end() taken from two separate doc->object()
  // calls would belong to two different objects.
  const QJsonObject list = doc->isObject() ? doc->object() : QJsonObject();
  for (auto it = list.begin(); it != list.end(); ++it) options.append({it.key(), it.value().toString()});
  return options;
}

std::optional<QList<QPair<QString, QString>>> readStorageProviders(const QByteArray& out, QString& error) {
  std::optional<QList<QPair<QString, QString>>> providers = readImportOptions(out, error);
  if (!providers) return std::nullopt;
  // Stable, so that names that differ only in case, such as "Disk" and "disk", keep the ID order
  // readImportOptions gave them.
  std::stable_sort(providers->begin(), providers->end(), [](const auto& a, const auto& b) {
    return QString::compare(a.second, b.second, Qt::CaseInsensitive) < 0;
  });
  return providers;
}

std::optional<QStringList> readBucketNames(const QByteArray& out, QString& error) {
  const std::optional<QJsonDocument> doc = readDocument(out, error);
  if (!doc) return std::nullopt;
  if (!doc->isArray()) {
    error = QStringLiteral("expected array");
    return std::nullopt;
  }
  QStringList names;
  for (const QJsonValue& v : doc->array()) names.append(v.toString());
  return names;
}

std::optional<QMap<QString, QString>> readBrowsedItems(const QByteArray& out, QString& error) {
  const std::optional<QJsonDocument> doc = readDocument(out, error);
  if (!doc) return std::nullopt;
  QMap<QString, QString> items;
  const QJsonObject o = doc->object();
  for (auto it = o.begin(); it != o.end(); ++it) items.insert(it.key(), it.value().toString());
  return items;
}

}  // namespace pellory
