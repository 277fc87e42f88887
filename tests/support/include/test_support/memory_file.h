// memory_file: a readable, seekable descriptor holding given bytes, for code that reads
// files through descriptors.
#pragma once

#include <string_view>

#include "base/unique_fd.h"

namespace test_support {

// An anonymous memory file holding `bytes`, positioned at its end (readers of this
// project read at explicit offsets). Aborts if the system refuses one: nothing can be
// tested then.
base::UniqueFd memory_file(std::string_view bytes);

}  // namespace test_support
