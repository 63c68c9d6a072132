/*
 * Tests the translation lookup, the console lines, the embedded files and the catalogue parser.
 * Loaded catalogues and the current language are process-wide state, so tests that depend on a
 * clean start or change the language run their body in a child process, and its exit code carries
 * the result back. The others run in the parent and must hold whatever has been loaded before
 * them.
 */
#include "quarnc/sz/sz.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "libquarn/crypto/gzip.h"
#include "quarnc/sz/embedded.h"
#include "quarnc/sz/mo.h"

namespace quarnc::sz {
namespace {

constexpr const char* kCatalogueLanguages[] = {"de_DE", "es_ES", "fr_FR", "he_IL", "hr_HR",
                                               "it_IT", "nl_NL", "pt_BR", "pt_PT", "ru_RU"};
constexpr const char* kCrash = "Crashed! Please submit the following report to your support representative.";

// Means something only in a fresh process, because a loaded catalogue is never unloaded.
bool NoneLoaded() {
  for (const char* code : kCatalogueLanguages) {
    if (CatalogueLoaded(code)) return false;
  }
  return true;
}

// Runs body in a fresh copy of the test program, where no catalogue is loaded yet.
#define IN_FRESH_PROCESS(body)                                              \
  do {                                                                      \
    GTEST_FLAG_SET(death_test_style, "threadsafe");                         \
    EXPECT_EXIT({ std::exit((body) ? 0 : 1); }, testing::ExitedWithCode(0), ""); \
  } while (0)

TEST(Catalogue, EnglishAndUnknownCodesLoadNothing) {
  // The extra parentheses around the lambda keep the commas in its body from splitting it into
  // several macro arguments.
  IN_FRESH_PROCESS(([] {
    // Apart from en_US and the empty code these are near misses in letter case, a trailing space
    // or an unlisted pair, which the exact comparison in IndexOf rejects.
    for (const char* code : {"en_US", "", "de_de", "de_DE ", "xx_XX", "DE_DE"}) {
      if (Tr2(code, "Operation interrupted") != "Operation interrupted") return false;
      // In a catalogue language the empty text would give the header block, so an empty result
      // also shows that no catalogue was consulted.
      if (Tr2(code, "") != "") return false;
    }
    GettextSetLanguage("en_US");
    return Tr("The task did not complete.") == "The task did not complete." && NoneLoaded();
  }()));
}

TEST(Catalogue, LoadsOnlyTheLanguageUsed) {
  IN_FRESH_PROCESS(([] {
    if (Tr2("nl_NL", "Operation interrupted") != "Bewerking onderbroken") return false;
    for (const char* code : kCatalogueLanguages) {
      // Compares both ways: nl_NL has to be loaded and the other nine must not be.
      if (CatalogueLoaded(code) != (std::string_view(code) == "nl_NL")) return false;
    }
    return true;
  }()));
}

TEST(Catalogue, EveryLanguageTranslatesFromItsEmbeddedCatalogue) {
  // pt_BR and pt_PT share the same wording here, so it is the check of the Language header that
  // tells their two catalogues apart.
  const std::pair<const char*, const char*> want[] = {
      {"de_DE", "Vorgang unterbrochen"},    {"es_ES", "Operación interrumpida"}, {"fr_FR", "Opération interrompue"},
      {"he_IL", "הפעולה הופסקה"},           {"hr_HR", "Operacija prekinuta"},    {"it_IT", "Operazione interrotta"},
      {"nl_NL", "Bewerking onderbroken"},   {"pt_BR", "Operação interrompida"},  {"pt_PT", "Operação interrompida"},
      {"ru_RU", "Операция прервана"},
  };
  for (auto [code, text] : want) {
    EXPECT_EQ(Tr2(code, "Operation interrupted"), text) << code;
    EXPECT_TRUE(CatalogueLoaded(code)) << code;
    // A format keeps its placeholders; nothing is filled in by the lookup.
    EXPECT_NE(Tr2(code, "Couldn't connect to Storage Vault: %s").find("%s"), std::string::npos) << code;
    // The header block is the translation of the empty text.
    EXPECT_NE(Tr2(code, "").find(std::string("Language: ") + code), std::string::npos) << code;
    // The catalogue is loaded by now, so this exercises the miss in Find rather than the early
    // return for English.
    EXPECT_EQ(Tr2(code, "no such message"), "no such message");
  }
}

TEST(Catalogue, CrashLineAndConsolePrefixes) {
  EXPECT_EQ(Tr2("hr_HR", kCrash), "Rušenje! Molimo pošaljite sljedeće izvješće svom predstavniku podrške.");
  EXPECT_EQ(Tr2("ru_RU", kCrash), "Сбой! Пожалуйста, отправьте следующий отчёт представителю службы поддержки.");
  for (const char* code : kCatalogueLanguages) {
    std::string_view c(code);
    // The crash text is translated in hr_HR and ru_RU alone; the other eight languages fall back
    // to the English wording.
    if (c != "hr_HR" && c != "ru_RU") {
      EXPECT_EQ(Tr2(code, kCrash), kCrash) << code;
    }
    EXPECT_EQ(Tr2(code, "WARNING:"), "WARNING:") << code;
    EXPECT_EQ(Tr2(code, "ERROR:"), "ERROR:") << code;
  }
}

TEST(Catalogue, SetLanguageAcceptsOnlyKnownCodes) {
  IN_FRESH_PROCESS(([] {
    GettextSetLanguage("ru_RU");
    if (CurrentLanguage() != "ru_RU" || Tr("Operation interrupted") != "Операция прервана") return false;
    // The rejected codes are tried while ru_RU is current, so a fallback to en_US would be noticed
    // as well as a wrong change.
    GettextSetLanguage("ru");
    GettextSetLanguage("en_GB");
    GettextSetLanguage("");
    if (CurrentLanguage() != "ru_RU") return false;
    GettextSetLanguage("en_US");
    // The Russian catalogue stays loaded, but index 0 bypasses it.
    return Tr("Operation interrupted") == "Operation interrupted";
  }()));
  for (const char* code : kKnownLanguages) EXPECT_TRUE(KnownLanguage(code)) << code;
  for (const char* code : {"", "en", "en_us", "EN_US", "en_US ", "xx_XX", "en_GB"}) EXPECT_FALSE(KnownLanguage(code)) << code;
}

TEST(Catalogue, ConcurrentFirstUseDecodesOnce) {
  IN_FRESH_PROCESS(([] {
    // Sized before the threads start and not resized afterwards, so each thread can write its own
    // element without a lock.
    std::vector<std::string> got(8);
    {
      // A jthread joins in its destructor, so the end of this block waits for all eight threads
      // before got is read.
      std::vector<std::jthread> ts;
      for (size_t i = 0; i < got.size(); ++i) {
        ts.emplace_back([&got, i] { got[i] = Tr2("pt_PT", "The task did not complete."); });
      }
    }
    for (const auto& g : got) {
      if (g != "A tarefa não foi concluída.") return false;
    }
    return CatalogueLoaded("pt_PT");
  }()));
}

TEST(Printers, WarningAndFatalGoToStandardErrorInEnglishPrefix) {
  IN_FRESH_PROCESS(([] {
    // With hr_HR current the prefixes go through a real catalogue and still come out in English,
    // as that catalogue gives no other wording for them.
    GettextSetLanguage("hr_HR");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Warning("disk nearly full");
    Warningf("%d files skipped", 3);
    Fatal("cannot continue");
    Fatalf("code %q", "x");
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    // The expected text fixes the order of the four calls, the single space after the prefix and
    // one line feed for each.
    return out.empty() &&
           err == "WARNING: disk nearly full\nWARNING: 3 files skipped\nERROR: cannot continue\nERROR: code \"x\"\n";
  }()));
}

TEST(EmbeddedFiles, TenGzipCataloguesWithTheirNames) {
  const auto& files = EmbeddedFiles();
  EXPECT_EQ(files.size(), 10u);
  for (const char* code : kCatalogueLanguages) {
    std::string name = std::string("locale/") + code + "/LC_MESSAGES/quarnc.mo";
    auto it = files.find(name);
    ASSERT_NE(it, files.end()) << name;
    std::string_view z = CompressedFile(name);
    ASSERT_GE(z.size(), 10u);
    // The two bytes that open every gzip stream, which shows that CompressedFile hands out the
    // data still compressed.
    EXPECT_EQ(z.substr(0, 2), "\x1f\x8b");
    auto a = it->second();
    ASSERT_TRUE(a) << a.error().Text();
    EXPECT_EQ(a->info.name, name);
    // DecodeAsset passes on the size from the table, so this ties that number to the real length
    // of the content.
    EXPECT_EQ(a->info.size, int64_t(a->bytes.size()));
    EXPECT_EQ(a->info.mode, 0666u);
    // The magic number 0x950412de in little-endian byte order.
    EXPECT_EQ(a->bytes.substr(0, 4), "\xde\x12\x04\x95");
  }
}

TEST(EmbeddedFiles, CorruptDataAndCataloguesAreErrors) {
  // Decompression fails before the size is used, so the 0 has no bearing on the result.
  auto bad = DecodeAsset("locale/xx/quarnc.mo", "not gzip at all", 0);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Text(), "Read \"locale/xx/quarnc.mo\": gzip: invalid header");

  EXPECT_FALSE(MoCatalogue::Parse("short"));
  // 28 bytes is the shortest length accepted, so the input gets past the length check and fails on
  // a magic number of 0.
  EXPECT_FALSE(MoCatalogue::Parse(std::string(28, '\0')));  // bad magic
  // A valid header whose tables point past the end.
  std::string hdr("\xde\x12\x04\x95\0\0\0\0\x05\0\0\0\x1c\0\0\0\x44\0\0\0\0\0\0\0\0\0\0\0", 28);
  // The header announces 5 entries with the id table at 28: 28 + 5 * 8 = 68 lies beyond the 28
  // bytes present, so Parse stops before it reads a table.
  EXPECT_FALSE(MoCatalogue::Parse(hdr));
}

}  // namespace
}  // namespace quarnc::sz
