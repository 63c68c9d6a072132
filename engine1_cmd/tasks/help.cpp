/*
 * Builds the help text for the engine's verbs from one static table and decides, from the raw
 * argument list, whether help was asked for at all. HelpRequested looks at the word in the verb's
 * place and the one after it, finds the entry through HelpOf, and returns text made by VerbText
 * for one verb or VerbsText for the whole list. An empty optional tells the caller that no help
 * applies. Nothing is printed here, and the table is the only shared state, unchanged once built.
 */
#include "engine1_cmd/tasks/help.h"

#include <cctype>

#include "lib/fmt/sprintf.h"

namespace engine1_cmd::tasks {

namespace {

// Closes both the verb list and each verb's own text. The adjacent literals join into one string,
// so each piece needs its own newline.
constexpr char kEnvironment[] =
    "The Storage Vault comes from the environment: QUARN_ENGINE1_REPOSITORY (its storage\n"
    "location as JSON), QUARN_ENGINE1_PASSWORD (its encryption key) and QUARN_DEVICE_ID\n"
    "(this device's ID); \"torvik cmd -Action=diagnostic-params\" prints them for a vault\n"
    "of the account. Described in docs/engine.md, \"Engine verbs\".\n";

}  // namespace

// Built on the first call and kept until the program ends, so the pointers HelpOf returns into it
// stay valid. A field with nothing to say must be "" and not null, because VerbText reads the
// first character of arguments and of each flag's value without a null check.
const std::vector<VerbHelp>& HelpTable() {
  static const std::vector<VerbHelp> table = {
      {"ls", "SNAPSHOT", "lists every file and folder of a snapshot as JSON", {}},
      {"cat", "masterkey|config|TYPE ID", "prints a vault object as indented JSON (diagnostic)", {}},
      {"key", "list|add|rm ID|passwd", "lists or changes the vault's key files (a new key on standard input)", {}},
      {"find",
       "",
       "searches snapshots for a name and prints the hits as JSON",
       {{"snapshotId", "ID", "a snapshot to search (repeatable; every snapshot when none)"},
        {"filename", "NAME", "the name to look for"},
        {"byregex", "", "the name is a regular expression"},
        {"caseignore", "", "ignore upper and lower case"},
        {"exactmatch", "", "the whole name must match"}}},
      {"init", "", "makes a new, empty Storage Vault at the location", {}},
      {"list",
       "TYPE",
       "lists the IDs of one kind of vault object (diagnostic)",
       {{"stat", "", "with each object's size"}, {"no-lock", "", "without the shared lock"}}},
      {"backup",
       "PATH...",
       "backs the paths up (each a full path, base64-encoded) into a new snapshot",
       {{"parent", "ID", "the snapshot whose unchanged files are reused"},
        {"c", "ID", "the Protected Item the snapshot belongs to"},
        {"exclude", "PATTERN", "leaves out what matches the pattern (repeatable)"},
        {"regexclude", "REGEXP", "leaves out what matches the regular expression (repeatable)"},
        {"rewrite-roots", "JSON", "stores paths under other roots"},
        {"f", "", "reads every file, even unchanged ones"},
        {"no-efs-warning", "", "no warning for encrypted files"},
        {"save-stdin-multi", "", "stores the output of the programs named on standard input"},
        {"save-nt-devices", "", "stores the disks named on standard input as images"},
        {"forensic-mode", "", "with --save-nt-devices: free blocks stored as they are"}}},
      {"remove",
       "",
       "removes paths from a snapshot and saves the rest as a new snapshot",
       {{"snapshotid", "ID", "the snapshot"}, {"filename", "PATH", "a path to remove (repeatable)"}}},
      {"unlock",
       "",
       "removes stale and expired locks of the vault",
       {{"remove-all", "", "removes every lock, even a live one"},
        {"remove-only-expired", "", "removes expired locks only"}}},
      {"cleanup", "", "removes the snapshots named on standard input and the data no snapshot needs", {}},
      {"restore",
       "SNAPSHOT",
       "restores a snapshot, or the paths chosen with --include",
       {{"RestoreDestPath", "PATH", "the folder to restore into (a full path), or the program to feed"},
        {"RestoreType", "N", "0 into a folder, 1 nowhere (read only), 2 a program per file, 3 a tar stream"},
        {"RestoreOverwriteExistingFiles", "", "replaces files that exist"},
        {"include", "PATH", "a tree path to restore (repeatable; everything when none)"},
        {"file-count", "N", "files expected, for the progress line"},
        {"byte-count", "N", "bytes expected, for the progress line"},
        {"dir-count", "N", "folders expected, for the progress line"},
        {"no-lock", "", "without the shared lock"}}},
      {"dedupsize", "", "measures what the vault's snapshots hold and print it as JSON", {}},
      {"lockaudit", "", "prints the vault's locks as JSON", {}},
      {"snapshots", "", "lists the vault's snapshots as JSON", {{"nolock", "", "without the shared lock"}}},
      {"deepverify", "", "reads every pack of the vault and checks every blob", {}},
      {"infoserver", "", "answers browsing requests read from standard input", {}},
      {"rebuild-index", "", "writes the vault's index anew from its packs", {}},
      {"browse-oneshot", "SNAPSHOT [TREE]", "prints one folder of a snapshot as JSON", {}},
  };
  return table;
}

// Compares the whole word, case included: "LS" or "snap" finds nothing and gives nullptr, which
// callers must check for.
const VerbHelp* HelpOf(std::string_view verb) {
  for (const VerbHelp& v : HelpTable()) {
    if (verb == v.verb) return &v;
  }
  return nullptr;
}

std::string VerbsText() {
  std::string out = "Usage: torvik engine VERB [FLAGS...] [ARGUMENTS...]\n\nVerbs:\n";
  // The column holds 15 characters; the longest verb, "browse-oneshot", has 14. A longer name than
  // 15 would not be cut but would push its summary out of line.
  for (const VerbHelp& v : HelpTable()) out += lib::fmt::Sprintf("  %-15s %s\n", v.verb, v.summary);
  out += "\n\"torvik engine VERB --help\" shows a verb's flags.\n";
  return out + kEnvironment;
}

// Puts the parts together from one table entry. For "ls", which has no flags, the first line is
// "Usage: torvik engine ls SNAPSHOT" and the summary becomes "Lists every file and folder of a
// snapshot as JSON."
std::string VerbText(const VerbHelp& v) {
  std::string synopsis = std::string("torvik engine ") + v.verb;
  if (!v.flags.empty()) synopsis += " [FLAGS...]";
  if (*v.arguments) synopsis += std::string(" ") + v.arguments;
  std::string summary = v.summary;
  // The table keeps summaries in lower case and without a full stop for the verb list; here they
  // become a sentence. The cast to unsigned char matters because toupper is undefined for negative
  // char values.
  summary[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(summary[0])));
  std::string out = "Usage: " + synopsis + "\n\n" + summary + ".\n";
  if (v.flags.empty()) {
    out += "\nThis verb takes no flags.\n";
  } else {
    out += "\nFlags (one or two dashes; a value after \"=\" or as the next argument):\n";
    for (const FlagHelp& f : v.flags) {
      std::string name = std::string("-") + f.name;
      // An empty placeholder marks a boolean flag, which is shown by its name alone: "-byregex",
      // but "-filename NAME".
      if (*f.value) name += std::string(" ") + f.value;
      // The longest entry today, "-RestoreOverwriteExistingFiles", takes 30 of the 34 columns.
      out += lib::fmt::Sprintf("  %-34s %s\n", name, f.text);
    }
  }
  return out + "\n" + kEnvironment;
}

bool IsHelpFlag(std::string_view arg) { return arg == "-h" || arg == "-help" || arg == "--help"; }

std::optional<std::string> HelpRequested(const std::vector<std::string>& args) {
  // args[0] is the program name, so fewer than two entries means that no verb was given, and that
  // is not treated as a request for help.
  if (args.size() < 2) return std::nullopt;
  const std::string& word = args[1];
  if (word == "help" || IsHelpFlag(word)) {
    if (args.size() >= 3) {
      // An unknown verb after "help" falls through to the whole list, so "help nosuch" still
      // prints something useful.
      if (const VerbHelp* v = HelpOf(args[2])) return VerbText(*v);
    }
    return VerbsText();
  }
  // Only in the first place after the verb: further on, "-h" may be a flag's value.
  if (args.size() >= 3 && IsHelpFlag(args[2])) {
    // An unknown verb followed by a help flag gives no text here: "nosuch --help" returns nullopt
    // and is left to the caller, unlike "help nosuch".
    if (const VerbHelp* v = HelpOf(word)) return VerbText(*v);
  }
  return std::nullopt;
}

}  // namespace engine1_cmd::tasks
