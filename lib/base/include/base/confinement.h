// Confinement: the process gives up, for good, the rights it no longer needs once its
// input is open, so that a fault in the code that reads the input cannot use them.
#pragma once

namespace base {

// The Landlock ABI version of the running kernel; 0 when it has no Landlock, or has it
// turned off.
int landlock_abi() noexcept;

// Takes from the process, and from every program it could start, the right to open,
// create, execute, truncate, rename or remove any file, to bind or connect TCP sockets,
// to connect to abstract UNIX sockets made outside it and to send signals to other
// processes, as far as Landlock ABI `abi` knows these rights. Descriptors already open
// stay usable. Best effort: under ABI 0, or where the kernel refuses, nothing changes.
// True when the process is now confined. Makes no allocation.
bool confine_to_open_files(int abi) noexcept;

// The same under the running kernel's ABI.
inline bool confine_to_open_files() noexcept { return confine_to_open_files(landlock_abi()); }

}  // namespace base
