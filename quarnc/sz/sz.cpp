/*
 * Translates texts through one catalogue per language, decoded when that language is first used.
 * Tr takes the current index and hands over to Tr2, which runs Load under the slot's once-flag and
 * then searches the catalogue. A text without a translation comes back unchanged, so callers need
 * not handle a miss. GettextSetLanguage changes the index alone and loads nothing.
 */
#include "quarnc/sz/sz.h"

#include <atomic>
#include <mutex>
#include <optional>

#include "lib/diaglog/diaglog.h"
#include "lib/protecttrace/protecttrace.h"
#include "quarnc/sz/embedded.h"
#include "quarnc/sz/mo.h"

namespace quarnc::sz {
namespace {

constexpr size_t kLanguages = std::size(kKnownLanguages);

// Index into kKnownLanguages; 0 is en_US, which has no catalogue.
std::atomic<size_t> g_current{0};

struct translation {
  std::once_flag Once;
  std::optional<MoCatalogue> t;
  // Lets CatalogueLoaded ask about the slot without going through Once, which would need a load to
  // run.
  std::atomic<bool> loaded{false};
};

translation g_slots[kLanguages];

std::optional<size_t> IndexOf(std::string_view code) {
  for (size_t i = 0; i < kLanguages; ++i) {
    if (code == kKnownLanguages[i]) return i;
  }
  return std::nullopt;
}

void Load(size_t lang, translation& slot) {
  std::string code = kKnownLanguages[lang];
  std::string name = "locale/" + code + "/LC_MESSAGES/quarnc.mo";
  const auto& files = EmbeddedFiles();
  auto it = files.find(name);
  if (it == files.end()) lib::protecttrace::Panic("missing file: " + code);
  auto a = it->second();
  if (!a) lib::protecttrace::Panic("corrupt file: " + a.error().Text());
  auto cat = MoCatalogue::Parse(std::move(a->bytes));
  if (!cat) lib::protecttrace::Panic("corrupt file: " + cat.error().Text());
  slot.t.emplace(std::move(*cat));
  // Stored last: the release pairs with the acquire in CatalogueLoaded, so whoever reads true also
  // sees t filled.
  slot.loaded.store(true, std::memory_order_release);
}

// Only the prefix is translated; the message is appended as the caller gave it.
std::string Line(std::string_view prefix, std::string_view message) {
  std::string line = Tr(prefix);
  line += ' ';
  line += message;
  line += '\n';
  return line;
}

}  // namespace

std::string Tr2(std::string_view code, std::string_view text) {
  auto lang = IndexOf(code);
  // Index 0 must leave here, since Load would panic for a language that has no file.
  if (!lang || *lang == 0) return std::string(text);
  translation& slot = g_slots[*lang];
  std::call_once(slot.Once, [&] { Load(*lang, slot); });
  if (const std::string_view* found = slot.t->Find(text)) return std::string(*found);
  return std::string(text);
}

std::string Tr(std::string_view text) { return Tr2(kKnownLanguages[g_current.load(std::memory_order_relaxed)], text); }

void GettextSetLanguage(std::string_view code) {
  if (auto lang = IndexOf(code)) g_current.store(*lang, std::memory_order_relaxed);
}

LanguageCode CurrentLanguage() { return kKnownLanguages[g_current.load(std::memory_order_relaxed)]; }

bool KnownLanguage(std::string_view code) { return IndexOf(code).has_value(); }

std::string WarningLine(std::string_view message) { return Line("WARNING:", message); }
std::string FatalLine(std::string_view message) { return Line("ERROR:", message); }
void Warning(std::string_view message) { lib::diaglog::WriteStderr(WarningLine(message)).Ignore(); }
void Fatal(std::string_view message) { lib::diaglog::WriteStderr(FatalLine(message)).Ignore(); }

bool CatalogueLoaded(std::string_view code) {
  // An unknown code stops at the first operand. en_US gives false because Tr2 never loads slot 0.
  auto lang = IndexOf(code);
  return lang && g_slots[*lang].loaded.load(std::memory_order_acquire);
}

}  // namespace quarnc::sz
