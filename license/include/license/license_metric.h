// LicenseMetric: one named limit of a license; the metrics themselves are names::NamedValues.
#pragma once

#include <cstdint>
#include <string_view>

#include "names/named_values.h"

namespace license {

// Limit of a metric that has no limit; an integer 4294967295 and the float +inf give it.
inline constexpr std::uint32_t unlimited_metric_limit = 0xFFFFFFFFU;

// One metric, read from the license's list of names with their limits; the name is a view
// into that list.
struct LicenseMetric {
  std::string_view name;  // as written in the record; ASCII upper case in LicenseData
  std::uint32_t limit = 0;

  LicenseMetric() = default;
  LicenseMetric(std::string_view metric_name, std::uint32_t metric_limit)
      : name(metric_name), limit(metric_limit) {}
  explicit LicenseMetric(names::NamedValue metric) : name(metric.name), limit(metric.value) {}

  friend bool operator==(const LicenseMetric&, const LicenseMetric&) = default;
};

}  // namespace license
