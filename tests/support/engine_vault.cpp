#include "tests/support/engine_vault.h"

#include <stdlib.h>

#include <filesystem>

namespace tests::support {

namespace fs = std::filesystem;

void EngineVaultTest::SetUp() {
  PipeDirTest::SetUp();
  char tmpl[] = "/tmp/torvik-vault-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  base = tmpl;
  vault = base + "/vault";
  fs::create_directories(vault);
  env = {{"QUARN_DEVICE_ID", "device-1"},
         {"QUARN_ENGINE1_PASSWORD", "vault key"},
         {"QUARN_PIPE_DIR", dir_},
         {"TZ", "UTC"},
         {"QUARN_ENGINE1_REPOSITORY", R"({"DestinationType":1002,"LocalcopyPath":")" + vault + R"("})"}};
  TorvikRun r = Engine({"init"});
  ASSERT_EQ(r.code, 0) << r.err;
}

void EngineVaultTest::TearDown() {
  std::error_code ec;
  fs::remove_all(base, ec);
  PipeDirTest::TearDown();
}

TorvikRun EngineVaultTest::Engine(std::vector<std::string> args, const std::string& input) {
  return RunEngine(std::move(args), env, input);
}

engine1_cmd::config::GlobalOptions EngineVaultTest::Options() {
  engine1_cmd::config::EngineEnvironment e;
  e.Repository = env["QUARN_ENGINE1_REPOSITORY"];
  e.Password = env["QUARN_ENGINE1_PASSWORD"];
  return engine1_cmd::config::FromEnvironment(e);
}

std::set<std::string> FileNames(const std::string& dir) {
  std::set<std::string> out;
  std::error_code ec;
  if (!fs::exists(dir, ec)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) out.insert(e.path().filename());
  }
  return out;
}

}  // namespace tests::support
