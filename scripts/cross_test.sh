#!/bin/sh
# Cross-builds the tool and its tests for another Debian architecture and runs them under
# qemu-user, as a Debian build for that architecture would:
#
#   scripts/cross_test.sh arm64|s390x|i386 [BUILD_DIR]     (make cross-test ARCH=...)
#
# Needs Debian's cross compiler for the architecture and qemu-user on the host
# (scripts/bootstrap.sh cross). The target's own -dev packages are fetched with
# `apt-get download` through a private apt state and unpacked with `dpkg -x` into a
# sysroot in the build directory: nothing on the host is installed, upgraded or
# registered. The tests run in a private user and mount namespace whose own binfmt_misc
# hands the target's executables to qemu, so that the tests that start the tool can.
set -eu

arch=${1:?usage: cross_test.sh arm64|s390x|i386 [BUILD_DIR]}
build=${2:-build-cross-$arch}
jobs=${JOBS:-$(nproc)}
source_dir=$(cd "$(dirname "$0")/.." && pwd)

# Per architecture: the compiler's triple, Debian's multiarch directory, the qemu binary,
# and the ELF identification bytes of its executables (class, byte order, e_machine).
case $arch in
  arm64) triple=aarch64-linux-gnu multiarch=aarch64-linux-gnu qemu=qemu-aarch64 \
    elf_class='\x02' elf_data='\x01' machine='\xb7\x00' ;;
  s390x) triple=s390x-linux-gnu multiarch=s390x-linux-gnu qemu=qemu-s390x \
    elf_class='\x02' elf_data='\x02' machine='\x00\x16' ;;
  i386) triple=i686-linux-gnu multiarch=i386-linux-gnu qemu=qemu-i386 \
    elf_class='\x01' elf_data='\x01' machine='\x03\x00' ;;
  *)
    echo "cross_test: unknown architecture '$arch' (arm64, s390x or i386)" >&2
    exit 2
    ;;
esac
for tool in "$triple-g++" "$qemu" dpkg unshare; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "cross_test: $tool not found; scripts/bootstrap.sh cross installs it" >&2
    exit 1
  fi
done

mkdir -p "$build"
build=$(cd "$build" && pwd)
sysroot=$build/sysroot

# The libraries the build and test sets of scripts/bootstrap.sh name, with the runtime
# packages their -dev packages depend on; header-only ones are the same on every
# architecture.
packages="zlib1g-dev zlib1g libbz2-dev libbz2-1.0 libzstd-dev libzstd1 libdeflate-dev
libdeflate0 libgtest-dev libgmock-dev nlohmann-json3-dev"

if [ ! -e "$sysroot/.complete" ]; then
  apt_dir=$build/apt
  rm -rf "$sysroot" "$apt_dir"
  mkdir -p "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/debs"
  : >"$apt_dir/status"
  # The host's sources, read for this architecture only, into a state of its own.
  set -- -o "Dir::State=$apt_dir/state" -o "Dir::State::status=$apt_dir/status" \
    -o "Dir::Cache=$apt_dir/cache" -o "APT::Architecture=$arch" -o "APT::Architectures::=$arch"
  apt-get -q "$@" update
  # shellcheck disable=SC2086
  (cd "$apt_dir/debs" && apt-get -q "$@" download $packages)
  for deb in "$apt_dir/debs"/*.deb; do
    dpkg -x "$deb" "$sysroot"
  done
  touch "$sysroot/.complete"
fi

# The target's headers after the compiler's own; its libraries and CMake packages are
# found in the sysroot (and in the cross compiler's directory), programs on the host.
# The test programs link statically, as the tool does: qemu-user 7.2 hangs the child of a
# fork in a dynamically linked i386 program, and nothing then needs the target's loader.
cat >"$build/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${triple%%-*})
set(CMAKE_C_COMPILER $triple-gcc)
set(CMAKE_CXX_COMPILER $triple-g++)
set(CMAKE_LIBRARY_ARCHITECTURE $multiarch)
set(CMAKE_FIND_ROOT_PATH $sysroot /usr/$triple)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_C_FLAGS_INIT "-idirafter $sysroot/usr/include/$multiarch -idirafter $sysroot/usr/include")
set(CMAKE_CXX_FLAGS_INIT "-idirafter $sysroot/usr/include/$multiarch -idirafter $sysroot/usr/include")
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/$qemu)
EOF

cmake -S "$source_dir" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$build/toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DLS_WERROR=ON -DLS_BUILD_TESTS=ON
cmake --build "$build" -j "$jobs"

# binfmt_misc: the magic is the ELF identification (class, byte order, version 1) and
# e_type EXEC or DYN, masked to ignore the OS ABI byte, then e_machine. Flag P keeps the
# program's own argv[0] (the command-line tests look at it), F opens qemu once, here.
if [ "$elf_data" = '\x01' ]; then
  elf_type='\x02\x00' type_mask='\xfe\xff'
else
  elf_type='\x00\x02' type_mask='\xff\xfe'
fi
magic="\\x7fELF$elf_class$elf_data\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00$elf_type$machine"
mask="\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\x00\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff$type_mask\\xff\\xff"
rule=":license-summary-$arch:M::$magic:$mask:/usr/bin/$qemu:PF"

unshare --user --map-root-user --mount sh -eu -c '
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  printf "%s" "$1" >/proc/sys/fs/binfmt_misc/register
  ctest --test-dir "$2" --output-on-failure -j "$3"
' cross_test "$rule" "$build" "$jobs"
