// Finding MySQL's or MariaDB's dump program on this computer: the installation
// folder's own copy, then the newest installed server, then the copy shipped beside
// the program, then PATH (where a Linux system keeps it).
#pragma once

#include <string>
#include <vector>

#include "lib/errors/errors.h"

namespace quarnc::process::mysqlprocess {

// One candidate installation folder.
struct match {
  std::string dirName;  // the folder's full path
  double version = 0;   // read from the folder's name
};

// The server folders under root whose names read as a version ("MySQL Server 8.0",
// "MariaDB 10.4", a bare "8.0"), in no particular order.
std::vector<match> serverFolders(const std::string& root);

// The path of mysqldump, or "file does not exist".
lib::Result<std::string> GetMysqldumpBinary();

}  // namespace quarnc::process::mysqlprocess
