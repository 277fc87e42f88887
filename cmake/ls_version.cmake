# The version and the date of the build come from the first entry of debian/changelog,
# the one place where either is written:
#   LS_VERSION             the whole version, e.g. 0.1.0~dev (the package's version)
#   LS_VERSION_NUMBER      its leading numbers, e.g. 0.1.0 (CMake's project version)
#   LS_SOURCE_DATE_EPOCH   the entry's date in seconds, unless SOURCE_DATE_EPOCH is set
# Read before project(), with nothing but CMake itself: no git, no dpkg.
set(ls_changelog "${CMAKE_CURRENT_LIST_DIR}/../debian/changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ls_changelog}")
file(STRINGS "${ls_changelog}" ls_heading LIMIT_COUNT 1 REGEX "^[a-z0-9]")
file(STRINGS "${ls_changelog}" ls_trailer LIMIT_COUNT 1 REGEX "^ -- ")
if(NOT ls_heading MATCHES "^[^ ]+ \\(([^)]+)\\) ([^;]+);")
  message(FATAL_ERROR "debian/changelog: no version in the first line: ${ls_heading}")
endif()
set(LS_VERSION "${CMAKE_MATCH_1}")
set(ls_distribution "${CMAKE_MATCH_2}")
if(NOT LS_VERSION MATCHES "^([0-9]+(\\.[0-9]+)*)")
  message(FATAL_ERROR "debian/changelog: version ${LS_VERSION} does not start with a number")
endif()
set(LS_VERSION_NUMBER "${CMAKE_MATCH_1}")
# A build of an entry not yet released must not take the place of the release: its version
# sorts below it, as 0.1.0~dev sorts below 0.1.0.
if(ls_distribution STREQUAL "UNRELEASED" AND NOT LS_VERSION MATCHES "~")
  message(FATAL_ERROR "debian/changelog: the UNRELEASED entry ${LS_VERSION} would sort as "
                      "its release; give it a snapshot version (${LS_VERSION}~dev)")
endif()

# "Thu, 17 Dec 2026 22:30:00 +0000" (RFC 2822) in seconds since 1970.
function(ls_rfc2822_to_epoch text out_var)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  if(NOT text MATCHES
     "([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "debian/changelog: not a date: ${text}")
  endif()
  list(FIND months "${CMAKE_MATCH_2}" month)
  if(month LESS 0)
    message(FATAL_ERROR "debian/changelog: no month ${CMAKE_MATCH_2}")
  endif()
  set(sign "${CMAKE_MATCH_7}")
  set(year "${CMAKE_MATCH_3}")
  foreach(i 1 4 5 6 8 9)
    set(part${i} "${CMAKE_MATCH_${i}}")
  endforeach()
  # Leading zeros would be read as octal.
  foreach(i 1 4 5 6 8 9)
    string(REGEX REPLACE "^0([0-9])" "\\1" part${i} "${part${i}}")
  endforeach()
  # Days since 1970-01-01 of a proleptic Gregorian date, years counted from March.
  math(EXPR month "${month} + 1")
  set(y "${year}")
  if(month LESS_EQUAL 2)
    math(EXPR y "${year} - 1")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR year_of_era "${y} - ${era} * 400")
  math(EXPR shifted_month "(${month} + 9) % 12")
  math(EXPR day_of_year "(153 * ${shifted_month} + 2) / 5 + ${part1} - 1")
  math(EXPR day_of_era
       "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  math(EXPR offset "${part8} * 3600 + ${part9} * 60")
  if(sign STREQUAL "+")
    set(offset "-${offset}")
  endif()
  math(EXPR seconds "${days} * 86400 + ${part4} * 3600 + ${part5} * 60 + ${part6} + (${offset})")
  set(${out_var} "${seconds}" PARENT_SCOPE)
endfunction()

# Dates written into files (the manual page) are the entry's, so that two builds of one
# source give the same bytes; an explicit SOURCE_DATE_EPOCH, as dpkg-buildpackage sets from
# the same entry, wins.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(LS_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  if(NOT ls_trailer MATCHES ">  (.+)$")
    message(FATAL_ERROR "debian/changelog: no date in the first entry's last line")
  endif()
  ls_rfc2822_to_epoch("${CMAKE_MATCH_1}" LS_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} "${LS_SOURCE_DATE_EPOCH}")
endif()
