// RandomSource: where fresh identifiers get their random bytes.
#pragma once

#include <cstdint>
#include <span>

#include "base/os_error.h"
#include "base/result.h"
#include "uuid/uuid.h"

namespace uuid {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Fills all of `out` with unpredictable bytes or fails with the error that stopped it.
  virtual base::Result<void, base::OsError> fill(std::span<std::uint8_t> out) = 0;
};

// The kernel's random source through getrandom(2); retries on EINTR and short reads.
class SystemRandomSource final : public RandomSource {
 public:
  base::Result<void, base::OsError> fill(std::span<std::uint8_t> out) override;
};

// A fresh version-4 UUID from `source`; fails only when the source does.
base::Result<Uuid, base::OsError> generate_uuid_v4(RandomSource& source);

}  // namespace uuid
