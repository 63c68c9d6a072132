// Translation of user-facing texts and the console's warning and error lines. Texts are
// looked up by their English wording in the embedded message catalogues of the ten
// catalogue languages; English needs none.
#pragma once

#include <string>
#include <string_view>

#include "lib/fmt/sprintf.h"

namespace quarnc::sz {

// Two lower-case letters, "_", two upper-case letters.
using LanguageCode = std::string;

// The eleven known languages, en_US first.
inline constexpr const char* kKnownLanguages[] = {"en_US", "de_DE", "es_ES", "fr_FR", "he_IL", "hr_HR",
                                                  "it_IT", "nl_NL", "pt_BR", "pt_PT", "ru_RU"};

// The text in the current language. Callers translate a format before filling it.
std::string Tr(std::string_view text);
// The text in the given language; unknown codes and untranslated texts give the text.
std::string Tr2(std::string_view code, std::string_view text);

// Sets the current language when the code is known; otherwise nothing changes. Only
// during start-up, before other tasks run.
void GettextSetLanguage(std::string_view code);
LanguageCode CurrentLanguage();
bool KnownLanguage(std::string_view code);

// "WARNING: " + message + line feed on standard error, in one write.
void Warning(std::string_view message);
// The lines that Warning and Fatal write, for callers that write them elsewhere.
std::string WarningLine(std::string_view message);
std::string FatalLine(std::string_view message);
template <typename... Args>
void Warningf(std::string_view format, const Args&... args) {
  Warning(lib::fmt::Sprintf(format, args...));
}
// "ERROR: " + message + line feed on standard error, in one write. It does not end
// the process.
void Fatal(std::string_view message);
template <typename... Args>
void Fatalf(std::string_view format, const Args&... args) {
  Fatal(lib::fmt::Sprintf(format, args...));
}

// Whether the language's catalogue has been decoded in this process (for tests of the
// on-demand loading).
bool CatalogueLoaded(std::string_view code);

}  // namespace quarnc::sz
