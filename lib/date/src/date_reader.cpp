/*
 * Reads "year-month-day" text in two passes. DateScanner walks the text from left to right, and
 * scan_date decides where white space may be skipped for the lenient or the strict form. The first
 * syntax problem met becomes the error. Only a text that scans completely has its fields checked
 * by is_valid_date and narrowed into a CivilDate. Both public readers share read_date and differ
 * only in the Spacing they pass.
 */
#include "date/date_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "base/ascii.h"
#include "base/unicode_properties.h"
#include "base/utf8.h"

namespace date {
namespace {

using Kind = DateReadError::Kind;

// Any magnitude beyond this is out of range anyway; saturating here keeps a long run
// of digits from overflowing while the rest of the text is still scanned.
constexpr std::int64_t saturated_magnitude = std::int64_t{1} << 40;

class DateScanner {
 public:
  explicit DateScanner(std::string_view text) : text_(text) {}

  void skip_white_space() {
    while (pos_ < text_.size()) {
      // An invalid UTF-8 sequence stops the skip like any other character that is not white space,
      // so the next step sees it as an invalid character or as trailing input.
      const base::DecodedScalar d = base::decode_utf8(text_, pos_);
      if (!d.valid || !base::is_white_space(d.value)) return;
      pos_ += d.length;
    }
  }

  // One to `max_digits` decimal digits.
  std::optional<Kind> number(std::size_t max_digits, std::int64_t& value) {
    // Nothing left to read is a premature end, while a non-digit is an invalid character:
    // "2024-01-" ends before the day, and in "2024--01" a hyphen stands where the month should be.
    if (pos_ == text_.size()) return Kind::PrematureEnd;
    std::size_t digits = 0;
    value = 0;
    // Stopping at max_digits leaves any further digit for the next step: "12024" stops after four
    // digits and then fails the hyphen as an invalid character.
    while (digits < max_digits && pos_ < text_.size() && base::ascii::is_digit(text_[pos_])) {
      // A value like "+99999999999999999999999999" stays at 2^40 instead of wrapping, so it later
      // fails the calendar check as out of range.
      value = std::min(value * 10 + (text_[pos_] - '0'), saturated_magnitude);
      ++pos_;
      ++digits;
    }
    if (digits == 0) return Kind::InvalidCharacters;
    return std::nullopt;
  }

  // A sign and any number of digits, or one to four digits without a sign.
  std::optional<Kind> year(std::int64_t& value) {
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
      const bool negative = text_[pos_] == '-';
      ++pos_;
      // After a sign the digit count is unlimited; "+" alone calls number at the end of the text
      // and reports a premature end.
      if (auto failed = number(std::numeric_limits<std::size_t>::max(), value)) return failed;
      if (negative) value = -value;
      return std::nullopt;
    }
    return number(4, value);
  }

  std::optional<Kind> hyphen() {
    if (pos_ == text_.size()) return Kind::PrematureEnd;
    if (text_[pos_] != '-') return Kind::InvalidCharacters;
    ++pos_;
    return std::nullopt;
  }

  std::optional<Kind> end() const {
    if (pos_ != text_.size()) return Kind::TrailingInput;
    return std::nullopt;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

enum class Spacing { Lenient, Strict };

struct Fields {
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::int64_t day = 0;
};

std::optional<Kind> scan_date(DateScanner& scan, Spacing spacing, Fields& out) {
  const bool lenient = spacing == Spacing::Lenient;
  scan.skip_white_space();
  if (auto failed = scan.year(out.year)) return failed;
  // In the strict form no white space is skipped before a hyphen, so in "2024 -01-15" the space
  // meets hyphen() and is an invalid character.
  if (lenient) scan.skip_white_space();
  if (auto failed = scan.hyphen()) return failed;
  scan.skip_white_space();
  if (auto failed = scan.number(2, out.month)) return failed;
  if (lenient) scan.skip_white_space();
  if (auto failed = scan.hyphen()) return failed;
  scan.skip_white_space();
  if (auto failed = scan.number(2, out.day)) return failed;
  if (lenient) scan.skip_white_space();
  return scan.end();
}

base::Result<CivilDate, DateReadError> read_date(std::string_view text, Spacing spacing) {
  DateScanner scan(text);
  Fields fields;
  if (auto failed = scan_date(scan, spacing, fields)) {
    return base::Unexpected(DateReadError(*failed));
  }
  // The range is checked only after a full scan, so "2024-13-01x" reports trailing input, not out
  // of range.
  if (!is_valid_date(fields.year, fields.month, fields.day)) {
    return base::Unexpected(DateReadError(Kind::OutOfRange));
  }
  // The narrowing casts run only after is_valid_date has accepted the fields.
  return CivilDate{static_cast<std::int32_t>(fields.year), static_cast<std::uint8_t>(fields.month),
                   static_cast<std::uint8_t>(fields.day)};
}

}  // namespace

base::Result<CivilDate, DateReadError> read_date_lenient(std::string_view text) {
  return read_date(text, Spacing::Lenient);
}

base::Result<CivilDate, DateReadError> read_date_strict(std::string_view text) {
  return read_date(text, Spacing::Strict);
}

}  // namespace date
