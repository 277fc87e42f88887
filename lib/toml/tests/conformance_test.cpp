// Runs the public toml-test suite: every case of its TOML 1.0.0 list is one test.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_sink.h"
#include "toml/document.h"
#include "toml/parse.h"

namespace {

using nlohmann::json;

const std::string suite_dir = LS_TOML_TEST_DIR "/tests";

bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  out = buffer.str();
  return true;
}

// The .toml cases of the 1.0.0 list; one sentinel entry when the list cannot be read, so
// that a missing suite fails instead of passing with no tests.
std::vector<std::string> suite_cases() {
  std::string list;
  if (!read_file(suite_dir + "/files-toml-1.0.0", list)) return {"<missing suite>"};
  std::vector<std::string> cases;
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with(".toml")) cases.push_back(line);
  }
  if (cases.empty()) return {"<missing suite>"};
  return cases;
}

std::string two(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

std::string canonical_time(int hour, int minute, int second, long nanosecond) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%09ld", hour, minute, second, nanosecond);
  return buf;
}

std::string canonical_offset(int minutes) {
  const char sign = minutes < 0 ? '-' : '+';
  if (minutes < 0) minutes = -minutes;
  return sign + two(minutes / 60) + ":" + two(minutes % 60);
}

// The suite's date-time texts in one canonical form (nanoseconds, "T", numeric offset).
std::string canonical_date_time_text(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  if (s.size() >= 10 && s[4] == '-') {
    out.append(s.substr(0, 10));
    i = 10;
    if (i == s.size()) return out;
    out += 'T';
    ++i;
  }
  const auto number = [&](std::size_t at, std::size_t n) {
    int v = 0;
    std::from_chars(s.data() + at, s.data() + at + n, v);
    return v;
  };
  const int hour = number(i, 2);
  const int minute = number(i + 3, 2);
  const int second = number(i + 6, 2);
  i += 8;
  long nanosecond = 0;
  if (i < s.size() && s[i] == '.') {
    long scale = 100'000'000;
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10) {
      nanosecond += (s[i] - '0') * scale;
    }
  }
  out += canonical_time(hour, minute, second, nanosecond);
  if (i < s.size()) {
    if (s[i] == 'Z' || s[i] == 'z') {
      out += canonical_offset(0);
    } else {
      const int sign = s[i] == '-' ? -1 : 1;
      out += canonical_offset(sign * (number(i + 1, 2) * 60 + number(i + 4, 2)));
    }
  }
  return out;
}

std::string canonical_float_text(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", d);
  return buf;
}

std::string canonical_float_text(std::string_view s) {
  if (s == "nan" || s == "+nan" || s == "-nan") return "nan";
  if (s == "inf" || s == "+inf") return "inf";
  if (s == "-inf") return "-inf";
  double d = 0;
  std::from_chars(s.data(), s.data() + s.size(), d);
  return canonical_float_text(d);
}

// The expected JSON with floats and date-times rewritten canonically.
json canonical(const json& expected) {
  if (expected.is_array()) {
    json out = json::array();
    for (const auto& item : expected) out.push_back(canonical(item));
    return out;
  }
  if (expected.is_object() && expected.size() == 2 && expected.contains("type") &&
      expected.contains("value") && expected["type"].is_string() && expected["value"].is_string()) {
    const std::string type = expected["type"];
    const std::string value = expected["value"];
    if (type == "float") return {{"type", type}, {"value", canonical_float_text(value)}};
    if (type.starts_with("date") || type == "time-local") {
      return {{"type", type}, {"value", canonical_date_time_text(value)}};
    }
    return expected;
  }
  if (expected.is_object()) {
    json out = json::object();
    for (const auto& [key, item] : expected.items()) out[key] = canonical(item);
    return out;
  }
  return expected;
}

json tagged(std::string_view type, std::string value) {
  return {{"type", type}, {"value", std::move(value)}};
}

json encode(const toml::Table& table);

