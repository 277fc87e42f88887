# What `cmake --install` puts beside the binary: the manual page, the bash completion and,
# unless a packager installs its own (Debian's build does), the copyright file and the
# changelog. The Debian package itself is made by debian/rules (`make package`).
include(GNUInstallDirs)

option(LS_INSTALL_DOCS "Install the copyright file and the changelog in the doc folder" ON)

# The manual page's date is the changelog entry's (LS_SOURCE_DATE_EPOCH, see ls_version).
string(TIMESTAMP LS_RELEASE_DATE "%Y-%m-%d" UTC)

# Debian policy wants the manual page compressed with `gzip -9n` (no name and no time
# stamp in the header, so the output depends on the content alone).
find_program(LS_GZIP gzip REQUIRED)
function(ls_gzip_file source)
  add_custom_command(OUTPUT ${source}.gz
    COMMAND ${LS_GZIP} -9nkf ${source}
    DEPENDS ${source} VERBATIM)
endfunction()

set(ls_dist_dir ${CMAKE_BINARY_DIR}/dist)
configure_file(doc/license-summary.1.in ${ls_dist_dir}/license-summary.1 @ONLY)
ls_gzip_file(${ls_dist_dir}/license-summary.1)
add_custom_target(ls_docs ALL DEPENDS ${ls_dist_dir}/license-summary.1.gz)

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
if(LS_INSTALL_DOCS)
  install(FILES dist/copyright CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# `make dist`: the static binary with its files in a folder of their own, packed as
# license-summary-VERSION-ARCH.tar.gz in the build folder. Every path inside is relative:
# the folder works wherever it is unpacked (bin/license-summary, share/...).
if(LS_STATIC)
  set(ls_dist_name "${PROJECT_NAME}-${LS_VERSION}-${LS_ARCHITECTURE}")
  add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DNAME=${ls_dist_name}
            -DEPOCH=${LS_SOURCE_DATE_EPOCH} -P ${PROJECT_SOURCE_DIR}/cmake/make_dist.cmake
    VERBATIM)
  add_dependencies(dist license-summary ls_docs)
else()
  add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -E echo "dist packs the static binary: configure with -DLS_STATIC=ON"
    COMMAND ${CMAKE_COMMAND} -E false VERBATIM)
endif()
