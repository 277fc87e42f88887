// Bringing a record's metrics into the model's form: upper-cased names in byte order.
#pragma once

#include <vector>

#include "license/license_metric.h"

namespace license {

// Upper-cases every name (ASCII only) and sorts the list ascending by name, bytes
// compared as unsigned; equal names keep no particular order. Works in place: no name
// is copied to the heap.
void upper_case_and_sort_metrics(MetricList& metrics);

}  // namespace license
