// Fuzzes read_license_record and the rendering of its errors: a record obeys the field
// rules and becomes a LicenseData, whose summary holds its texts line for line; an error
// points inside the text and renders whole.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/unique_fd.h"
#include "base/utf8.h"
#include "fuzz_support.h"
#include "i18n/localization.h"
#include "license/license_data.h"
#include "license/license_date.h"
#include "license/record.h"
#include "license/toml_read_error.h"
#include "line_writer.h"
#include "names/named_values.h"
#include "resources/builtin.h"
#include "summary.h"
#include "test_support/memory_file.h"
#include "toml/parse.h"
#include "uuid/random_source.h"
#include "uuid/uuid.h"

namespace {

using fuzz::require;
using license::TomlReadError;

// These are the only keys a record may hold; check_record requires that every key read is one of
// them.
constexpr std::array<std::string_view, 18> field_names = {
    "hid",          "system_uuid",   "lid",           "license_start", "support_start",
    "support_stop", "user_name",     "user_code",     "product_name",  "product_code",
    "bargain_code", "major_release", "minor_release", "edition",       "license_type",
    "product_type", "valid_thru",    "metrics",
};
// These keys may be left out; every other name in field_names must be present once a record is
// read.
constexpr std::array<std::string_view, 5> optional_fields = {"hid", "system_uuid", "lid",
                                                             "support_start", "support_stop"};

// FixedRandomSource repeats these bytes, and check_record builds the expected generated lid from
// the same array.
constexpr uuid::Uuid::Bytes fixed_random = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
                                            0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF};

// The same bytes every time, so that an input always gives the same record.
class FixedRandomSource final : public uuid::RandomSource {
 public:
  // Cycles through the array and never fails. A request longer than the array repeats it, so
  // out[17] gets fixed_random[1].
  base::Result<void, base::OsError> fill(std::span<std::uint8_t> out) override {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = fixed_random[i % fixed_random.size()];
    return {};
  }
};

bool is_field(std::string_view key) {
  return std::find(field_names.begin(), field_names.end(), key) != field_names.end();
}

// A canonical UUID has 36 characters, hyphens at offsets 8, 13, 18 and 23, and lowercase hex
// everywhere else; uppercase hex is rejected.
bool is_canonical_uuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The text "UNLIMITED" must appear exactly for the unlimited date and for no other.
void check_date(license::LicenseDate date) {
  const std::string text = license::format_license_date(date);
  require(date.is_unlimited() == (text == "UNLIMITED"), "unlimited date misprinted");
  require(base::is_valid_utf8(text), "date text is not UTF-8");
}

// Aborts unless the key holds a string, so a text field read from any other value kind is caught.
std::string_view string_at(const toml::Table& root, std::string_view key) {
  const std::optional<toml::Value> value = root.find(key);
  require(value && value->kind() == toml::ValueKind::String,
          "a text field read from a value that is no string");
  return value->as_string();
}

void check_record(const license::LicenseDataSerialized& record, const toml::Table& root) {
  for (const toml::Entry& entry : root) require(is_field(entry.key()), "unknown key accepted");
  for (std::string_view name : field_names) {
    const bool optional =
        std::find(optional_fields.begin(), optional_fields.end(), name) != optional_fields.end();
    // Reaching this point means a record was read, so every required key must be in the document.
    require(optional || root.find(name).has_value(), "required key missing but record read");
  }
  require(record.user_name == string_at(root, "user_name"), "user_name changed on reading");
  require(record.product_code == string_at(root, "product_code"), "product_code changed");
  require(record.hid.has_value() == root.find("hid").has_value(), "hid presence changed");
  // major_release and metrics are required, so the loop above has already shown that find returns
  // a value here.
  require(record.major_release == root.find("major_release")->as_integer(), "release changed");
  require(record.metrics.size() == root.find("metrics")->as_table().size(), "metrics lost");

  require(is_canonical_uuid(record.lid), "lid is not a canonical lower-case UUID");
  const std::optional<toml::Value> lid = root.find("lid");
  std::optional<uuid::Uuid> given;
  // Only a string lid is parsed; any other kind leaves `given` empty.
  if (lid && lid->kind() == toml::ValueKind::String) {
    given = uuid::parse_uuid(lid->as_string());
  }
  // The expected lid is the canonical text of the parsed id. Without one, it is the version 4 UUID
  // made from fixed_random, which FixedRandomSource hands out.
  const std::string want =
      given ? given->to_string() : uuid::uuid_v4_from_random(fixed_random).to_string();
  require(record.lid == want, "lid is neither the given id nor a fresh one");
}

