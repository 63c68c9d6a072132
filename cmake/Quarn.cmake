# quarn_folder(NAME DEPS ...): the library quarn_NAME from every .cpp under NAME/
# (tests excluded), and the test binary NAME_test from every *_test.cpp under NAME/.
function(quarn_folder name)
  cmake_parse_arguments(Q "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE all_src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
  set(src "")
  set(tests "")
  foreach(f ${all_src})
    if(f MATCHES "_test\\.cpp$")
      list(APPEND tests ${f})
    elseif(f MATCHES "/testdata/")
    else()
      list(APPEND src ${f})
    endif()
  endforeach()
  if(src)
    add_library(quarn_${name} STATIC ${src})
  else()
    add_library(quarn_${name} STATIC ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  target_link_libraries(quarn_${name} PUBLIC ${Q_DEPS} quarn_deps)
  if(TARGET quarn_generated_${name})
    add_dependencies(quarn_${name} quarn_generated_${name})
  endif()
  set_property(GLOBAL APPEND PROPERTY QUARN_TEST_FOLDERS ${name})
  set_property(GLOBAL PROPERTY QUARN_TESTS_${name} "${tests}")
endfunction()

# Every test has a time limit, so that one that hangs fails the run instead of holding
# it: a default for all, and a longer one for the integration suites that start real
# servers and back up, restore or clean whole vaults.
set(QUARN_TEST_TIMEOUT 300 CACHE STRING "Seconds a test may run")
set(QUARN_SLOW_TEST_TIMEOUT 900 CACHE STRING "Seconds a test of the slow suites may run")
string(CONCAT QUARN_SLOW_TESTS
  "AzureBlob.*:B2.*:BackupVault.*:CleanupVault.*:DiskImage.*:ElevatedBackup.*:FaultTable.*:FileBackup.*"
  ":*FtpStoragePureFtpd.*:MultiStream.*:MySQLItem.*:MySQLRunBackup.*:PacksVault.*:RetentionAfterBackup.*"
  ":RunBackup.*:S3StorageS3rver.*:SftpStorage.*:SwiftStorageEngine.*:SwiftStorageReal.*:TorvikRetention.*"
  ":TorvikWindisk.*")

# quarn_test_reaper(TARGET): the test program kills the programs its tests started that
# are still running when it ends (tests/reaper).
function(quarn_test_reaper target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/reaper/reaper.cpp)
endfunction()

# quarn_discover_tests(TARGET): the target's tests for CTest, each with its time limit.
function(quarn_discover_tests target)
  quarn_test_reaper(${target})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    TEST_FILTER "-${QUARN_SLOW_TESTS}"
    PROPERTIES ENVIRONMENT "QUARN_TEST_BIN_DIR=${CMAKE_BINARY_DIR}" TIMEOUT ${QUARN_TEST_TIMEOUT})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    TEST_FILTER "${QUARN_SLOW_TESTS}"
    PROPERTIES ENVIRONMENT "QUARN_TEST_BIN_DIR=${CMAKE_BINARY_DIR}" TIMEOUT ${QUARN_SLOW_TEST_TIMEOUT})
endfunction()

# Called after the folders: the shared fixtures under tests/support, then one test
# binary per folder that has tests.
function(quarn_test_support)
  file(GLOB_RECURSE sup CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  if(sup)
    add_library(quarn_testsupport STATIC ${sup})
  else()
    add_library(quarn_testsupport STATIC ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  target_link_libraries(quarn_testsupport PUBLIC quarn_quarnc quarn_engine1_cmd quarn_engine1
    quarn_libquarn quarn_quarnd quarn_lib GTest::gtest GTest::gmock)
  get_property(folders GLOBAL PROPERTY QUARN_TEST_FOLDERS)
  foreach(name ${folders})
    get_property(tests GLOBAL PROPERTY QUARN_TESTS_${name})
    if(tests)
      add_executable(${name}_test ${tests})
      target_link_libraries(${name}_test PRIVATE quarn_testsupport quarn_${name} GTest::gmock_main)
      quarn_discover_tests(${name}_test)
    endif()
  endforeach()
endfunction()
