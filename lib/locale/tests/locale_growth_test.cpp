// The cost of long locale lists, measured in bytes requested from the heap: a list that
// is rescanned at every entry requests memory in proportion to the square of its length.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "locale/user_locale.h"

namespace {

// Counted only while a measurement runs; the test is single-threaded.
bool counting = false;
std::size_t requested_bytes = 0;

}  // namespace

void* operator new(std::size_t size) {
  if (counting) requested_bytes += size;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Distinct tags that every conversion accepts unchanged ("t-0", "t-1", ...), each given
// twice so that the second one must be found among all the others.
std::string tag_list(std::size_t count, char separator) {
  std::string list;
  for (std::size_t round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < count; ++i) {
      if (!list.empty()) list += separator;
      list += "t-" + std::to_string(i);
    }
  }
  return list;
}

std::string expected_locale(std::string first, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) first += ",t-" + std::to_string(i);
  return first;
}

TEST(UserLocaleGrowth, LongListsCostMemoryInProportionToTheirLength) {
  constexpr std::size_t count = 4000;
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::string want;
  };
  const Case cases[] = {
      {"LANGUAGE",
       {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", tag_list(count, ':')}},
       expected_locale("en-US", count)},
      {"HTTP_ACCEPT_LANGUAGE",
       {{"HTTP_ACCEPT_LANGUAGE", "en," + tag_list(count, ',')}},
       expected_locale("en", count)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t input_size = 0;
    for (const auto& [name, value] : c.env) input_size += value.size();
    const locale::EnvironmentLookup lookup = [&](std::string_view name) {
      const auto it = c.env.find(std::string(name));
      return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    requested_bytes = 0;
    counting = true;
    const std::string text = locale::compute_user_locale(lookup);
    counting = false;
    EXPECT_EQ(text, c.want);
    // A few copies of the input and a set node per entry; a rescan of the text at every
    // entry requested hundreds of megabytes here.
    EXPECT_LT(requested_bytes, 64 * input_size);
  }
}

}  // namespace