std::size_t count_line_feeds(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The summary as the tool prints it: 15 lines, two more with both support dates, one per
// metric, and one more for each line feed in a text value; each text is in it whole.
void check_summary(const license::LicenseData& data) {
  // The flag is static, so the built-in resource is registered once per process and later inputs
  // reuse it.
  static const bool registered = i18n::register_resource("en", resources::english).has_value();
  require(registered, "the built-in English resource did not register");
  base::UniqueFd file = test_support::memory_file("");
  {
    cli::LineWriter out(file.get());
    cli::print_license_summary(data, out);
    require(out.flush().has_value(), "the summary could not be written to memory");
  }
  std::string summary;
  std::array<char, 4096> chunk;
  // pread reads from an explicit offset, so the loop reads from the start in chunks until a read
  // returns 0.
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(file.get(), chunk.data(), chunk.size(), at);
    require(got >= 0, "the summary could not be read back");
    if (got == 0) break;
    summary.append(chunk.data(), static_cast<std::size_t>(got));
    at += got;
  }
  const std::string_view texts[] = {data.lid(),          data.hid(),          data.system_uuid(),
                                    data.user_name(),    data.user_code(),    data.product_name(),
                                    data.product_code(), data.bargain_code(), data.edition(),
                                    data.license_type(), data.product_type()};
  // For example, two metrics, both support dates and one text with a line feed give 15 + 2 + 2 + 1
  // = 20 lines.
  std::size_t lines = 15 + data.metrics().size();
  if (data.support_start() && data.support_stop()) lines += 2;
  for (const std::string_view text : texts) {
    lines += count_line_feeds(text);
    require(summary.find(text) != std::string::npos, "a text value is missing from the summary");
  }
  for (const license::LicenseMetric metric : data.metrics()) {
    lines += count_line_feeds(metric.name);
    // Each metric must appear as a tab, its name, and ": ".
    require(summary.find(std::string("\t") + std::string(metric.name) + ": ") != std::string::npos,
            "a metric is missing from the summary");
  }
  require(summary.ends_with('\n') && count_line_feeds(summary) == lines,
          "the summary does not have a line per field");
  require(base::is_valid_utf8(summary), "the summary is not UTF-8");
}

