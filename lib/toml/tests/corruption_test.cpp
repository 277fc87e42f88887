// Every truncation and single-byte change of a few documents gives a value or an error
// inside the text: never a crash, a hang or undefined behaviour (run it under sanitizers).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/text_sink.h"
#include "toml/parse.h"

namespace {

constexpr std::string_view documents[] = {
    "\xEF\xBB\xBFhid = \"a1b2\"\r\nlid = \"7C9E6679-7425-40DE-944B-E07FC1F90AE7\"\n"
    "license_start = \"2024-02-01\"\nmajor_release = 4294967295\nvalid_thru = +inf\n"
    "[metrics]\nusers = 100 # seats\n\"na\\u00EFve\" = 0xdead_beef\n'raw' = 1_000\n",
    "a.b.\"c\" = [1, 2.5e-3, -inf, nan, true, 1979-05-27T07:32:00.999-07:00,\n"
    "  1979-05-27 07:32:00, 1979-05-27, 07:32:00.5, { x = 'y', z.w = [] }, ]\n"
    "s = \"\"\"\n  multi \\\n  line \\\"\"\" \"\"\"\nl = '''raw\r\nline'''\n"
    "[[t]]\n[t.u]\n[[t]]\n[x.y.z]\nk = 0o17\n",
    // Enough keys in one section and one inline table for both to be indexed.
    "[m]\na = 1\nb = 2\nc = 3\nd = 4\ne = 5\nf = 6\ng = 7\nh = 8\ni = 9\nj.k = 10\n"
    "t = {a = 1, b = 2, c = 3, d = 4, e = 5, f = 6, g = 7, h = 8, i.j = 9}\n",
};

// Bytes that start or end constructs, plus bytes that are never valid on their own.
constexpr char replacements[] = {'\0', '\n', '\r', '"',  '\'', '[', ']', '{', '}',    '=',
                                 '.',  ',',  '#',  '\\', ' ',  '0', 'e', '_', '\x80', '\xFF'};

void expect_value_or_error(std::string_view text) {
  const auto document = toml::parse(text);
  if (document) return;
  const toml::ParseError& error = document.error();
  const std::string message = base::to_string(error);
  ASSERT_FALSE(message.empty());
  ASSERT_FALSE(message.ends_with('\n'));
  ASSERT_LE(error.span().begin, error.span().end);
  ASSERT_LE(error.span().end, text.size());
}

TEST(Corruption, EveryTruncationAndByteChange) {
  for (const std::string_view document : documents) {
    ASSERT_TRUE(toml::parse(document)) << base::to_string(toml::parse(document).error());
    for (std::size_t n = 0; n <= document.size(); ++n) {
      SCOPED_TRACE("truncated to " + std::to_string(n));
      expect_value_or_error(document.substr(0, n));
    }
    std::string changed(document);
    for (std::size_t i = 0; i < changed.size(); ++i) {
      const char original = changed[i];
      for (const char r : replacements) {
        changed[i] = r;
        SCOPED_TRACE("byte " + std::to_string(i) + " set to " + std::to_string(r));
        expect_value_or_error(changed);
      }
      changed[i] = static_cast<char>(original ^ 0x20);
      expect_value_or_error(changed);
      changed[i] = original;
    }
  }
}

}  // namespace
