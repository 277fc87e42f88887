// LicenseMetric: one named limit of a license, and the metrics of a license as a range of
// them over its names::NamedValues.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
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

// The metrics of a license in its order, read in place from its list: no copy is made,
// and each element is a LicenseMetric whose name is a view into that list.
class LicenseMetrics {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = LicenseMetric;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = LicenseMetric;

    Iterator() = default;
    explicit Iterator(names::NamedValues::Iterator at) : at_(at) {}

    LicenseMetric operator*() const { return LicenseMetric(*at_); }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++at_;
      return before;
    }
    friend bool operator==(const Iterator&, const Iterator&) = default;

   private:
    names::NamedValues::Iterator at_;
  };

  explicit LicenseMetrics(const names::NamedValues& list) : list_(&list) {}

  std::size_t size() const { return list_->size(); }
  bool empty() const { return list_->empty(); }
  LicenseMetric operator[](std::size_t i) const { return LicenseMetric((*list_)[i]); }
  Iterator begin() const { return Iterator(list_->begin()); }
  Iterator end() const { return Iterator(list_->end()); }

 private:
  const names::NamedValues* list_;
};

}  // namespace license