// A copy is kept because the record is moved into the model, and the checks compare against the
// original fields.
void check_license(license::LicenseDataSerialized record) {
  const license::LicenseDataSerialized kept = record;
  const license::LicenseData data = license::license_data_from_record(std::move(record));
  require(data.lid() == kept.lid, "lid changed in the model");
  // An absent hid is expected as the empty string.
  require(data.hid() == ascii_upper(kept.hid.value_or("")), "hid not upper-cased");
  require(data.edition() == ascii_upper(kept.edition), "edition not upper-cased");
  require(data.user_name() == kept.user_name, "user_name changed in the model");
  check_date(data.license_start());
  check_date(data.valid_thru());
  if (data.support_start()) check_date(*data.support_start());
  if (data.support_stop()) check_date(*data.support_stop());

  const auto metrics = data.metrics();
  require(metrics.size() == kept.metrics.size(), "metrics lost in the model");
  for (std::size_t i = 0; i < metrics.size(); ++i) {
    require(metrics[i].name == ascii_upper(metrics[i].name), "metric name not upper-cased");
    if (i > 0) {
      // Names are compared as unsigned bytes, and adjacent equal names are allowed. Bytes at or
      // above 0x80 therefore sort after every ASCII byte.
      require(std::lexicographical_compare(metrics[i - 1].name.begin(), metrics[i - 1].name.end(),
                                           metrics[i].name.begin(), metrics[i].name.end(),
                                           [](char a, char b) {
                                             return static_cast<unsigned char>(a) <
                                                    static_cast<unsigned char>(b);
                                           }) ||
                  metrics[i - 1].name == metrics[i].name,
              "metrics not sorted by name");
    }
  }
  // The same metrics as the record's, each name still with its own limit.
  std::vector<std::pair<std::string, std::uint32_t>> want, got;
  // Both sides are sorted before comparing, so order does not matter. Each uppercased name must
  // still carry its own limit, and repeats must match in number.
  for (const names::NamedValue m : kept.metrics) want.emplace_back(ascii_upper(m.name), m.value);
  for (const auto& [name, limit] : metrics) got.emplace_back(name, limit);
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  require(got == want, "metrics changed in the model");
  check_summary(data);
}

void check_error(const TomlReadError& error, std::string_view text,
                 const base::Result<toml::Document, toml::ParseError>& document) {
  // The record reader reports a Syntax error exactly when toml::parse fails on the same text.
  require((error.kind() == TomlReadError::Kind::Syntax) == !document.has_value(),
          "syntax error and TOML reader disagree");
  // The fixed random source never fails, so an id-generation error cannot occur.
  require(error.kind() != TomlReadError::Kind::IdGeneration, "fixed random source failed");
  require(error.span().has_value(), "record error without a position");
  const base::Span span = *error.span();
  require(span.begin <= span.end && span.end <= text.size(), "error span outside the text");
  if (!document) {
    require(span == document.error().span(), "syntax error moved");
  } else {
    const toml::Table& root = document->root();
    const bool all_known = std::all_of(root.begin(), root.end(),
                                       [](const toml::Entry& e) { return is_field(e.key()); });
    // A MissingField error is only allowed when every key is known, and it must point at the empty
    // span {0, 0}.
    if (error.kind() == TomlReadError::Kind::MissingField) {
      require(all_known, "missing field reported before an unknown one");
      require(span == base::Span{0, 0}, "missing field not at the start");
    }
    // An UnknownField error must point exactly at the key span of a key that is not a field.
    if (error.kind() == TomlReadError::Kind::UnknownField) {
      require(std::any_of(
                  root.begin(), root.end(),
                  [&](const toml::Entry& e) { return !is_field(e.key()) && e.key_span() == span; }),
              "unknown field does not point at an unknown key");
    }
  }

  base::StringSink message;
  require(error.render_message(message).has_value(), "render_message failed");
  require(base::is_valid_utf8(message.str()), "message is not UTF-8");
  const std::string rendered = fuzz::check_rendering(error);
  // The rendering starts with the heading and ends with the message on its own final line.
  require(rendered.starts_with("TOML parse error at line "), "rendering lacks its heading");
  require(rendered.ends_with("\n" + message.str() + "\n"), "rendering does not end in the message");
  if (base::is_valid_utf8(text)) require(base::is_valid_utf8(rendered), "rendering is not UTF-8");
}

}  // namespace

// The reader gets a copy in a LargeBuffer. The text is also parsed with toml::parse so the two
// outcomes can be compared.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  FixedRandomSource random;
  auto record = license::read_license_record(*base::LargeBuffer::copy_of(text), random);
  const auto document = toml::parse(text);
  if (!record) {
    check_error(record.error(), text, document);
    return 0;
  }
  // A read record implies that the text is valid TOML.
  require(document.has_value(), "a record read from a text that is not TOML");
  check_record(*record, document->root());
  check_license(std::move(*record));
  return 0;
}
