/*
 * Fills byte spans from the kernel and turns sixteen filled bytes into a version-4 UUID;
 * generate_uuid_v4 takes any RandomSource and passes a failed fill on unchanged.
 */
#include "uuid/random_source.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>

namespace uuid {

base::Result<void, base::OsError> SystemRandomSource::fill(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = getrandom(out.data() + done, out.size() - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return base::Unexpected(base::OsError::last());
    }
    // A short read only advances the offset, and the loop asks again for the rest.
    done += static_cast<std::size_t>(got);
  }
  return {};
}

base::Result<Uuid, base::OsError> generate_uuid_v4(RandomSource& source) {
  Uuid::Bytes random{};
  if (auto filled = source.fill(random); !filled) {
    return base::Unexpected(filled.error());
  }
  return uuid_v4_from_random(random);
}

}  // namespace uuid
