# Every outside library, gathered into one interface target that the folder libraries
# link. Add a library here (and its package to scripts/packages.txt).
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
find_package(fmt REQUIRED)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
pkg_check_modules(LMDB REQUIRED IMPORTED_TARGET lmdb)
pkg_check_modules(LIBSSH REQUIRED IMPORTED_TARGET libssh)
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(MARIADB REQUIRED IMPORTED_TARGET libmariadb)
# The programs' heap (torvik/heap); sanitizer run-times bring allocators of their own.
if(NOT QUARN_SANITIZE AND NOT QUARN_TSAN AND NOT QUARN_FUZZ)
  pkg_check_modules(JEMALLOC REQUIRED IMPORTED_TARGET jemalloc)
endif()
find_library(CCTZ_LIB cctz REQUIRED)
find_path(CCTZ_INCLUDE cctz/time_zone.h REQUIRED)

add_library(quarn_deps INTERFACE)
target_include_directories(quarn_deps INTERFACE ${CCTZ_INCLUDE})
target_link_libraries(quarn_deps INTERFACE
  OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB CURL::libcurl
  ICU::uc ICU::i18n ICU::data fmt::fmt
  PkgConfig::ZSTD PkgConfig::RE2 PkgConfig::LMDB PkgConfig::LIBSSH PkgConfig::LIBARCHIVE
  PkgConfig::LIBZIP PkgConfig::PUGIXML PkgConfig::MARIADB ${CCTZ_LIB}
  Threads::Threads
  # libbacktrace of GCC (libgcc-12-dev): function names and source lines of crash reports.
  backtrace)
