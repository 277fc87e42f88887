# cmake -DBUILD_DIR=<build folder> -DNAME=<name> -DEPOCH=<seconds> -P make_dist.cmake
# Installs the build, stripped, under BUILD_DIR/dist-root/NAME and packs that folder as
# BUILD_DIR/NAME.tar.gz, every file dated EPOCH. The build's install_manifest.txt (the list
# of a real installation's files) is kept as it was.
set(root "${BUILD_DIR}/dist-root")
set(manifest "${BUILD_DIR}/install_manifest.txt")
file(REMOVE_RECURSE "${root}")
if(EXISTS "${manifest}")
  file(RENAME "${manifest}" "${manifest}.kept")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --strip --prefix "${root}/${NAME}"
                RESULT_VARIABLE installed)
file(REMOVE "${manifest}")
if(EXISTS "${manifest}.kept")
  file(RENAME "${manifest}.kept" "${manifest}")
endif()
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
# The files by name, each dated EPOCH, so that one build gives one tarball.
file(GLOB_RECURSE files RELATIVE "${root}" "${root}/*")
list(SORT files)
set(ENV{SOURCE_DATE_EPOCH} "${EPOCH}")
string(TIMESTAMP mtime "%Y-%m-%d %H:%M:%S UTC" UTC)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf "${BUILD_DIR}/${NAME}.tar.gz"
                        --format=gnutar "--mtime=${mtime}" -- ${files}
                WORKING_DIRECTORY "${root}" COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "${BUILD_DIR}/${NAME}.tar.gz")
