/*
 * Stores metric names with their limits as slots of a 32-bit offset, a size and a limit. A slot's
 * offset points either into a source text the list owns or into a string of copied names that is
 * counted after that source, so a name taken from the source costs no copy. push_back decides
 * where a name lives, name_bytes maps an offset back to its bytes, and upper-casing writes through
 * name_bytes in place.
 */
#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>

#include "ascii_case.h"
#include "license/license_metric.h"

namespace license {
namespace {

bool lies_inside(std::string_view part, std::string_view whole) {
  // std::less_equal orders any two pointers, even when they point into different objects, where a
  // plain <= would not.
  const std::less_equal<const char*> not_after;
  return not_after(whole.data(), part.data()) &&
         not_after(part.data() + part.size(), whole.data() + whole.size());
}

// Slots address names with 32-bit offsets, like the TOML document its text came from;
// only names copied beyond a source of gigabytes could pass that, and they fail as the
// allocation they amount to.
std::uint32_t narrow(std::size_t n) {
  if (n > UINT32_MAX) throw std::bad_alloc();
  return static_cast<std::uint32_t>(n);
}

}  // namespace

MetricList::MetricList(std::initializer_list<LicenseMetric> metrics) {
  reserve(metrics.size());
  for (const LicenseMetric& m : metrics) push_back(m.name, m.limit);
}

MetricList::MetricList(base::LargeBuffer source) : source_(std::move(source)) {}

MetricList::MetricList(const MetricList& other)
    : copied_names_(other.copied_names_), slots_(other.slots_) {
  auto source = base::LargeBuffer::copy_of(other.source_.view());
  if (!source) throw std::bad_alloc();
  source_ = std::move(*source);
}

MetricList& MetricList::operator=(const MetricList& other) {
  if (this != &other) *this = MetricList(other);
  return *this;
}

std::string_view MetricList::source() const { return source_.view(); }

void MetricList::push_back(std::string_view name, std::uint32_t limit) {
  const std::uint32_t size = narrow(name.size());
  if (name.empty()) {
    slots_.push_back({0, 0, limit});
  } else if (lies_inside(name, source())) {
    slots_.push_back(
        {narrow(static_cast<std::size_t>(name.data() - source().data())), size, limit});
  } else {
    // Copied names get offsets past the end of the source. With source_size() at 100 and 5 bytes
    // already copied, the next name gets offset 105, which name_bytes maps back to index 5 of
    // copied_names_.
    const std::uint32_t offset = narrow(source_size() + copied_names_.size());
    (void)narrow(std::size_t{offset} + size);
    copied_names_ += name;
    slots_.push_back({offset, size, limit});
  }
}

char* MetricList::name_bytes(const Slot& slot) {
  const std::size_t in_source = source_size();
  if (slot.offset < in_source) return source_.data() + slot.offset;
  return copied_names_.data() + (slot.offset - in_source);
}

void MetricList::to_ascii_upper() {
  for (const Slot& slot : slots_) license::to_ascii_upper(name_bytes(slot), slot.size);
}

bool operator==(const MetricList& a, const MetricList& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace license
