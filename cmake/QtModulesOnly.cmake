# Fails unless every Qt module in LIST (one library a line, as CMake links them) is Qt
# Core or Qt Network: the rule of the GUI's core library.
#   cmake -DLIST=<file> -P QtModulesOnly.cmake
file(STRINGS ${LIST} libs)
set(bad "")
foreach(l IN LISTS libs)
  if(l MATCHES "Qt5::" AND NOT l MATCHES "^Qt5::(Core|Network)$")
    list(APPEND bad ${l})
  endif()
endforeach()
string(REPLACE ";" " " all "${libs}")
message("links: ${all}")
if(bad)
  message(FATAL_ERROR "links more of Qt than Core and Network: ${bad}")
endif()
