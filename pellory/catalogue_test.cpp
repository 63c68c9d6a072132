// The GUI's catalogues against its code: every literal text the code hands to the
// translator, in the context it hands it in, must have a translation in each of the ten
// catalogues as compiled into the program, and no translation may keep the English
// names of the two things users work with, which every catalogue names in its own
// language elsewhere.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pellory {
namespace {

constexpr const char* kLanguages[] = {"de_DE", "es_ES", "fr_FR", "he_IL", "hr_HR",
                                      "it_IT", "nl_NL", "pt_BR", "pt_PT", "ru_RU"};
// The English names of the product's own things; a catalogue that translated them once
// has to translate them everywhere.
constexpr const char* kProductWords[] = {"Protected Item", "Storage Vault"};

struct SourceText {
  QString context;
  QString text;
  QString where;
  bool operator<(const SourceText& o) const {
    return std::tie(context, text) < std::tie(o.context, o.text);
  }
};

// Comments become blanks (line ends kept), so that a commented-out call is not read and
// "//" inside a string stays the string's.
QString withoutComments(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (int i = 0; i < s.size();) {
    const QChar c = s[i];
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      int j = i + 1;
      while (j < s.size() && s[j] != c) j += s[j] == QLatin1Char('\\') ? 2 : 1;
      out += s.mid(i, j + 1 - i);
      i = j + 1;
    } else if (s.mid(i, 2) == QLatin1String("//")) {
      int j = s.indexOf(QLatin1Char('\n'), i);
      if (j < 0) j = s.size();
      out += QString(j - i, QLatin1Char(' '));
      i = j;
    } else if (s.mid(i, 2) == QLatin1String("/*")) {
      int j = s.indexOf(QLatin1String("*/"), i);
      j = j < 0 ? s.size() : j + 2;
      for (int k = i; k < j; ++k) out += s[k] == QLatin1Char('\n') ? QLatin1Char('\n') : QLatin1Char(' ');
      i = j;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// One or more adjacent string literals, joined and unescaped as the compiler does.
const QString kLiterals = QString::fromLatin1(R"re(((?:"(?:[^"\\]|\\.)*"\s*)+))re");

QString joinedLiteral(const QString& literals) {
  static const QRegularExpression part(QString::fromLatin1(R"re("((?:[^"\\]|\\.)*)")re"));
  QString out;
  for (auto it = part.globalMatch(literals); it.hasNext();) {
    const QString p = it.next().captured(1);
    for (int i = 0; i < p.size(); ++i) {
      if (p[i] != QLatin1Char('\\') || i + 1 == p.size()) {
        out += p[i];
        continue;
      }
      const QChar e = p[++i];
      out += e == QLatin1Char('n') ? QChar('\n') : e == QLatin1Char('t') ? QChar('\t') : e;
    }
  }
  return out;
}

// The texts of one source file. Three forms of call are read: the translator called
// with a literal context; a helper of the file that passes its argument to the
// translator in a fixed context (the nearest one defined above the call); and tr()
// inside a member function, whose context is the class with its namespaces.
std::vector<SourceText> translatedTextsIn(const QString& source, const QString& where) {
  const QString s = withoutComments(source);
  std::vector<SourceText> out;
  static const QRegularExpression direct(
      QString::fromLatin1(R"re((?:QCoreApplication::translate|QT_TRANSLATE_NOOP)\(\s*"([^"]+)"\s*,\s*)re") + kLiterals +
      QString::fromLatin1(R"re([,)])re"));
  for (auto it = direct.globalMatch(s); it.hasNext();) {
    const auto m = it.next();
    out.push_back({m.captured(1), joinedLiteral(m.captured(2)), where});
  }
  static const QRegularExpression helper(QString::fromLatin1(
      R"re((?:QString|auto)\s+(\w+)\s*(?:=\s*\[[^\]]*\]\s*)?\(\s*const char\s*\*\s*\w+\s*\)\s*\{\s*return\s+QCoreApplication::translate\(\s*"([^"]+)")re"));
  std::vector<std::tuple<int, QString, QString>> helpers;
  for (auto it = helper.globalMatch(s); it.hasNext();) {
    const auto m = it.next();
    helpers.emplace_back(m.capturedStart(), m.captured(1), m.captured(2));
  }
  static const QRegularExpression member(QString::fromLatin1(R"re(^[\w:<>,\s\*&]*?\b(\w+)::~?\w+\([^;{]*\)[^;{]*\{)re"),
                                         QRegularExpression::MultilineOption);
  std::vector<std::pair<int, QString>> members;
  for (auto it = member.globalMatch(s); it.hasNext();) {
    const auto m = it.next();
    members.emplace_back(m.capturedStart(), m.captured(1));
  }
  static const QRegularExpression space(QString::fromLatin1(R"re(namespace\s+([\w:]+)\s*\{)re"));
  QStringList namespaces;
  for (auto it = space.globalMatch(s); it.hasNext();) namespaces << it.next().captured(1);
  static const QRegularExpression call(QString::fromLatin1(R"re((?<![\w.:>])(\w+)\(\s*)re") + kLiterals +
                                       QString::fromLatin1(R"re([,)])re"));
  for (auto it = call.globalMatch(s); it.hasNext();) {
    const auto m = it.next();
    const QString name = m.captured(1);
    QString context;
    for (const auto& [at, helperName, helperContext] : helpers) {
      if (at < m.capturedStart() && helperName == name) context = helperContext;
    }
    if (context.isEmpty() && name == QLatin1String("tr")) {
      for (const auto& [at, cls] : members) {
        if (at < m.capturedStart()) context = (namespaces + QStringList{cls}).join(QStringLiteral("::"));
      }
    }
    if (!context.isEmpty()) out.push_back({context, joinedLiteral(m.captured(2)), where});
  }
  return out;
}

std::vector<SourceText> guiSourceTexts() {
  const QDir root(QFileInfo(QStringLiteral(__FILE__)).absolutePath());
  std::map<std::pair<QString, QString>, SourceText> found;
  QDirIterator it(root.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString rel = root.relativeFilePath(path);
    if (rel.endsWith(QLatin1String("_test.cpp")) || rel.startsWith(QLatin1String("testing/"))) continue;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) continue;
    for (auto& t : translatedTextsIn(QString::fromUtf8(f.readAll()), rel)) found.emplace(std::pair{t.context, t.text}, t);
  }
  std::vector<SourceText> out;
  for (auto& [k, v] : found) out.push_back(v);
  return out;
}

TEST(GuiCatalogues, TheScannerReadsEveryFormOfCall) {
  const QString src = QString::fromUtf8(R"src(
namespace pellory::mainwindow {
namespace {
QString trc(const char* text) { return QCoreApplication::translate("MainWindow", text); }
}
void ReportDialog::fill(int n) {
  a = trc("Edit...");  // trc("commented out")
  b = tr("Device: %1").arg(n);
  c = QCoreApplication::translate("utilQuarn", "joined "
                                  "over lines\n");
  d = QT_TRANSLATE_NOOP("ScheduleEditorDialog", "Sun");
  e = other("not a translation"); f = trc(variable); g = x.tr("member of another");
}
void Other::f() {
  auto trc = [](const char* s) { return QCoreApplication::translate("Later", s); };
  h = trc("in a lambda");
}
}
)src");
  std::vector<std::string> got;
  for (const auto& t : translatedTextsIn(src, QStringLiteral("x.cpp"))) got.push_back((t.context + '|' + t.text).toStdString());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"Later|in a lambda", "MainWindow|Edit...", "ScheduleEditorDialog|Sun",
                                           "pellory::mainwindow::ReportDialog|Device: %1", "utilQuarn|joined over lines\n"}));
}

TEST(GuiCatalogues, EveryTextOfTheCodeIsTranslatedInEveryLanguage) {
  const auto texts = guiSourceTexts();
  // The scan must see the program's texts, not a handful.
  ASSERT_GT(texts.size(), 700u);
  for (const char* language : kLanguages) {
    QTranslator catalogue;
    ASSERT_TRUE(catalogue.load(QStringLiteral(":/locale/%1/LC_MESSAGES/quarnqt").arg(QLatin1String(language))));
    QStringList missing;
    for (const auto& t : texts) {
      if (catalogue.translate(t.context.toUtf8().constData(), t.text.toUtf8().constData()).isEmpty()) {
        missing << QStringLiteral("%1: %2 (%3)").arg(t.context, t.text, t.where);
      }
    }
    EXPECT_TRUE(missing.isEmpty()) << language << " lacks " << missing.size() << ":\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
  }
}

TEST(GuiCatalogues, NoTranslationKeepsTheEnglishProductWords) {
  const QDir folder(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("translations")));
  for (const char* language : kLanguages) {
    QFile ts(folder.filePath(QStringLiteral("quarnqt_%1.ts").arg(QLatin1String(language))));
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly)) << ts.fileName().toStdString();
    QXmlStreamReader xml(&ts);
    QString context, source;
    QStringList english;
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      if (xml.name() == QLatin1String("name")) context = xml.readElementText();
      if (xml.name() == QLatin1String("source")) source = xml.readElementText();
      if (xml.name() != QLatin1String("translation")) continue;
      const QString translation = xml.readElementText();
      for (const char* word : kProductWords) {
        if (translation.contains(QLatin1String(word), Qt::CaseInsensitive)) {
          english << QStringLiteral("%1: %2 -> %3").arg(context, source, translation);
        }
      }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(english.isEmpty()) << language << ":\n" << english.join(QLatin1Char('\n')).toStdString();
  }
}

// The words that name the system's things and the actions on them: two of them that
// English tells apart stay apart in every language, wherever each stands ("Storage", a
// vault's tab, is not "Retention", its own page), with or without a colon or dots.
TEST(GuiCatalogues, DistinctProductWordsStayDistinctInEveryLanguage) {
  const QStringList words = {"Storage", "Retention", "Storage Vault", "Protected Item", "Backup", "Restore",
                             "Cleanup", "Clear", "Verify", "Authentication", "Keep", "Delete", "Exclude"};
  const auto bare = [](QString t) {
    while (t.endsWith(QLatin1Char('.')) || t.endsWith(QLatin1Char(':')) || t.endsWith(QChar(0x2026))) t.chop(1);
    return t.trimmed();
  };
  const QDir folder(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("translations")));
  for (const char* language : kLanguages) {
    QFile ts(folder.filePath(QStringLiteral("quarnqt_%1.ts").arg(QLatin1String(language))));
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly)) << ts.fileName().toStdString();
    QXmlStreamReader xml(&ts);
    QString context, source;
    // Each translation of a product word, with the words it stands for.
    QMap<QString, QSet<QString>> meanings;
    QMap<QString, QStringList> where;
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      if (xml.name() == QLatin1String("name")) context = xml.readElementText();
      if (xml.name() == QLatin1String("source")) source = xml.readElementText();
      if (xml.name() != QLatin1String("translation")) continue;
      const QString translation = bare(xml.readElementText()).toLower();
      const QString word = bare(source);
      if (!words.contains(word) || translation.isEmpty()) continue;
      meanings[translation].insert(word);
      where[translation] << QStringLiteral("%1: %2").arg(context, source);
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    QStringList shared;
    for (auto it = meanings.cbegin(); it != meanings.cend(); ++it) {
      if (it->size() > 1) shared << QStringLiteral("\"%1\" for %2").arg(it.key(), where[it.key()].join(QStringLiteral(", ")));
    }
    EXPECT_TRUE(shared.isEmpty()) << language << ":\n" << shared.join(QLatin1Char('\n')).toStdString();
  }
}

}  // namespace
}  // namespace pellory
