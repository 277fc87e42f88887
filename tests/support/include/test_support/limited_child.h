// run_with_memory_limit: runs a piece of a test in a child process whose address space
// is capped, so that a test of hostile sizes cannot take the machine's memory.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace test_support {

// Forks; the child may map at most `headroom` bytes beyond what it has mapped at the
// fork (RLIMIT_AS), runs `body` and hands back the text it returns. A child that dies
// instead gives "child killed by signal N" or "child exited with status N". `body` runs
// in the child: it must not use the test framework's assertions.
std::string run_with_memory_limit(std::size_t headroom, const std::function<std::string()>& body);

// Whether such a limit holds at all: an emulator such as qemu-user does not enforce it, so
// that a test of running out of memory cannot run there.
bool memory_limit_holds();

}  // namespace test_support
