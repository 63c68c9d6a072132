// The searches for database programs over a drive-map tree.
#include "quarnc/process/programsearch/programsearch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "quarnc/process/mongodbprocess/mongodbprocess.h"
#include "quarnc/process/mysqlprocess/mysqlprocess.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace quarnc::process::programsearch {
namespace {

namespace fs = std::filesystem;

// Each test works in its own drive-map tree and working folder, with a PATH whose folder does not
// exist until the test makes it, so database programs installed on the machine stay out of the
// results. Member order matters: the paths are built from tmp_, and the two environment settings
// take the addresses of strings declared before them.
class ProgramSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(drives_ + "/C");
    fs::create_directories(work_);
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    oldDir_ = cwd;
    ASSERT_EQ(chdir(work_.c_str()), 0);
  }
  // Runs before the members are destroyed, so the process has left work_ by the time tmp_ goes.
  void TearDown() override { EXPECT_EQ(chdir(oldDir_.c_str()), 0); }
  // A program file at the Windows path's place in the tree; its Linux path.
  std::string Put(const std::string& rel) {
    std::string f = drives_ + "/C/" + rel;
    fs::create_directories(fs::path(f).parent_path());
    // The file gets no execute permission; being there is enough for the searches through the
    // server folders.
    std::ofstream(f) << "#!/bin/sh\n";
    return f;
  }
  tests::support::TempDir tmp_{"progsearch"};
  std::string drives_ = tmp_ / "drives";
  std::string work_ = tmp_ / "install";
  std::string path_ = tmp_ / "nowhere";
  tests::support::ScopedEnv drivesEnv_{"QUARN_DRIVES_DIR", &drives_};
  tests::support::ScopedEnv pathEnv_{"PATH", &path_};
  std::string oldDir_;
};

TEST_F(ProgramSearch, MysqldumpNewestServerFirst) {
  EXPECT_EQ(mysqlprocess::GetMysqldumpBinary().error().Text(), "file does not exist");
  Put("Program Files/MySQL/MySQL Server 5.7/bin/mysqldump");
  std::string v8 = Put("Program Files/MySQL/MySQL Server 8.0/bin/mysqldump");
  EXPECT_EQ(mysqlprocess::GetMysqldumpBinary().value_or(""), v8);
  // 10.4 is the greater number; a folder without the program is passed over.
  Put("Program Files/MariaDB 10.11/bin/mysqldump");
  std::string maria = Put("Program Files/MariaDB 10.4/bin/mysqldump");
  // The highest number of all, but it holds no program, so the search moves on to 10.4.
  fs::create_directories(drives_ + "/C/Program Files/MariaDB 11.0");
  Put("Program Files/Not A Version/bin/mysqldump");
  EXPECT_EQ(mysqlprocess::GetMysqldumpBinary().value_or(""), maria);
  std::ofstream(work_ + "/mysqldump") << "";
  // A copy in the working folder wins over every installed server and is returned as a bare
  // relative name.
  EXPECT_EQ(mysqlprocess::GetMysqldumpBinary().value_or(""), "mysqldump");
}

TEST_F(ProgramSearch, MysqldumpShippedCopyThenPath) {
  fs::create_directories(path_);
  std::ofstream(path_ + "/mysqldump") << "";
  // ofstream creates files without execute permission; only the copy on PATH is given it.
  fs::permissions(path_ + "/mysqldump", fs::perms::owner_all);
  EXPECT_EQ(mysqlprocess::GetMysqldumpBinary().value_or(""), path_ + "/mysqldump");
  fs::create_directories(work_ + "/vendor/mysql");
  std::ofstream(work_ + "/vendor/mysql/mysqldump") << "";
  // The shipped copy goes ahead of the one on PATH, which is still in place.
  EXPECT_EQ(mysqlprocess::GetMysqldumpBinary().value_or(""), "vendor/mysql/mysqldump");
}

TEST_F(ProgramSearch, FolderNamesAsVersions) {
  for (const char* d : {"MySQL Server 8.0", "MariaDB 10.4", "5.5", "MySQL Server", "MariaDB x", "Other 1.0"}) {
    fs::create_directories(drives_ + "/C/PF/" + d);
  }
  std::map<std::string, double> got;
  for (const auto& m : mysqlprocess::serverFolders(drives_ + "/C/PF")) got[fs::path(m.dirName).filename()] = m.version;
  // Three names are dropped: "MySQL Server" has no number, "MariaDB x" has a word in its place,
  // and "Other 1.0" has an unknown prefix. The count comes first because looking up a missing name
  // below would add it with version 0.
  EXPECT_EQ(got.size(), 3u);
  EXPECT_FLOAT_EQ(got["MySQL Server 8.0"], 8.0f);
  EXPECT_FLOAT_EQ(got["MariaDB 10.4"], 10.4f);
  EXPECT_FLOAT_EQ(got["5.5"], 5.5f);
}

TEST_F(ProgramSearch, MongoNewestServerFolder) {
  EXPECT_EQ(mongodbprocess::GetMongodbdumpBinary().error().Text(), "file does not exist");
  Put("Program Files/MongoDB/Server/3.6/bin/mongodump");
  std::string dump = Put("Program Files/MongoDB/Server/4.2/bin/mongodump");
  std::string shell = Put("Program Files/MongoDB/Server/4.2/bin/mongo");
  // Ranks above 4.2 as a number but is empty, so both programs and the parent folder below still
  // come from 4.2.
  fs::create_directories(drives_ + "/C/Program Files/MongoDB/Server/10");
  EXPECT_EQ(mongodbprocess::GetMongodbdumpBinary().value_or(""), dump);
  EXPECT_EQ(mongodbprocess::GetMongodbBinary().value_or(""), shell);
  std::ofstream(work_ + "/mongo") << "";
  EXPECT_EQ(mongodbprocess::GetMongodbBinary().value_or(""), "mongo");
  EXPECT_EQ(mongodbprocess::getMongoParentPath(drives_ + "/C/Program Files/MongoDB/Server").value_or(""),
            drives_ + "/C/Program Files/MongoDB/Server/4.2");
}

TEST(VersionNumber, PlainDecimalsOnly) {
  // The literals need their f: 10.4 as a double differs from the nearest float and would not
  // compare equal.
  EXPECT_EQ(VersionNumber("10.4"), 10.4f);
  EXPECT_EQ(VersionNumber("8"), 8.0f);
  // The last two kinds get past the character check: "1e99" then overflows a float, and "8.0.1"
  // leaves text unread.
  for (const char* bad : {"", " 8.0", "8.0 ", "x", "0x10", "inf", "nan", "1e99", "8.0.1"}) {
    EXPECT_FALSE(VersionNumber(bad)) << bad;
  }
}

}  // namespace
}  // namespace quarnc::process::programsearch
