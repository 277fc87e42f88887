// Growing the entry buffer: the one place where running out of memory becomes an
// error value instead of an exception.
#pragma once

#include <cstddef>
#include <string>

#include "base/io_error.h"
#include "base/result.h"

namespace zip {

// Resizes `buffer` to `size` bytes, keeping its contents; fails as ENOMEM when the
// memory cannot be had. A large buffer is offered transparent huge pages first, so
// that filling it takes a few page faults rather than thousands.
base::Result<void, base::IoError> resize_buffer(std::string& buffer, std::size_t size);

}  // namespace zip
