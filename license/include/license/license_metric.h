// LicenseMetric: one named limit of a license.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/large_block_allocator.h"

namespace license {

// Limit of a metric that has no limit; an integer 4294967295 and the float +inf give it.
inline constexpr std::uint32_t unlimited_metric_limit = 0xFFFFFFFFU;

struct LicenseMetric {
  std::string name;  // as written in the record; ASCII upper case in LicenseData
  std::uint32_t limit = 0;

  friend bool operator==(const LicenseMetric&, const LicenseMetric&) = default;
};

// A list of metrics; a license may carry millions of them.
using MetricList = std::vector<LicenseMetric, base::LargeBlockAllocator<LicenseMetric>>;

}  // namespace license
