#include "fuzz_support.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

void require(bool ok, std::string_view what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  // libFuzzer may pass a null pointer with size 0.
  if (size == 0) return {};
  return {reinterpret_cast<const char*>(data), size};
}

int refused_write_error() { return EIO; }

base::Result<void, base::OsError> FailingSink::write(std::string_view text) {
  ++writes_;
  if (writes_ - 1 == fail_at_) return base::Unexpected(base::OsError(refused_write_error()));
  // Counting on past the refusal lets check_rendering see a write that should not happen.
  if (writes_ - 1 < fail_at_) text_.append(text);
  return {};
}

}  // namespace fuzz
