// Finding MongoDB's programs on this computer: the installation folder's own copy,
// then the "bin" folder of the newest installed server, then PATH.
#pragma once

#include <string>
#include <vector>

#include "lib/errors/errors.h"

namespace quarnc::process::mongodbprocess {

// The newest server folder under root: of the sub-folders whose names contain a point
// and read as a number, the greatest, named with one digit after the point (folders
// 3.6 and 4.2 give root + "/4.2"). "file does not exist" without one.
lib::Result<std::string> getMongoParentPath(const std::string& root);

// The first candidate in the working directory (its bare name), else the candidate in
// the newest server's "bin" folder, else along PATH.
lib::Result<std::string> getMongoDBBinaryPath(const std::vector<std::string>& candidates, const std::string& root);

// mongodump and the MongoDB shell.
lib::Result<std::string> GetMongodbdumpBinary();
lib::Result<std::string> GetMongodbBinary();

}  // namespace quarnc::process::mongodbprocess