json encode(const toml::Value& value) {
  using toml::ValueKind;
  const auto date = [&] {
    const toml::Date d = value.as_date();
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return std::string(buf);
  };
  const auto time = [&] {
    const toml::Time t = value.as_time();
    return canonical_time(t.hour, t.minute, t.second, static_cast<long>(t.nanosecond));
  };
  switch (value.kind()) {
    case ValueKind::String:
      return tagged("string", std::string(value.as_string()));
    case ValueKind::Integer:
      return tagged("integer", std::to_string(value.as_integer()));
    case ValueKind::Float:
      return tagged("float", canonical_float_text(value.as_float()));
    case ValueKind::Boolean:
      return tagged("bool", value.as_boolean() ? "true" : "false");
    case ValueKind::OffsetDateTime:
      return tagged("datetime",
                    date() + "T" + time() + canonical_offset(value.as_offset_minutes()));
    case ValueKind::LocalDateTime:
      return tagged("datetime-local", date() + "T" + time());
    case ValueKind::LocalDate:
      return tagged("date-local", date());
    case ValueKind::LocalTime:
      return tagged("time-local", time());
    case ValueKind::Array:
    case ValueKind::ArrayOfTables: {
      json out = json::array();
      for (const toml::Value& element : value.as_array()) out.push_back(encode(element));
      return out;
    }
    case ValueKind::InlineTable:
    case ValueKind::Table:
      return encode(value.as_table());
  }
  return nullptr;
}

json encode(const toml::Table& table) {
  json out = json::object();
  for (const toml::Entry& entry : table) out[std::string(entry.key())] = encode(entry.value());
  return out;
}

// Every span of the document lies inside the text.
void expect_spans_inside(const toml::Table& table, std::size_t size) {
  for (const toml::Entry& entry : table) {
    EXPECT_LE(entry.key_span().begin, entry.key_span().end);
    EXPECT_LE(entry.key_span().end, size);
    const toml::Value& value = entry.value();
    EXPECT_LE(value.span().begin, value.span().end);
    EXPECT_LE(value.span().end, size);
    if (value.kind() == toml::ValueKind::Table || value.kind() == toml::ValueKind::InlineTable) {
      expect_spans_inside(value.as_table(), size);
    }
  }
}

class TomlTestSuite : public testing::TestWithParam<std::string> {};

TEST_P(TomlTestSuite, Case) {
  const std::string& name = GetParam();
  if (name == "<missing suite>") {
    // A lone clone has no suite beside it; CI always has one, so there it is a failure.
    const char* ci = std::getenv("CI");
    ASSERT_TRUE(ci == nullptr || *ci == '\0')
        << "toml-test suite not found under " << suite_dir << " (CI is set)";
    GTEST_SKIP() << "toml-test suite not found under " << suite_dir
                 << "; set the CMake variable LS_TOML_TEST_DIR to its folder";
  }
  std::string text;
  ASSERT_TRUE(read_file(suite_dir + "/" + name, text)) << name;
  const auto document = toml::parse(text);
  if (name.starts_with("invalid/")) {
    ASSERT_FALSE(document) << "accepted an invalid document";
    const toml::ParseError& error = document.error();
    EXPECT_FALSE(base::to_string(error).empty());
    EXPECT_LE(error.span().begin, error.span().end);
    EXPECT_LE(error.span().end, text.size());
    return;
  }
  ASSERT_TRUE(document) << base::to_string(document.error()) << " at "
                        << document.error().span().begin;
  std::string expected_text;
  const std::string json_name = name.substr(0, name.size() - 5) + ".json";
  ASSERT_TRUE(read_file(suite_dir + "/" + json_name, expected_text)) << json_name;
  const json expected = canonical(json::parse(expected_text));
  EXPECT_EQ(expected.dump(1), encode(document->root()).dump(1));
  expect_spans_inside(document->root(), text.size());
}

std::string case_name(const testing::TestParamInfo<std::string>& info) {
  std::string out;
  for (const char c : info.param) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    out += keep ? c : '_';
  }
  if (out.ends_with("_toml")) out.resize(out.size() - 5);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Files, TomlTestSuite, testing::ValuesIn(suite_cases()), case_name);

}  // namespace
