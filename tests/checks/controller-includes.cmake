# Fails when a file under SOURCES other than the controller's own files and
# main.cpp includes AppDelegate.h: the widget and the dialogs know the
# controller only through their delegate headers, so the includes stay free
# of circles.
#   cmake -DSOURCES=<folder> -P controller-includes.cmake
if(NOT SOURCES)
  message(FATAL_ERROR "SOURCES is not set")
endif()
file(GLOB_RECURSE files RELATIVE "${SOURCES}" "${SOURCES}/*.h" "${SOURCES}/*.hpp" "${SOURCES}/*.cpp" "${SOURCES}/*.mm")
set(offenders "")
foreach(file IN LISTS files)
  get_filename_component(name "${file}" NAME)
  if(name MATCHES "^AppDelegate(\\+[^/]*)?\\.(h|cpp|mm)$" OR name STREQUAL "main.cpp")
    continue()
  endif()
  file(STRINGS "${SOURCES}/${file}" lines REGEX "^[ \t]*#[ \t]*(include|import)[ \t]*[\"<]([^\">]*/)?AppDelegate\\.h[\">]")
  if(lines)
    list(APPEND offenders "${file}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " listed)
  message(FATAL_ERROR "AppDelegate.h is included outside the controller's own files and main.cpp:\n  ${listed}\n"
                      "Give the file a delegate interface for the calls it needs instead.")
endif()
list(LENGTH files count)
message(STATUS "AppDelegate.h: only the controller's own files and main.cpp include it (${count} files read)")
