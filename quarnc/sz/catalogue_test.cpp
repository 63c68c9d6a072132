// The catalogues are data that the code relies on: every text the code passes to Tr or
// Tr2 as a literal must have an entry in every catalogue, translated or marked as kept
// in English, and every translation keeps the placeholders of its message id.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "quarnc/sz/source_dir.h"

namespace quarnc::sz {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCatalogueLanguages[] = {"de_DE", "es_ES", "fr_FR", "he_IL", "hr_HR",
                                               "it_IT", "nl_NL", "pt_BR", "pt_PT", "ru_RU"};
constexpr const char* kSourceFolders[] = {"lib", "engine1", "engine1_cmd", "libquarn", "quarnd", "quarnc",
                                          "torvik", "pellory", "sablefin", "lowstep"};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// C and PO strings share their escapes.
std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    switch (c) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      default: out += c;
    }
  }
  return out;
}

struct PoEntry {
  std::string msgstr;
  bool kept_in_english = false;
};

std::map<std::string, PoEntry> ParsePo(const fs::path& p) {
  std::map<std::string, PoEntry> out;
  std::istringstream in(ReadFile(p));
  std::string line, id, str, *cur = nullptr;
  bool kept = false, have = false;
  auto flush = [&] {
    if (have) out[id] = PoEntry{str, kept};
    id.clear(), str.clear(), kept = false, have = false, cur = nullptr;
  };
  auto quoted = [](const std::string& l) {
    size_t a = l.find('"'), b = l.rfind('"');
    return Unescape(std::string_view(l).substr(a + 1, b - a - 1));
  };
  while (std::getline(in, line)) {
    if (line.rfind("msgid ", 0) == 0) {
      // A "# kept in English" comment stands before the msgid it marks.
      bool marked = kept;
      flush();
      kept = marked;
      have = true;
      id = quoted(line);
      cur = &id;
    } else if (line.rfind("msgstr ", 0) == 0) {
      str = quoted(line);
      cur = &str;
    } else if (!line.empty() && line[0] == '"' && cur) {
      *cur += quoted(line);
    } else if (line.rfind("#", 0) == 0) {
      if (cur == &str) flush();
      if (line == "# kept in English") kept = true;
    }
  }
  flush();
  return out;
}

// Literal texts passed to Tr(...) and as the text of Tr2(code, ...), adjacent literals
// joined. (Hand-written rather than std::regex, whose internals trip the compiler's
// uninitialised-use warning in sanitizer builds.)
std::vector<std::string> TrLiteralsIn(const std::string& src) {
  auto is_ident = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  auto skip_space = [&](size_t i) {
    while (i < src.size() && std::isspace(static_cast<unsigned char>(src[i]))) ++i;
    return i;
  };
  std::vector<std::string> out;
  for (size_t at = src.find("Tr"); at != std::string::npos; at = src.find("Tr", at + 2)) {
    if (at > 0 && is_ident(src[at - 1])) continue;
    size_t i = at + 2;
    bool two = i < src.size() && src[i] == '2';
    if (two) ++i;
    if (i < src.size() && is_ident(src[i])) continue;
    i = skip_space(i);
    if (i >= src.size() || src[i] != '(') continue;
    ++i;
    if (two) {
      // The code argument: anything up to the first comma without quotes or calls.
      size_t comma = src.find_first_of(",()\"", i);
      if (comma == std::string::npos || src[comma] != ',') continue;
      i = comma + 1;
    }
    std::string joined;
    bool any = false;
    for (i = skip_space(i); i < src.size() && src[i] == '"'; i = skip_space(i)) {
      size_t j = i + 1;
      while (j < src.size() && src[j] != '"') j += src[j] == '\\' ? 2 : 1;
      if (j >= src.size()) break;
      joined += Unescape(std::string_view(src).substr(i + 1, j - i - 1));
      any = true;
      i = j + 1;
    }
    if (any) out.push_back(joined);
  }
  return out;
}

