/*
 * Tests the parser through toml::parse, mostly by dumping each parsed document into lines of path,
 * kind, span and value and comparing them with expected text. Error cases compare the whole
 * message, its span and sometimes its kind, including which of two errors wins when both occur. A
 * randomized test runs two Parser objects over the same documents, one with the plain-line
 * shortcut and one without, and requires identical outcomes. One test forks a child so the peak
 * resident size of a single parse can be measured. Others cover large tables and arrays, moved
 * documents and aborts on reading a value as the wrong kind.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_sink.h"
#include "char_class.h"
#include "parser.h"
#include "short_decimal.h"
#include "toml/document.h"
#include "toml/parse.h"

namespace {

// Spans print half-open, so {4, 5} becomes "[4,5)", matching how the expected strings are written.
std::string span_text(base::Span span) {
  return "[" + std::to_string(span.begin) + "," + std::to_string(span.end) + ")";
}

// Escapes only newline, carriage return, tab, double quote and backslash; every other byte passes
// through, so UTF-8 such as "é" appears as itself in the expected text.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

// The year is zero-padded to four digits and the month and day to two, so 2024-2-9 prints as
// "2024-02-09".
std::string date_text(const toml::Date& d) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

// The fraction always has nine digits, so 23:59:60.5 prints as "23:59:60.500000000" and a time
// written without a fraction gets ".000000000".
std::string time_text(const toml::Time& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%09u", t.hour, t.minute, t.second,
                static_cast<unsigned>(t.nanosecond));
  return buf;
}

// Unlike the conformance encoding, the sign of a NaN is kept, so `-nan` and `nan` stay
// distinguishable. %.17g prints infinities as "inf" and "-inf" and gives enough digits that
// different doubles print differently.
std::string float_text(double d) {
  if (std::isnan(d)) return std::signbit(d) ? "-nan" : "nan";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", d);
  return buf;
}

// Declared ahead because tables and values dump each other recursively.
void dump_table(std::string& out, const std::string& prefix, const toml::Table& table);

// One line per value: path, kind, span, and the value itself.
void dump_value(std::string& out, const std::string& path, const toml::Value& value) {
  using toml::ValueKind;
  // Each value line starts with its path, the kind's name and its span, for example "a
  // integer[4,5)"; the cases below append the value or start nested lines.
  out += path + " " + std::string(toml::kind_name(value.kind())) + span_text(value.span());
  switch (value.kind()) {
    case ValueKind::String:
      out += " " + quoted(value.as_string()) + "\n";
      return;
    case ValueKind::Integer:
      out += " " + std::to_string(value.as_integer()) + "\n";
      return;
    case ValueKind::Float:
      out += " " + float_text(value.as_float()) + "\n";
      return;
    case ValueKind::Boolean:
      out += value.as_boolean() ? " true\n" : " false\n";
      return;
    // The offset prints as signed minutes with an "m", so -07:30 becomes "-450m" and Z becomes
    // "+0m".
    case ValueKind::OffsetDateTime: {
      const int offset = value.as_offset_minutes();
      out += " " + date_text(value.as_date()) + "T" + time_text(value.as_time()) +
             (offset < 0 ? "-" : "+") + std::to_string(std::abs(offset)) + "m\n";
      return;
    }
    case ValueKind::LocalDateTime:
      out += " " + date_text(value.as_date()) + "T" + time_text(value.as_time()) + "\n";
      return;
    case ValueKind::LocalDate:
      out += " " + date_text(value.as_date()) + "\n";
      return;
    case ValueKind::LocalTime:
      out += " " + time_text(value.as_time()) + "\n";
      return;
    // A container line carries no value. Each element follows on its own line under path[i], so
    // nested arrays read like "a[1][0]".
    case ValueKind::Array:
    case ValueKind::ArrayOfTables: {
      out += "\n";
      const toml::Array& array = value.as_array();
      for (std::size_t i = 0; i < array.size(); ++i) {
        dump_value(out, path + "[" + std::to_string(i) + "]", array[i]);
      }
      return;
    }
    // Nested keys are joined with "." into paths like "a.b.c"; dots inside a quoted key are not
    // escaped.
    case ValueKind::Table:
    case ValueKind::InlineTable:
      out += "\n";
      dump_table(out, path + ".", value.as_table());
      return;
  }
}

// Each entry prints a key line with the key's span, then its value lines, in the table's iteration
// order, so these expectations also pin the order of entries.
void dump_table(std::string& out, const std::string& prefix, const toml::Table& table) {
  for (const toml::Entry& entry : table) {
    const std::string path = prefix + std::string(entry.key());
    out += path + " key" + span_text(entry.key_span()) + "\n";
    dump_value(out, path, entry.value());
  }
}

// A failed parse becomes "error: " plus the message, so an unexpected error shows up as a readable
// difference against the expected dump.
std::string dump(std::string_view text) {
  const auto document = toml::parse(text);
  if (!document) return "error: " + base::to_string(document.error());
  std::string out;
  dump_table(out, "", document->root());
  return out;
}

// `want` is the exact output of dump for `input`; an empty `want` means a document with no
// entries.
struct ValidCase {
  std::string_view name;
  std::string_view input;
  std::string_view want;
};

// In these expectations a table made by a dotted key spans from its own segment to the end of the
// whole key, so `a . "b".c` gives a [0,9) and a.b [4,9). A header table spans its brackets, and an
// implied table takes the span of its own later header.
TEST(Parse, KeysKindsSpansAndOrder) {
  const ValidCase cases[] = {
      {"empty document", "", ""},
      {"byte order mark and comments only", "\xEF\xBB\xBF# c\n\n  # d\r\n", ""},
      {"bare, quoted, literal and escaped keys", "a = 1\n\"b c\" = 2\n'd' = 3\n\"e\\u0041\" = 4\n",
       "a key[0,1)\na integer[4,5) 1\n"
       "b c key[6,11)\nb c integer[14,15) 2\n"
       "d key[16,19)\nd integer[22,23) 3\n"
       "eA key[24,33)\neA integer[36,37) 4\n"},
      {"empty quoted key", "\"\" = 1", " key[0,2)\n integer[5,6) 1\n"},
      {"dotted key: each segment its own entry and span", "a . \"b\".c = 1\na.d = 2",
       "a key[0,1)\na table[0,9)\n"
       "a.b key[4,7)\na.b table[4,9)\n"
       "a.b.c key[8,9)\na.b.c integer[12,13) 1\n"
       "a.d key[16,17)\na.d integer[20,21) 2\n"},
      {"entries in order of first appearance, across sections",
       "z = 1\n[t]\ny = 2\n[u]\n[t.s]\nx = 3",
       "z key[0,1)\nz integer[4,5) 1\n"
       "t key[7,8)\nt table[6,9)\nt.y key[10,11)\nt.y integer[14,15) 2\n"
       "t.s key[23,24)\nt.s table[20,25)\nt.s.x key[26,27)\nt.s.x integer[30,31) 3\n"
       "u key[17,18)\nu table[16,19)\n"},
      {"an implied table keeps its first key and takes the span of its own header", "[a.b]\n[a]\n",
       "a key[1,2)\na table[6,9)\na.b key[3,4)\na.b table[0,5)\n"},
      {"array of tables: the first header's span, one table per header", "[[p]]\nx = 1\n[[p]]\n",
       "p key[2,3)\np array of tables[0,5)\n"
       "p[0] table[0,5)\np[0].x key[6,7)\np[0].x integer[10,11) 1\n"
       "p[1] table[12,17)\n"},
      {"sub-table of the last array element", "[[a]]\n[[a]]\n[a.b]\nc = 1",
       "a key[2,3)\na array of tables[0,5)\na[0] table[0,5)\na[1] table[6,11)\n"
       "a[1].b key[15,16)\na[1].b table[12,17)\n"
       "a[1].b.c key[18,19)\na[1].b.c integer[22,23) 1\n"},
      {"header below a table made by dotted keys", "[f]\na.b = 1\n[f.a.c]\n",
       "f key[1,2)\nf table[0,3)\nf.a key[4,5)\nf.a table[4,7)\n"
       "f.a.b key[6,7)\nf.a.b integer[10,11) 1\nf.a.c key[17,18)\nf.a.c table[12,19)\n"},
      {"integers",
       "a = +99\nb = -17\nc = 1_000\nd = 0xDEAD_beef\ne = 0o755\nf = 0b1101\n"
       "g = 9223372036854775807\nh = -9223372036854775808\ni = -0\nj = 0x7FFFFFFFFFFFFFFF",
       "a key[0,1)\na integer[4,7) 99\nb key[8,9)\nb integer[12,15) -17\n"
       "c key[16,17)\nc integer[20,25) 1000\nd key[26,27)\nd integer[30,41) 3735928559\n"
       "e key[42,43)\ne integer[46,51) 493\nf key[52,53)\nf integer[56,62) 13\n"
       "g key[63,64)\ng integer[67,86) 9223372036854775807\n"
       "h key[87,88)\nh integer[91,111) -9223372036854775808\n"
       "i key[112,113)\ni integer[116,118) 0\n"
       "j key[119,120)\nj integer[123,141) 9223372036854775807\n"},
      {"floats",
       "a = 3.14\nb = -2E-2\nc = 6.626e+3_4\nd = 1_0.0_1\ne = 0e0\nf = inf\n"
       "g = -inf\nh = +nan\ni = -nan\nj = 1e-400",
       "a key[0,1)\na float[4,8) 3.1400000000000001\n"
       "b key[9,10)\nb float[13,18) -0.02\n"
       "c key[19,20)\nc float[23,33) 6.6259999999999996e+34\n"
       "d key[34,35)\nd float[38,45) 10.01\n"
       "e key[46,47)\ne float[50,53) 0\n"
       "f key[54,55)\nf float[58,61) inf\n"
       "g key[62,63)\ng float[66,70) -inf\n"
       "h key[71,72)\nh float[75,79) nan\n"
       "i key[80,81)\ni float[84,88) -nan\n"
       "j key[89,90)\nj float[93,99) 0\n"},
      {"floats whose exponent is the smallest 64-bit integer read as zero",
       "a = 0.005e-9223372036854775808\nb = 1e-99999999999999999999",
       "a key[0,1)\na float[4,30) 0\nb key[31,32)\nb float[35,58) 0\n"},
      {"floats that look like dates or times at first", "a = 2.5e-3\nb = 1_2e-3",
       "a key[0,1)\na float[4,10) 0.0025000000000000001\nb key[11,12)\nb float[15,21) 0.012\n"},
      {"values that a table of plain rows reads back from the text, near its start and past",
       "a=1\nb = 123456789012345678\nc\t=\t-123456789012345678\nd= +12345678\ne =1234567\n"
       "f = +inf\ng = -inf\nh = true\ni = false\nj = 0\nk = -0\nl = 9",
       "a key[0,1)\na integer[2,3) 1\nb key[4,5)\nb integer[8,26) 123456789012345678\n"
       "c key[27,28)\nc integer[31,50) -123456789012345678\nd key[51,52)\nd integer[54,63) "
       "12345678\n"
       "e key[64,65)\ne integer[67,74) 1234567\nf key[75,76)\nf float[79,83) inf\n"
       "g key[84,85)\ng float[88,92) -inf\nh key[93,94)\nh boolean[97,101) true\n"
       "i key[102,103)\ni boolean[106,111) false\nj key[112,113)\nj integer[116,117) 0\n"
       "k key[118,119)\nk integer[122,124) 0\nl key[125,126)\nl integer[129,130) 9\n"},
      {"booleans", "t = true\nf = false",
       "t key[0,1)\nt boolean[4,8) true\nf key[9,10)\nf boolean[13,18) false\n"},
      {"date-times",
       "a = 1979-05-27T07:32:00Z\nb = 1979-05-27 00:32:00.999999-07:30\n"
       "c = 1979-05-27t07:32:00.1234567891\nd = 2024-02-29\ne = 23:59:60.5\n",
       "a key[0,1)\na offset date-time[4,24) 1979-05-27T07:32:00.000000000+0m\n"
       "b key[25,26)\nb offset date-time[29,61) 1979-05-27T00:32:00.999999000-450m\n"
       "c key[62,63)\nc local date-time[66,96) 1979-05-27T07:32:00.123456789\n"
       "d key[97,98)\nd local date[101,111) 2024-02-29\n"
       "e key[112,113)\ne local time[116,126) 23:59:60.500000000\n"},
      {"basic and literal strings",
       "a = \"tab\\there \\\"q\\\" \\\\ \\u00E9\\U0001F600\"\nb = 'C:\\x'\nc = \"\"\nd = \"é\"",
       "a key[0,1)\na string[4,41) \"tab\\there \\\"q\\\" \\\\ é😀\"\n"
       "b key[42,43)\nb string[46,52) \"C:\\\\x\"\n"
       "c key[53,54)\nc string[57,59) \"\"\n"
       "d key[60,61)\nd string[64,68) \"é\"\n"},
      {"multi-line strings",
       "a = \"\"\"\nline\r\n  two\"\"\"\"\"\nb = \"\"\"x \\\n\n   y\"\"\"\nc = '''\n\\n''''\n",
       "a key[0,1)\na string[4,24) \"line\\n  two\\\"\\\"\"\n"
       "b key[25,26)\nb string[29,44) \"x y\"\n"
       "c key[45,46)\nc string[49,59) \"\\\\n'\"\n"},
      {"arrays and inline tables, CRLF line ends",
       "a = [ 1, [\"x\"], { b.c = 2 }, ]\r\nd = [\r\n # c\r\n]\r\ne = {}\r\n",
       "a key[0,1)\na array[4,30)\na[0] integer[6,7) 1\na[1] array[9,14)\n"
       "a[1][0] string[10,13) \"x\"\na[2] inline table[16,27)\n"
       "a[2].b key[18,19)\na[2].b table[18,21)\na[2].b.c key[20,21)\na[2].b.c integer[24,25) 2\n"
       "d key[32,33)\nd array[36,46)\n"
       "e key[48,49)\ne inline table[52,54)\n"},
  };
  // The trace names the failing case. EXPECT_EQ keeps going, so one run reports every wrong case.
  for (const ValidCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dump(c.input), c.want);
  }
}

// Short decimals of every length and sign.
TEST(ShortDecimal, ReadsEveryLengthAndSign) {
  // 18 digits is the most the short decimal rule accepts, and the first digit is not zero. Every
  // prefix is therefore itself a short decimal.
  const std::string digits = "918273645546372819";
  // Each length from 1 to 18 is tried with no sign, "+" and "-". For length 3 with "-", the text
  // is "-918" and the expected value is -918.
  for (std::size_t length = 1; length <= digits.size(); ++length) {
    for (const std::string_view sign : {"", "+", "-"}) {
      const std::string written = std::string(sign) + digits.substr(0, length);
      SCOPED_TRACE(quoted(written));
      // std::stoll serves as the reference reading of the same text.
      EXPECT_EQ(toml::detail::short_decimal_value(written), std::stoll(written));
    }
  }
}

// `message` is the complete, possibly multi-line, text of base::to_string. `span` is the half-open
// byte range the error points at.
struct ErrorCase {
  std::string_view name;
  std::string_view input;
  std::string_view message;
  base::Span span;
};

// A repeated key points at its second occurrence, as "lid = 1\nlid = 2" gives {8, 11}. An escaped
// key's span covers the whole quoted key, {7, 16}. Errors about extending a non-table point at the
// segment that names the non-table.
TEST(Parse, StructuralErrors) {
  const ErrorCase cases[] = {
      {"root key twice", "lid = 1\nlid = 2", "duplicate key `lid` in document root", {8, 11}},
      {"metric twice",
       "[metrics]\nusers = 1\nusers = 2",
       "duplicate key `users` in table `metrics`",
       {20, 25}},
      {"nested table name, quoted segment",
       "[a.\"b c\"]\nx = 1\nx = 2",
       "duplicate key `x` in table `a.\"b c\"`",
       {16, 17}},
      {"dotted key twice", "a.b = 1\na.b = 2", "duplicate key `b` in table `a`", {10, 11}},
      {"inside an inline table",
       "t = { x = 1, x = 2 }",
       "duplicate key `x` in table `t`",
       {13, 14}},
      {"escaped key equal to a bare one",
       "ab = 1\n\"a\\u0062\" = 2",
       "duplicate key `ab` in document root",
       {7, 16}},
      {"header twice", "[a]\n[a]", "duplicate key `a` in document root", {5, 6}},
      {"header over a dotted table", "a.b = 1\n[a]", "duplicate key `a` in document root", {9, 10}},
      {"dotted keys into a header's table",
       "[a.b]\n[a]\nb.c = 1",
       "duplicate key `b` in table `a`",
       {10, 11}},
      {"array of tables over a table", "[a]\n[[a]]", "duplicate key `a` in document root", {6, 7}},
      {"array of tables over an array",
       "a = []\n[[a]]",
       "duplicate key `a` in document root",
       {9, 10}},
      {"extend an integer",
       "a = 1\na.b = 2",
       "dotted key `a` attempted to extend non-table type (integer)",
       {6, 7}},
      {"extend through two segments",
       "x.y = 's'\nx.y.z = 1",
       "dotted key `x.y` attempted to extend non-table type (string)",
       {12, 13}},
      {"extend an inline table",
       "a = {}\na.b = 1",
       "dotted key `a` attempted to extend non-table type (inline table)",
       {7, 8}},
      {"header through an inline table",
       "a = {}\n[a.b]",
       "dotted key `a` attempted to extend non-table type (inline table)",
       {8, 9}},
      {"header through an array",
       "a = [1]\n[a.b]",
       "dotted key `a` attempted to extend non-table type (array)",
       {9, 10}},
      {"dotted key into an array of tables",
       "[[t.a]]\n[t]\na.x = 1",
       "dotted key `a` attempted to extend non-table type (array of tables)",
       {12, 13}},
      {"extend a date",
       "d = 2024-01-01\nd.x = 1",
       "dotted key `d` attempted to extend non-table type (local date)",
       {15, 16}},
      {"integer above the range", "a = 9223372036854775808", "value is out of range", {4, 23}},
      {"integer below the range",
       "a = -9_223_372_036_854_775_809",
       "value is out of range",
       {4, 30}},
      {"hexadecimal above the range",
       "a = 0x8000_0000_0000_0000",
       "value is out of range",
       {4, 25}},
      {"float above the range", "a = 1.5e309", "value is out of range", {4, 11}},
      {"float whose exponent is the largest 64-bit integer",
       "a = 3333333.9e9223372036854775807",
       "value is out of range",
       {4, 33}},
  };
  // ASSERT_FALSE ends the current case if the document parsed, so error() is never read on a
  // success.
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto document = toml::parse(c.input);
    ASSERT_FALSE(document);
    EXPECT_EQ(base::to_string(document.error()), c.message);
    EXPECT_EQ(document.error().span(), c.span);
  }
}

// Keys of a section are checked for repeats in bulk; the error first in the text must still
// be the one reported, whichever way round the two are found.
TEST(Parse, ReportsTheErrorThatComesFirst) {
  // Each case holds two faults, and the expected error is always the one earlier in the text,
  // whether that is the repeat or the syntax error.
  const ErrorCase cases[] = {
      {"repeat, then a syntax error",
       "a = 1\na = 2\nb = [",
       "duplicate key `a` in document root",
       {6, 7}},
      {"repeat whose value is broken",
       "a = 1\na = [1 2]",
       "duplicate key `a` in document root",
       {6, 7}},
      {"syntax error, then a repeat",
       "a = [1 2]\na = 1",
       "invalid array\nexpected `,`, `]`",
       {7, 8}},
      {"repeat inside an inline table, then a syntax error",
       "t = {x = 1, x = 2, y = }",
       "duplicate key `x` in table `t`",
       {12, 13}},
      {"section repeat before a repeat in a later inline table",
       "a = 1\na = {b = 1, b = 2}",
       "duplicate key `a` in document root",
       {6, 7}},
      {"repeat, then a repeated header",
       "[t]\na = 1\na = 2\n[t]",
       "duplicate key `a` in table `t`",
       {10, 11}},
      {"repeat, then a dotted key through an integer",
       "a = 1\nb = 1\nb = 2\na.c = 1",
       "duplicate key `b` in document root",
       {12, 13}},
      {"repeat among many keys, then a syntax error",
       [] {
         // Static storage keeps the string alive after the lambda returns, so the string_view
         // stored in the case stays valid.
         static std::string text;
         // Lines "k0 = 1\n" to "k9 = 1\n" take 7 bytes each (70 in all) and k10 to k99 take 8
         // bytes each (720), so the repeated "k7" starts at byte 790 and spans [790, 792).
         for (int i = 0; i < 100; ++i) text += "k" + std::to_string(i) + " = 1\n";
         text += "k7 = 2\nbad";
         return std::string_view(text);
       }(),
       "duplicate key `k7` in document root",
       {790, 792}},
      {"repeat among many keys, then a broken value",
       [] {
         static std::string text;
         for (int i = 0; i < 100; ++i) text += "k" + std::to_string(i) + " = 1\n";
         text += "k7 = 2\nz = [1 2]";
         return std::string_view(text);
       }(),
       "duplicate key `k7` in document root",
       {790, 792}},
      {"repeat in a large inline table, then a broken value",
       [] {
         // "t = {" is 5 bytes, "k0 = 1, " to "k9 = 1, " add 80 and k10 to k19 add 90. The repeated
         // "k3" therefore starts at 175 and spans [175, 177).
         static std::string text = "t = {";
         for (int i = 0; i < 20; ++i) text += "k" + std::to_string(i) + " = 1, ";
         text += "k3 = 2, z = [1 2]}";
         return std::string_view(text);
       }(),
       "duplicate key `k3` in table `t`",
       {175, 177}},
      {"dotted key after a plain one",
       "a = 1\na.b = 2",
       "dotted key `a` attempted to extend non-table type (integer)",
       {6, 7}},
  };
  // Same checks as the structural cases; the kind of the error is not compared here.
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto document = toml::parse(c.input);
    ASSERT_FALSE(document);
    EXPECT_EQ(base::to_string(document.error()), c.message);
    EXPECT_EQ(document.error().span(), c.span);
  }
}

// `count` segments "a" joined by dots.
std::string dotted(int count) {
  // The result is 2 * count - 1 bytes long, and segment i, counting from zero, starts at byte 2 *
  // i. For example, 3 gives "a.a.a".
  std::string key = "a";
  for (int i = 1; i < count; ++i) key += ".a";
  return key;
}

// What a parse in a child process reported, and how far the child's peak resident size
// grew during the parse alone.
struct ChildParse {
  std::string message;
  long peak_growth_kib = -1;
};

// ru_maxrss is the process's peak resident size, in KiB on Linux. It never decreases, so a
// difference of two readings is how far a step pushed the peak above its earlier level.
long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Builds the text with `make` and parses it in a child process, so that the parent's own
// peak does not hide the parse's.
ChildParse parse_in_child(std::string (*make)()) {
  // The child reports back through this pipe: pipe_ends[0] is read by the parent and pipe_ends[1]
  // is written by the child.
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_ends[0]);
    // The text is built inside the child, after the fork, so the parent never holds it. Its own
    // memory is already in the peak before the first reading.
    const std::string text = make();
    const long before = peak_kib();
    const auto document = toml::parse(text);
    const long grown = peak_kib() - before;
    // The report is the peak growth in KiB on its first line, then "parsed" or the error message.
    const std::string report =
        std::to_string(grown) + "\n" + (document ? "parsed" : base::to_string(document.error()));
    const bool written =
        write(pipe_ends[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    // _exit ends the child without running exit handlers or the test framework's teardown. Its
    // status tells the parent whether the whole report was written.
    _exit(written ? 0 : 1);
  }
  // The parent closes its copy of the write end. Otherwise read would never see end-of-file after
  // the child exits.
  close(pipe_ends[1]);
  std::string report;
  char buffer[256];
  // Reads until end-of-file, which comes when the child's write end closes at exit.
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    report.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipe_ends[0]);
  int status = 0;
  // A failed fork, a failed wait, an abnormal end or a nonzero status all return the empty result.
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return {};
  }
  const std::size_t line_end = report.find('\n');
  if (line_end == std::string::npos) return {};
  // Splits the report at its first newline into the growth number and the message.
  return {report.substr(line_end + 1), std::stol(report.substr(0, line_end))};
}

// A repeated key ends the parse where it stands: 60 MiB of one repeated line must not
// be read into a document first (that took 700 MiB).
TEST(Parse, StopsAtARepeatedKeyInBoundedMemory) {
  // The string reserves 60 MiB and is filled with "a = 1\n" while another line fits. The first
  // repeat is the second line, at byte 6.
  const ChildParse parsed = parse_in_child([] {
    constexpr std::string_view line = "a = 1\n";
    std::string text;
    text.reserve(std::size_t{60} << 20);
    while (text.size() + line.size() <= text.capacity()) text += line;
    return text;
  });
  // The parse must stop at that first repeat. A growth under 4 MiB against a 60 MiB text shows the
  // rest was not built into a document.
  EXPECT_EQ(parsed.message, "duplicate key `a` in document root");
  EXPECT_GE(parsed.peak_growth_kib, 0);
  EXPECT_LT(parsed.peak_growth_kib, 4 * 1024);
}

TEST(Parse, RecursionLimit) {
  // Exactly max_nesting_depth nested arrays, dotted segments or header segments must still parse;
  // the cases below go one level past.
  const std::string at_limit = "a = " + std::string(toml::max_nesting_depth, '[') +
                               std::string(toml::max_nesting_depth, ']');
  EXPECT_TRUE(toml::parse(at_limit));
  EXPECT_TRUE(toml::parse(dotted(toml::max_nesting_depth) + " = 1"));
  EXPECT_TRUE(toml::parse("[" + dotted(toml::max_nesting_depth) + "]"));
  // The segment past the limit, "a" at offset 2 * max_nesting_depth of the key.
  const std::size_t past_segment = std::size_t{2} * toml::max_nesting_depth;
  struct Case {
    std::string_view name;
    std::string input;
    std::size_t at;
  };
  // The error points at the first byte that opens a level past the limit. For arrays that is the
  // '[' at 4 + max_nesting_depth. Each "{b=" unit is 3 bytes and each "[{b=" unit is 4 bytes
  // opening two levels, which gives the other offsets. The header cases add the 1 or 2 bytes of
  // their opening brackets.
  const Case cases[] = {
      {"arrays", "a = " + std::string(200'000, '['), 4 + toml::max_nesting_depth},
      {"inline tables",
       "a = " +
           [] {
             std::string s;
             for (int i = 0; i < 1000; ++i) s += "{b=";
             return s;
           }(),
       4 + 3 * toml::max_nesting_depth},
      {"mixed",
       "a = " +
           [] {
             std::string s;
             for (int i = 0; i < 1000; ++i) s += "[{b=";
             return s;
           }(),
       4 + 4 * (toml::max_nesting_depth / 2)},
      {"dotted key", dotted(200'000) + " = 1", past_segment},
      {"dotted key in an inline table", "t = {" + dotted(200'000) + " = 1}", 5 + past_segment},
      {"table header", "[" + dotted(200'000) + "]", 1 + past_segment},
      {"array of tables header", "[[" + dotted(toml::max_nesting_depth + 1) + "]]",
       2 + past_segment},
  };
  // Besides the message and the one-byte span, the error must be of kind RecursionLimit rather
  // than Syntax.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto document = toml::parse(c.input);
    ASSERT_FALSE(document);
    EXPECT_EQ(base::to_string(document.error()), "recursion limit exceeded");
    EXPECT_EQ(document.error().span(), (base::Span{c.at, c.at + 1}));
    EXPECT_EQ(document.error().kind(), toml::ParseError::Kind::RecursionLimit);
  }
}

// A message names the construct, then the expected items, then sometimes a reason, one per line.
// At the end of the text the span is empty, as "a = 'abc" gives {8, 8}.
TEST(Parse, SyntaxErrors) {
  const ErrorCase cases[] = {
      {"no value", "a = \n", "expected value", {4, 5}},
      {"missing equals", "a b = 1", "invalid key-value pair\nexpected `.`, `=`", {2, 3}},
      {"no key", "= 1", "invalid key\nexpected letter, digit, `_`, `-`, `\"`, `'`", {0, 1}},
      {"multi-line key",
       "\"\"\"k\"\"\" = 1",
       "invalid key\na key cannot be a multi-line string",
       {0, 3}},
      {"text after a value",
       "a = 1 2",
       "invalid key-value pair\nexpected newline, comment",
       {6, 7}},
      {"text after a header", "[a] b", "invalid table header\nexpected newline, comment", {4, 5}},
      {"unclosed header", "[a\nb = 1", "invalid table header\nexpected `.`, `]`", {2, 3}},
      {"unclosed array header", "[[a]\n", "invalid array of tables header\nexpected `]]`", {4, 5}},
      {"unquoted string",
       "a = hello",
       "invalid string\nexpected `\"`, `'`\na string needs quotes",
       {4, 9}},
      {"bad boolean", "a = True", "invalid boolean\nexpected `true`", {4, 8}},
      {"unclosed string", "a = \"abc\nb = 1", "invalid string\nexpected `\"`", {8, 9}},
      {"unclosed string at the end", "a = 'abc", "invalid string\nexpected `'`", {8, 8}},
      {"unclosed multi-line string",
       "a = \"\"\"abc",
       "invalid string\nexpected `\"\"\"`",
       {10, 10}},
      {"unknown escape", "a = \"x\\qy\"", "invalid string\nunknown escape sequence", {6, 8}},
      {"short unicode escape",
       "a = \"\\u12\"",
       "invalid string\nexpected hexadecimal digit",
       {9, 10}},
      {"surrogate escape",
       "a = \"\\uD800\"",
       "invalid string\nescape is not a Unicode scalar value",
       {5, 11}},
      {"control character",
       "a = \"\x01\"",
       "invalid string\ncontrol characters must be escaped",
       {5, 6}},
      {"invalid UTF-8 in a string", "a = \"\xC3\x28\"", "invalid string\ninvalid UTF-8", {5, 6}},
      {"invalid UTF-8 in a comment", "# \xFF\n", "invalid comment\ninvalid UTF-8", {2, 3}},
      {"DEL in a comment",
       "a = 1 # \x7F",
       "invalid comment\ncontrol characters must be escaped",
       {8, 9}},
      {"bare carriage return", "a = 1\rb = 2", "carriage return without line feed", {5, 6}},
      {"four quotes closing",
       "a = \"\"\"x\"\"\"\"\"\"",
       "invalid string\nmore than two quotes in a row inside a multi-line string",
       {8, 14}},
      {"leading zero", "a = 012", "invalid integer\nleading zeros are not allowed", {4, 5}},
      {"double underscore",
       "a = 1__0",
       "invalid integer\nan underscore must stand between two digits",
       {5, 6}},
      {"trailing underscore",
       "a = 1_",
       "invalid integer\nan underscore must stand between two digits",
       {5, 6}},
      {"letters after digits", "a = 12ab", "invalid integer\nexpected digit", {6, 7}},
      {"signed hexadecimal",
       "a = -0x1",
       "invalid integer\nhexadecimal, octal and binary integers take no sign",
       {4, 5}},
      {"upper-case prefix",
       "a = 0B1",
       "invalid integer\nthe prefixes 0x, 0o and 0b are lower case",
       {4, 6}},
      {"bad octal digit", "a = 0o8", "invalid integer\nexpected octal digit", {6, 7}},
      {"float without fraction digits", "a = 1.e5", "invalid float\nexpected digit", {6, 7}},
      {"float with leading dot", "a = .5", "invalid float\nexpected digit", {4, 5}},
      {"float leading zero", "a = 03.14", "invalid float\nleading zeros are not allowed", {4, 5}},
      {"exponent without digits", "a = 1e+", "invalid float\nexpected digit", {7, 7}},
      {"month 13", "a = 2024-13-01", "invalid date-time\nmonth must be from 01 to 12", {9, 11}},
      {"30 February",
       "a = 2023-02-29",
       "invalid date-time\nday is out of range for the month",
       {12, 14}},
      {"hour 24", "a = 24:00:00", "invalid date-time\nhour must be from 00 to 23", {4, 6}},
      {"second 61", "a = 00:00:61", "invalid date-time\nsecond must be from 00 to 60", {10, 12}},
      {"no seconds", "a = 07:32", "invalid date-time\nexpected `:`", {9, 9}},
      {"bad offset",
       "a = 1979-05-27T07:32:00+24:00",
       "invalid date-time\noffset must be from -23:59 to +23:59",
       {24, 26}},
      {"date then junk", "a = 1979-05-27X", "invalid date-time\nexpected `T`, space", {14, 15}},
      {"array missing comma", "a = [1 2]", "invalid array\nexpected `,`, `]`", {7, 8}},
      {"array double comma", "a = [1,,2]", "invalid array\nexpected value, `]`", {7, 8}},
      {"unclosed array", "a = [1,", "invalid array\nexpected value, `]`", {7, 7}},
      {"inline table trailing comma",
       "a = {b = 1,}",
       "invalid inline table\nexpected key\nan inline table takes no trailing comma",
       {11, 12}},
      {"inline table over lines",
       "a = {b = 1\n}",
       "invalid inline table\nexpected `,`, `}`\nan inline table must stay on one line",
       {10, 11}},
  };
  // Every case here must also be of kind Syntax, which separates these errors from the recursion
  // limit.
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto document = toml::parse(c.input);
    ASSERT_FALSE(document);
    EXPECT_EQ(base::to_string(document.error()), c.message);
    EXPECT_EQ(document.error().span(), c.span);
    EXPECT_EQ(document.error().kind(), toml::ParseError::Kind::Syntax);
  }
}

// One string for either outcome, an error with its span or the full dump, so a single comparison
// checks both successes and failures.
std::string outcome(const base::Result<toml::Document, toml::ParseError>& document) {
  if (!document) {
    return "error " + span_text(document.error().span()) + ": " + base::to_string(document.error());
  }
  std::string out;
  dump_table(out, "", document->root());
  return out;
}

// The reader takes a shortcut for the common line `key = 123` (or `key = inf`); every
// line must read the same with and without it, including the errors of lines that only
// look like one and of keys given twice. Documents of random lines built from pieces near
// the shortcut's edges.
TEST(Parse, PlainLinesReadAsTheGeneralRulesReadThem) {
  // Keys and numbers of many lengths, numbers around the limit of the short decimal rule,
  // and the bytes that border the ranges of key characters.
  constexpr std::string_view keys[] = {"a",
                                       "b",
                                       "k-1",
                                       "K_2",
                                       "0",
                                       "a.b",
                                       "\"a\"",
                                       "a b",
                                       "abcdefgh",
                                       "abcdefgh9",
                                       "Zz-09_azAZ-long17",
                                       "a@b",
                                       "a[b",
                                       "a`b",
                                       "a{b",
                                       "a/b:",
                                       "a\x7F",
                                       "key\xC3\xA9"};
  // " " has no `=` at all, so some lines must fail in both readers alike.
  constexpr std::string_view equals[] = {"=", " = ", "\t=\t", "  =", "= ", " "};
  // Values sit around the 18-digit limit and include leading zeros, signs, `inf` look-alikes, the
  // empty value and other kinds. Each one either takes the shortcut or has to fall back to the
  // general rules.
  constexpr std::string_view values[] = {"0",
                                         "7",
                                         "12345678",
                                         "987654321",
                                         "1234567890123456",
                                         "98765432109876543",
                                         "4294967295",
                                         "10000000000000000",
                                         "00",
                                         "012",
                                         "123456789012345678",
                                         "1234567890123456789",
                                         "9223372036854775807",
                                         "99999999999999999999",
                                         "inf",
                                         "+inf",
                                         "-inf",
                                         "infinity",
                                         "inf1",
                                         "nan",
                                         "+1",
                                         "-1",
                                         "1_000",
                                         "1.5",
                                         "1e5",
                                         "0x1F",
                                         "1979-05-27",
                                         "07:32:00",
                                         "true",
                                         "\"s\"",
                                         "[1]",
                                         "{}",
                                         "",
                                         "1a"};
  // Ends include a lone "\r", trailing text, a comment and "", where the last line meets the end
  // of the text.
  constexpr std::string_view ends[] = {"\n",     "\r\n", " \n", "\t\r\n", " # c\n", "\r",
                                       "\r\r\n", " x\n", "",    "\n\n",   "   "};
  // "" appears twice, so two of every five picks give a document with no header; the others start
  // in a table, an array of tables or a sub-table.
  constexpr std::string_view headers[] = {"", "", "[t]\n", "[[t]]\n", "x = 1\n[t.u]\n"};
  // A fixed seed makes the 4000 documents the same on every run, so a failure can be reproduced.
  std::uint32_t state = 12345;
  const auto pick = [&state](const auto& pieces) {
    // A linear congruential step; the index uses the bits from 16 up, whose period is longer than
    // that of the low bits.
    state = state * 1103515245 + 12345;
    return pieces[(state >> 16) % std::size(pieces)];
  };
  for (int n = 0; n < 4000; ++n) {
    std::string text(pick(headers));
    // Documents hold from 1 to 24 lines, cycling with n.
    const int lines = 1 + n % 24;
    for (int i = 0; i < lines; ++i) {
      text += pick(keys);
      text += pick(equals);
      text += pick(values);
      text += pick(ends);
    }
    SCOPED_TRACE(quoted(text));
    // Parser with `plain_lines` false reads every line by the general rules. The second parser
    // uses the shortcut on the same text.
    toml::detail::Parser general(text, false);
    toml::detail::Parser shortcut(text, true);
    // ASSERT stops at the first difference, and the trace prints that document quoted.
    ASSERT_EQ(outcome(shortcut.parse_document()), outcome(general.parse_document()));
  }
}

// The last line's key has an escape, so it cannot be a plain row. Storing it converts the table's
// rows to stored entries, and lookups are then checked on the converted table.
TEST(Table, FindsKeysInSmallAndLargeTables) {
  // 70000 entries take more than 2 MiB: the storage moves from the heap to mappings.
  for (const int count : {3, 8, 9, 5000, 70000}) {
    SCOPED_TRACE(count);
    std::string text = "[t]\n";
    for (int i = 0; i < count; ++i)
      text += "k" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    text += "\"q\\u0041\" = -1\n";
    const auto document = toml::parse(text);
    ASSERT_TRUE(document) << base::to_string(document.error());
    const std::optional<toml::Value> t = document->root().find("t");
    ASSERT_TRUE(t);
    const toml::Table& table = t->as_table();
    // Every generated key plus the escaped one, so count + 1.
    EXPECT_EQ(table.size(), static_cast<std::size_t>(count) + 1);
    // A finished table is scanned: a sample of a large one, with its last key, will do.
    std::vector<int> sample;
    // Tables over 100 entries are sampled every 97 keys; the last key is always added.
    const int step = count > 100 ? 97 : 1;
    for (int i = 0; i < count; i += step) sample.push_back(i);
    sample.push_back(count - 1);
    for (const int i : sample) {
      const std::optional<toml::Value> v = table.find("k" + std::to_string(i));
      ASSERT_TRUE(v) << i;
      EXPECT_EQ(v->as_integer(), i);
    }
    ASSERT_TRUE(table.find("qA"));
    EXPECT_EQ(table.find("qA")->as_integer(), -1);
    // "k" is a prefix of every key but not a key itself, and the empty key is absent too; both
    // lookups must miss.
    EXPECT_FALSE(table.find("k"));
    EXPECT_FALSE(table.find(""));
    // The first and the last key repeated are caught whether the table is indexed or not,
    // and once its index was sized ahead for a long table.
    for (const int repeated : {0, count - 1}) {
      const auto twice = toml::parse(text + "k" + std::to_string(repeated) + " = 0\n");
      ASSERT_FALSE(twice);
      EXPECT_EQ(base::to_string(twice.error()),
                "duplicate key `k" + std::to_string(repeated) + "` in table `t`");
    }
  }
}

TEST(Array, KeepsEveryElementOfALargeArray) {
  // 150000 values of 24 bytes each take about 3.6 MB. The trailing comma before `]` is allowed.
  constexpr int count = 150'000;  // 24-byte values: past 2 MiB
  std::string text = "a = [";
  for (int i = 0; i < count; ++i) text += std::to_string(i) + ",";
  text += "]";
  const auto document = toml::parse(text);
  ASSERT_TRUE(document) << base::to_string(document.error());
  const toml::Array& array = document->root().find("a")->as_array();
  ASSERT_EQ(array.size(), static_cast<std::size_t>(count));
  // ASSERT stops at the first wrong element instead of reporting thousands.
  for (int i = 0; i < count; ++i) ASSERT_EQ(array[static_cast<std::size_t>(i)].as_integer(), i);
}

TEST(Document, StaysValidWhenMoved) {
  // `text` outlives both documents, because a document borrows from the text. The value of `a` has
  // an escape, so it is not a slice of the text and must survive the moves on its own.
  const std::string text = "a = \"x\\ty\"\n[t]\nb = [1, 2]\n";
  auto parsed = toml::parse(text);
  ASSERT_TRUE(parsed);
  // Moved out of the result and then moved again, so both the move from the result and Document's
  // own move are exercised.
  toml::Document document = std::move(parsed).value();
  toml::Document moved = std::move(document);
  EXPECT_EQ(moved.root().find("a")->as_string(), "x\ty");
  EXPECT_EQ(moved.root().find("t")->as_table().find("b")->as_array()[1].as_integer(), 2);
}

TEST(ValueDeathTest, WrongKindAborts) {
  const auto document = toml::parse("a = 1");
  ASSERT_TRUE(document);
  const toml::Value a = *document->root().find("a");
  // An integer read as a string, or as an array, must abort the process. The empty pattern accepts
  // any output.
  EXPECT_DEATH((void)a.as_string(), "");
  EXPECT_DEATH((void)a.as_array()[0], "");
}

}  // namespace
