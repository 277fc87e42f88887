# What `cmake --install` puts beside the binary, and the Debian package that `cpack -G DEB`
# makes of it (see `make package`).
include(GNUInstallDirs)

# A placeholder, not a real address (.invalid never resolves): whoever publishes the package
# names themselves, e.g. make package CMAKE_FLAGS='-DLS_MAINTAINER="Name <address>"'.
set(LS_MAINTAINER "license-summary maintainers <maintainers@example.invalid>" CACHE STRING
    "Maintainer of the Debian package, also named as the contact in its copyright file \
(the default is a placeholder)")

# Dates that end up in files (the man page, the package's time stamps) come from the last
# commit, so that two builds of one commit are byte-identical. An explicit
# SOURCE_DATE_EPOCH wins; without git or outside a checkout the current time is used.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(LS_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git -C "${CMAKE_CURRENT_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE LS_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_result ERROR_QUIET)
  if(NOT git_result EQUAL 0 OR LS_SOURCE_DATE_EPOCH STREQUAL "")
    string(TIMESTAMP LS_SOURCE_DATE_EPOCH "%s" UTC)
  endif()
endif()
set(ENV{SOURCE_DATE_EPOCH} "${LS_SOURCE_DATE_EPOCH}")
string(TIMESTAMP LS_RELEASE_DATE "%Y-%m-%d" UTC)

# Debian policy wants the man page and the changelog compressed with `gzip -9n` (no name
# and no time stamp in the header, so the output depends on the content alone).
find_program(LS_GZIP gzip REQUIRED)
function(ls_gzip_file source)
  add_custom_command(OUTPUT ${source}.gz
    COMMAND ${LS_GZIP} -9nkf ${source}
    DEPENDS ${source} VERBATIM)
endfunction()

set(ls_dist_dir ${CMAKE_BINARY_DIR}/dist)
configure_file(doc/license-summary.1.in ${ls_dist_dir}/license-summary.1 @ONLY)
# CHANGELOG.md, written out in the format Debian's tools expect of changelog.gz.
add_custom_command(OUTPUT ${ls_dist_dir}/changelog
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md
          -DOUTPUT=${ls_dist_dir}/changelog -DPACKAGE=${PROJECT_NAME}
          -DMAINTAINER=${LS_MAINTAINER} -DEPOCH=${LS_SOURCE_DATE_EPOCH}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian_changelog.cmake
  DEPENDS CHANGELOG.md cmake/debian_changelog.cmake VERBATIM)
configure_file(dist/copyright.in ${ls_dist_dir}/copyright @ONLY)
ls_gzip_file(${ls_dist_dir}/license-summary.1)
ls_gzip_file(${ls_dist_dir}/changelog)
add_custom_target(ls_docs ALL
  DEPENDS ${ls_dist_dir}/license-summary.1.gz ${ls_dist_dir}/changelog.gz)

# A stripped install also drops the compilers' version notes, as Debian's own strip step
# does (the binary is installed by src/main, before this runs).
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/license-summary\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(FILES ${ls_dist_dir}/license-summary.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES completion/license-summary.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME license-summary)
install(FILES ${ls_dist_dir}/copyright ${ls_dist_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Only the Debian package carries the lintian override: the component is left out of a
# plain `cmake --install` and named by the package's install list below.
install(FILES dist/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME license-summary COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/"
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_CONTACT "${LS_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LS_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "print the summary of a license package")
# Lines as they appear in the control file (under 80 columns); cpack indents them.
set(CPACK_PACKAGE_DESCRIPTION
    "license-summary opens a license package, a ZIP archive holding one license
record (license.toml), and prints the record's fields one per line under
English or Russian labels chosen from the locale: the license, hardware and
system identifiers, the licensee, the product, the support and validity dates
and the license metrics. It is meant for administrators and installer
scripts: the summary goes to standard output, and every failure is reported
on standard error with exit status 1.

It reads and prints only: it verifies no signature, date or hardware
identifier.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Multi-Arch: foreign, as what the package offers is a command, the same to packages of
# every architecture: it may satisfy the dependency of a package built for another one.
# CPack 3.25 has no setting for the field, and writes each field's value as given: the
# field rides on the line of Priority.
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional\nMulti-Arch: foreign")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Depends is computed from the libraries the binary links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
configure_file(cmake/ls_cpack_options.cmake.in ${CMAKE_BINARY_DIR}/ls_cpack_options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/ls_cpack_options.cmake)
include(CPack)
