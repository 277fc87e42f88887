# cmake -DINPUT=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE=name -DMAINTAINER="Name <mail>"
#       -DEPOCH=seconds -P debian_changelog.cmake
# Writes CHANGELOG.md in the format of a Debian changelog, which is what Debian tools read
# from changelog.gz in a package. Each "## <version> (<date>)" heading starts an entry,
# "### <title>" becomes "[ title ]", "- " items become "* " items with their continuation
# lines. An entry dated "unreleased" takes the date EPOCH (the last commit).
file(READ "${INPUT}" text)
# One list element per line; semicolons in the text stay part of their line.
string(REPLACE ";" "\\;" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(out "")
set(entry_open FALSE)
macro(close_entry)
  if(entry_open)
    execute_process(COMMAND date -u -R -d "${entry_date}" OUTPUT_VARIABLE stamp
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(APPEND out "\n -- ${MAINTAINER}  ${stamp}\n")
  endif()
endmacro()

foreach(line IN LISTS lines)
  if(line MATCHES "^## ([^ ]+) \\((.*)\\)$")
    close_entry()
    if(entry_open)
      string(APPEND out "\n")
    endif()
    set(entry_open TRUE)
    set(entry_date "${CMAKE_MATCH_2}")
    if(entry_date STREQUAL "unreleased")
      set(entry_date "@${EPOCH}")
    endif()
    string(APPEND out "${PACKAGE} (${CMAKE_MATCH_1}) unstable; urgency=medium\n")
  elseif(NOT entry_open)
    # The file's own title and introduction.
  elseif(line MATCHES "^### (.*)$")
    string(APPEND out "\n  [ ${CMAKE_MATCH_1} ]\n")
  elseif(line MATCHES "^- (.*)$")
    string(APPEND out "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  (.+)$")
    string(APPEND out "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
close_entry()
file(WRITE "${OUTPUT}" "${out}")
