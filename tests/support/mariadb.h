// A MariaDB server for the MySQL tests: mariadbd on a free loopback port with a data
// folder, socket and pid file of its own in a temporary folder, stopped by its PID.
//
// mariadb-install-db takes seconds, and CTest runs every test case in a process of
// its own; the installed system tables are therefore made once into a template folder
// (under a lock, beside the build) and copied for each server.
#pragma once

#include <memory>
#include <string>

#include "tests/support/temp_dir.h"

namespace tests::support {

class MariaDB {
 public:
  // The server of this test process, started on first use and stopped when the
  // process ends; null with the reason in whyNot when it cannot run here.
  static MariaDB* Shared(std::string& whyNot);
  // Starts a server of its own.
  static std::unique_ptr<MariaDB> Start(std::string& whyNot);
  ~MariaDB();

  int Port() const { return port_; }
  const std::string& Socket() const { return socket_; }
  const std::string& Dir() const { return dir_.Path(); }

  // A login over TCP with every right, made at the start.
  static constexpr const char* kUser = "tester";
  static constexpr const char* kPassword = "dbpass";

  // Runs SQL text as root through the socket with the mariadb client; false with the
  // client's output in err when it fails.
  bool Sql(const std::string& sql, std::string* err = nullptr) const;
  // The client's tab-separated output of a query (as root, no column names).
  std::string Query(const std::string& sql) const;

 private:
  MariaDB() = default;
  TempDir dir_{"mariadb"};
  std::string socket_;
  int port_ = 0;
  int pid_ = -1;
};

}  // namespace tests::support
