// deflate: raw DEFLATE data (no zlib or gzip wrapper), as a ZIP entry of method 8 holds.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

// `data` compressed by zlib at its best level.
std::string deflate_raw(std::string_view data);

}  // namespace test_support