// Every such literal of the code base (test files left out), with its first place.
std::map<std::string, std::string> TrLiterals() {
  std::map<std::string, std::string> found;
  for (const char* folder : kSourceFolders) {
    fs::path root = fs::path(QUARN_SOURCE_DIR) / folder;
    if (!fs::exists(root)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (!e.is_regular_file()) continue;
      std::string ext = e.path().extension().string();
      if ((ext != ".cpp" && ext != ".h") || e.path().filename().string().ends_with("_test.cpp")) continue;
      for (auto& text : TrLiteralsIn(ReadFile(e.path()))) {
        found.emplace(text, fs::relative(e.path(), QUARN_SOURCE_DIR).string());
      }
    }
  }
  return found;
}

// The printf verbs of a text in order: "%", flags, width, precision, verb letter.
std::vector<std::string> Placeholders(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') continue;
    size_t j = i + 1;
    while (j < s.size() && std::strchr("-+ #0123456789.", s[j])) ++j;
    if (j < s.size()) out.push_back(s.substr(i, j - i + 1));
    i = j;
  }
  return out;
}

TEST(CatalogueData, EveryTranslatedLiteralIsInEveryCatalogue) {
  auto literals = TrLiterals();
  for (const char* code : kCatalogueLanguages) {
    fs::path po = fs::path(QUARN_SOURCE_DIR) / "quarnc/sz/po" / (std::string(code) + ".po");
    auto entries = ParsePo(po);
    ASSERT_FALSE(entries.empty()) << po;
    for (const auto& [text, where] : literals) {
      auto it = entries.find(text);
      if (it == entries.end()) {
        ADD_FAILURE() << code << ".po has no entry for \"" << text << "\" (used in " << where << ")";
      } else if (it->second.msgstr.empty() && !it->second.kept_in_english) {
        ADD_FAILURE() << code << ".po leaves \"" << text << "\" untranslated without \"# kept in English\"";
      }
    }
  }
}

TEST(CatalogueData, ScannerFindsEveryFormOfCall) {
  const std::string src = R"src(
    x = Tr("plain");  y = sz::Tr( "spaced" );
    z = Tr("joined "
           "over lines\n");
    w = Tr2(code, "explicit language");
    v = Tr2(lang.c_str(), "with call");  // not recognised: a call in the code argument
    u = NotTr("other function"); t = Tr(variable);
  )src";
  EXPECT_EQ(TrLiteralsIn(src), (std::vector<std::string>{"plain", "spaced", "joined over lines\n", "explicit language"}));
}

TEST(CatalogueData, TranslationsKeepPlaceholdersInOrder) {
  for (const char* code : kCatalogueLanguages) {
    auto entries = ParsePo(fs::path(QUARN_SOURCE_DIR) / "quarnc/sz/po" / (std::string(code) + ".po"));
    for (const auto& [id, e] : entries) {
      if (id.empty() || e.msgstr.empty()) continue;
      EXPECT_EQ(Placeholders(id), Placeholders(e.msgstr)) << code << ": " << id;
      EXPECT_EQ(id.ends_with('\n'), e.msgstr.ends_with('\n')) << code << ": " << id;
    }
  }
}

// The job log is read beside the GUI: the names of the product's own things are the
// language's, as the GUI's catalogue of that language names them.
TEST(CatalogueData, NoTranslationKeepsTheEnglishProductWords) {
  for (const char* code : kCatalogueLanguages) {
    auto entries = ParsePo(fs::path(QUARN_SOURCE_DIR) / "quarnc/sz/po" / (std::string(code) + ".po"));
    for (const auto& [id, e] : entries) {
      std::string lower = e.msgstr;
      for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      for (const char* word : {"protected item", "storage vault"}) {
        EXPECT_EQ(lower.find(word), std::string::npos) << code << ": \"" << id << "\" -> \"" << e.msgstr << "\"";
      }
    }
  }
}

TEST(CatalogueData, TheConsolePrefixesStayEnglish) {
  for (const char* code : kCatalogueLanguages) {
    auto entries = ParsePo(fs::path(QUARN_SOURCE_DIR) / "quarnc/sz/po" / (std::string(code) + ".po"));
    for (const char* id : {"WARNING:", "ERROR:"}) {
      ASSERT_TRUE(entries.count(id)) << code << " " << id;
      EXPECT_EQ(entries[id].msgstr, "") << code << " " << id;
    }
  }
}

}  // namespace
}  // namespace quarnc::sz
