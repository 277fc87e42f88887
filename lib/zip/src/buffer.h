// Growing a byte buffer without letting an allocation failure escape.
#pragma once

#include <cerrno>
#include <cstddef>
#include <new>
#include <stdexcept>

#include "base/io_error.h"
#include "base/result.h"

namespace zip {

// Resizes `buffer` to `size` bytes; running out of memory fails as ENOMEM.
template <class Buffer>
base::Result<void, base::IoError> resize_buffer(Buffer& buffer, std::size_t size) {
  try {
    buffer.resize(size);
  } catch (const std::bad_alloc&) {
    return base::Unexpected(base::IoError(base::OsError(ENOMEM)));
  } catch (const std::length_error&) {
    return base::Unexpected(base::IoError(base::OsError(ENOMEM)));
  }
  return {};
}

}  // namespace zip
