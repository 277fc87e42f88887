# The binary's name and version where tools look without running it: a plain string for
# `strings`, and the package metadata note (`.note.package`) that crash reporters and
# `readelf --notes` read. Both carry the version of debian/changelog (LS_VERSION).

set(LS_PACKAGE_TYPE "file" CACHE STRING
    "How the binary is shipped, named in its package note: deb in `make package`, file for \
the single binary of any other build")

# Debian's name of the architecture the binary is built for, not of the machine building
# it: DEB_HOST_ARCH where a Debian build sets it, else what dpkg-architecture calls the
# compiler's target, else the target processor's name.
if(NOT "$ENV{DEB_HOST_ARCH}" STREQUAL "")
  set(LS_ARCHITECTURE "$ENV{DEB_HOST_ARCH}")
else()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine OUTPUT_VARIABLE target_type
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND dpkg-architecture -t "${target_type}" -q DEB_HOST_ARCH
                  OUTPUT_VARIABLE LS_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE dpkg_result ERROR_QUIET)
  if(NOT dpkg_result EQUAL 0 OR LS_ARCHITECTURE STREQUAL "")
    set(LS_ARCHITECTURE "${CMAKE_SYSTEM_PROCESSOR}")
  endif()
endif()

# A Debian package is built for the distribution it is built on: the note names it by the
# keys ID and VERSION_ID of os-release (Debian's testing has no VERSION_ID, and the key is
# then left out). A single static binary is for any Linux and names none.
set(LS_PACKAGE_OS "")
set(LS_PACKAGE_OS_VERSION "")
if(LS_PACKAGE_TYPE STREQUAL "deb")
  foreach(os_release /etc/os-release /usr/lib/os-release)
    if(EXISTS ${os_release})
      file(STRINGS ${os_release} os_lines REGEX "^(ID|VERSION_ID)=")
      foreach(line IN LISTS os_lines)
        if(line MATCHES "^(ID|VERSION_ID)=\"?([^\"]*)\"?$")
          if(CMAKE_MATCH_1 STREQUAL "ID")
            set(LS_PACKAGE_OS "${CMAKE_MATCH_2}")
          else()
            set(LS_PACKAGE_OS_VERSION "${CMAKE_MATCH_2}")
          endif()
        endif()
      endforeach()
      break()
    endif()
  endforeach()
endif()
set(ls_os_keys "")
if(LS_PACKAGE_OS)
  string(APPEND ls_os_keys ",\"os\":\"${LS_PACKAGE_OS}\"")
endif()
if(LS_PACKAGE_OS_VERSION)
  string(APPEND ls_os_keys ",\"osVersion\":\"${LS_PACKAGE_OS_VERSION}\"")
endif()

# ls_add_package_metadata(<target>): compiles the string and the note into the executable
# <target> itself; from a static library they would be left out, as no code refers to them.
function(ls_add_package_metadata target)
  set(json "{\"type\":\"${LS_PACKAGE_TYPE}\",\"name\":\"${PROJECT_NAME}\",\
\"version\":\"${LS_VERSION}\",\"architecture\":\"${LS_ARCHITECTURE}\"${ls_os_keys}}")
  # The JSON goes into an assembler string, where a quote is written \".
  string(REPLACE "\"" "\\\"" LS_PACKAGE_NOTE_JSON "${json}")
  set(source ${CMAKE_CURRENT_BINARY_DIR}/package_metadata.cpp)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/package_metadata.cpp.in ${source} @ONLY)
  target_sources(${target} PRIVATE ${source})
endfunction()
