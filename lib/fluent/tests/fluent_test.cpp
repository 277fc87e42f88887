/*
 * Tests the parser and the bundle together. It covers parse_resource's error kinds, details and
 * byte spans, the nesting limits, and where one-line values end. It covers Bundle formatting with
 * arguments, references, selects, isolation marks, the expansion limit, clashes and pointer
 * stability, then format_number and a sweep over damaged input. Error lists are flattened into
 * single strings, so each table case checks all of its errors in one comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/text_sink.h"
#include "fluent/bundle.h"
#include "fluent/parser.h"

namespace {

using namespace std::string_view_literals;

// Each error becomes "Kind(detail) begin..end;" with byte offsets; no errors give an empty string,
// which the tests use for "valid".
std::string errors_text(const std::vector<fluent::SyntaxError>& errors) {
  std::string text;
  for (const fluent::SyntaxError& e : errors) {
    text += base::to_string(e) + " " + std::to_string(e.span().begin) + ".." +
            std::to_string(e.span().end) + ";";
  }
  return text;
}

TEST(ParseResource, ReportsEachJunkWithKindDetailAndSpan) {
  struct Case {
    std::string_view name, source, want;
  };
  // Spans are byte offsets in the source. In "key\n" the error 3..4 is the newline where "=" was
  // expected. In "two junks" the last span 21..21 is empty, at the very end of the text.
  const Case cases[] = {
      {"valid", "a = A\n-b = B\n    .c = C\n", ""},
      {"missing equals", "key\n", "ExpectedToken(=) 3..4;"},
      {"missing value", "key =\n", "ExpectedMessageField(key) 5..6;"},
      {"term without value", "-t =\n    .a = A\n", "ExpectedTermValue(t) 4..5;"},
      {"bad identifier start", "0x = 1\n", "ExpectedEntry 0..1;"},
      {"indented first line", "  a = 1\n", "ExpectedEntry 0..1;"},
      {"comment without blank", "#x\n", "ExpectedLineEnd 1..2;"},
      {"unclosed placeable", "a = { 1\n", "ExpectedToken(}) 8..8;"},
      {"closing brace in text", "a = 1 }\n", "UnbalancedClosingBrace 6..7;"},
      {"unknown escape", "a = {\"\\x\"}\n", "UnknownEscapeSequence(\\x) 6..8;"},
      {"short unicode escape", "a = {\"\\u41\"}\n", "InvalidUnicodeEscapeSequence(\\u41\") 6..11;"},
      // The detail and the span take the whole character after the escape, never a part.
      {"unknown escape of a two-byte character", "a = {\"\\\u06a3\"}\n",
       "UnknownEscapeSequence(\\\u06a3) 6..9;"},
      {"short unicode escape before a three-byte character", "a = {\"\\u4\u20ac\"}\n",
       "InvalidUnicodeEscapeSequence(\\u4\u20ac) 6..12;"},
      {"unterminated string", "a = {\"abc\n", "UnterminatedStringLiteral 5..9;"},
      {"lowercase function", "a = {fun()}\n", "InvalidFunctionName(fun) 5..8;"},
      {"message as selector", "a = {b ->\n *[x] X\n}\n", "InvalidSelector 5..6;"},
      {"term attribute in placeable", "a = {-t.x}\n", "TermAttributeAsPlaceable(x) 5..9;"},
      {"positional after named", "a = {F(x: 1, 2)}\n", "PositionalArgumentFollowsNamed 6..15;"},
      {"named twice", "a = {F(x: 1, x: 2)}\n", "DuplicatedNamedArgument(x) 6..18;"},
      {"no default variant", "a = {$x ->\n [a] A\n}\n", "MissingDefaultVariant 17..18;"},
      {"two default variants", "a = {$x ->\n *[a] A\n *[b] B\n}\n",
       "MultipleDefaultVariants 18..26;"},
      // The first error lies past its Junk: the placeable may span lines.
      {"two junks and a good entry", "a = {\nb = B\n}\nc = {x\n",
       "ExpectedToken(}) 8..9;ExpectedEntry 12..13;ExpectedToken(}) 21..21;"},
  };
  // Each case parses on its own, so one failing case does not hide the others.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errors_text(fluent::parse_resource(c.source).errors), c.want);
  }
}

TEST(ParseResource, DeepNestingIsAnErrorNotACrash) {
  struct Case {
    std::string_view name, open, close;
  };
  // Each case nests its open text 20000 times around a literal; "unclosed placeables" never closes
  // them.
  const Case cases[] = {
      {"placeables", "{", "}"},           {"calls", "F(", ")"},
      {"selects", "{$x ->\n*[a]", "\n}"}, {"unclosed placeables", "{", ""},
      {"term arguments", "-t(", ")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The outer "a = {" and the trailing "}" wrap the nesting in one message, and "b = B" follows
    // it to test recovery.
    std::string source = "a = {";
    for (int i = 0; i < 20000; ++i) source += c.open;
    source += "1";
    for (int i = 0; i < 20000; ++i) source += c.close;
    source += "}\nb = B\n";
    const fluent::ParseResult parsed = fluent::parse_resource(source);
    // Exactly one error: the parser reports the depth once rather than once per level.
    ASSERT_EQ(parsed.errors.size(), 1u);
    EXPECT_EQ(parsed.errors[0].kind(), fluent::SyntaxError::Kind::NestingTooDeep);
    // The over-deep message becomes Junk at index 0, and parsing resumes so "b" is still a
    // Message.
    ASSERT_EQ(parsed.resource.body.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<fluent::Message>(parsed.resource.body[1]));
  }
}

// Forty levels of braces parse cleanly, so the depth limit allows at least that many.
TEST(ParseResource, ShallowNestingIsFine) {
  std::string source = "a = ";
  for (int i = 0; i < 40; ++i) source += "{";
  source += "1";
  for (int i = 0; i < 40; ++i) source += "}";
  EXPECT_TRUE(fluent::parse_resource(source).errors.empty());
}

// Parse errors and clashes fail the calling test. Isolation is turned off so outputs compare with
// plain text.
fluent::Bundle bundle_of(std::string_view source) {
  fluent::ParseResult parsed = fluent::parse_resource(source);
  EXPECT_EQ(errors_text(parsed.errors), "");
  fluent::Bundle bundle({"en"});
  bundle.set_use_isolating(false);
  EXPECT_TRUE(bundle.add_resource(std::move(parsed.resource)));
  return bundle;
}

// The rendered list puts each error on its own line after "\n  ", as the expected strings show;
// the sink's result is ignored.
std::string render_errors(const std::vector<fluent::FormatError>& errors) {
  base::StringSink sink;
  (void)fluent::render_error_list(sink, errors);
  return std::move(sink).str();
}

TEST(Bundle, FormatsPatterns) {
  const fluent::Bundle bundle = bundle_of(
      "plain = Plain text\n"
      "multi =\n    First\n      second\n"
      "var = Hello, {$name}!\n"
      "count = {$n} items\n"
      "ref = See {plain}\n"
      "attr = {multi.title}\n"
      "multi-attr = x\n    .title = Title\n"
      "term = {-brand}\n"
      "term-args = {-thing(case: \"gen\")}\n"
      "-brand = Brand\n"
      "-thing = {$case ->\n   [gen] of thing\n  *[nom] thing\n}\n"
      "select = {$n ->\n  [0] none\n  [one] one\n *[other] many\n}\n"
      "literals = {\"q\\\"\\\\\\u0041\\U01F600\"} {-1.50} {7}\n"
      "term-attr-select = {-brand.kind ->\n  [company] Co\n *[other] Other\n}\n"
      "-brand-kind = x\n"
      "no-value =\n    .a = A\n"
      "uses-no-value = {no-value}\n"
      "missing = {nothing} {-nothing} {$nothing} {FUN()} {multi-attr.none}\n"
      "empty = {\"\"}\n"
      "cycle = {cycle-b}\n"
      "cycle-b = {cycle}\n"
      "self-term = {-self}\n"
      "-self = {-self}\n");
  // "args" gives n = 3 and a name; "zero" gives n = 0 and a case for term arguments.
  fluent::Arguments args;
  args.set("name", std::string("Ann"));
  args.set("n", fluent::Number{3, 0});
  fluent::Arguments zero;
  zero.set("n", fluent::Number{0, 0});
  zero.set("case", std::string("gen"));
  struct Case {
    std::string_view id;
    const fluent::Arguments* args;
    std::string_view want, want_errors;
  };
  const Case cases[] = {
      {"plain", nullptr, "Plain text", ""},
      {"multi", nullptr, "First\n  second", ""},
      {"var", &args, "Hello, Ann!", ""},
      {"var", nullptr, "Hello, {$name}!", "\n  Unknown variable: $name"},
      {"count", &args, "3 items", ""},
      {"ref", nullptr, "See Plain text", ""},
      {"term", nullptr, "Brand", ""},
      {"term-args", &zero, "of thing", ""},
      {"select", &args, "many", ""},
      {"select", &zero, "none", ""},
      {"select", nullptr, "many", "\n  Unknown variable: $n"},
      {"literals", nullptr, "q\"\\A\xF0\x9F\x98\x80 -1.50 7", ""},
      {"term-attr-select", nullptr, "Other", "\n  Unknown attribute: -brand.kind"},
      {"uses-no-value", nullptr, "{no-value}", "\n  No value: no-value"},
      {"missing", nullptr, "{nothing} {-nothing} {$nothing} {FUN()} {multi-attr.none}",
       "\n  Unknown message: nothing\n  Unknown term: -nothing\n  Unknown variable: $nothing"
       "\n  Unknown function: FUN()\n  Unknown attribute: multi-attr.none"},
      {"empty", nullptr, "", ""},
      {"cycle", nullptr, "{???}", "\n  Cyclic reference: cycle"},
      {"self-term", nullptr, "{???}", "\n  Cyclic reference: -self"},
  };
  // Every case starts a fresh error list, so want_errors holds only that call's errors, in the
  // order they arose.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const fluent::Message* message = bundle.get_message(c.id);
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(message->value);
    std::vector<fluent::FormatError> errors;
    EXPECT_EQ(bundle.format_pattern(*message->value, c.args, errors), c.want);
    EXPECT_EQ(render_errors(errors), c.want_errors);
  }
}

// A value on one line ends at the line end only when no later line continues it: an
// indented line, a placeable or an attribute, also after blank lines, belongs to it.
TEST(ParseResource, AOneLineValueEndsWhereNothingContinuesIt) {
  struct Case {
    std::string_view name, source, want;
    std::size_t attributes;
  };
  // Each expected value is what message "a" formats to with no arguments; the attribute count
  // shows whether a dotted line was taken as an attribute.
  const Case cases[] = {
      {"next entry", "a = one\nb = two\n", "one", 0},
      {"end of text", "a = one", "one", 0},
      {"trailing blanks", "a = one   \nb = two\n", "one", 0},
      {"CRLF", "a = one\r\nb = two\r\n", "one", 0},
      {"lone CR is text", "a = one\rtwo\n", "one\rtwo", 0},
      {"tab is text", "a = one\ttwo\n", "one\ttwo", 0},
      {"blank line then entry", "a = one\n\nb = two\n", "one", 0},
      {"blank line of spaces then end", "a = one\n   \n", "one", 0},
      {"spaces at the end of the text", "a = one\n   ", "one", 0},
      {"placeable on the line", "a = one {\"x\"}\n", "one x", 0},
      {"indented line", "a = one\n  two\n", "one\ntwo", 0},
      {"indented line, CRLF", "a = one\r\n  two\r\n", "one\ntwo", 0},
      {"indented line after a blank line", "a = one\n\n  two\n", "one\n\ntwo", 0},
      {"placeable on the next line", "a = one\n{\"x\"}\n", "one\nx", 0},
      {"placeable after a blank line", "a = one\n\n  {\"x\"}\n", "one\n\nx", 0},
      {"attribute", "a = one\n.b = B\n", "one", 1},
      {"indented attribute after a blank line", "a = one\n\n   .b = B\n", "one", 1},
  };
  // Blank-line cases check that an indented line after blank lines still joins the value, with the
  // blank line kept as "\n".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fluent::Bundle bundle = bundle_of(c.source);
    const fluent::Message* message = bundle.get_message("a");
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(message->value);
    std::vector<fluent::FormatError> errors;
    EXPECT_EQ(bundle.format_pattern(*message->value, nullptr, errors), c.want);
    EXPECT_EQ(message->attributes.size(), c.attributes);
  }
}

// Uses the default settings, where isolation marks are on.
TEST(Bundle, IsolationMarksAroundPlaceablesWhenOn) {
  fluent::Bundle bundle({"en"});
  ASSERT_TRUE(bundle.add_resource(fluent::parse_resource("a = x {$v} y\nb = {$v}\n").resource));
  fluent::Arguments args;
  args.set("v", std::string("V"));
  std::vector<fluent::FormatError> errors;
  // "x {$v} y" has three elements, so its placeable is wrapped in the isolate marks.
  EXPECT_EQ(bundle.format_pattern(*bundle.get_message("a")->value, &args, errors),
            "x \u2068V\u2069 y");
  // Message b is a lone placeable, so no marks are added.
  EXPECT_EQ(bundle.format_pattern(*bundle.get_message("b")->value, &args, errors), "V");
  bundle.set_use_isolating(false);
  EXPECT_EQ(bundle.format_pattern(*bundle.get_message("a")->value, &args, errors), "x V y");
  // The one error vector collects across all three calls and stays empty, since v is given each
  // time.
  EXPECT_TRUE(errors.empty());
}

// l30 is built from l29 twice, and so on down to l0.
TEST(Bundle, ExpansionIsBounded) {
  // Each level doubles the text: without a limit this would be 2^30 copies.
  std::string source = "l0 = ha\n";
  for (int i = 1; i <= 30; ++i) {
    source += "l" + std::to_string(i) + " = {l" + std::to_string(i - 1) + "}{l" +
              std::to_string(i - 1) + "}\n";
  }
  const fluent::Bundle bundle = bundle_of(source);
  std::vector<fluent::FormatError> errors;
  const std::string text =
      bundle.format_pattern(*bundle.get_message("l30")->value, nullptr, errors);
  // Each "ha" reaches the output through a placeable {l0}, and at most 100 placeables are
  // formatted, so at most 100 copies of 2 bytes fit: 200.
  EXPECT_LE(text.size(), 200u);
  EXPECT_EQ(render_errors(errors), "\n  Too many placeables");
}

TEST(Bundle, KeepsTheFirstDefinitionAndReportsEveryClash) {
  fluent::Bundle bundle({"en"});
  ASSERT_TRUE(bundle.add_resource(fluent::parse_resource("a = A\n-t = T\n").resource));
  // Second resource: "a" and "-t" clash with the first resource, "b" is new, and the second "a"
  // clashes again.
  auto added =
      bundle.add_resource(fluent::parse_resource("a = A2\nb = B\n-t = T2\na = A3\n").resource);
  // The call reports failure yet still adds the entries that did not clash, as "b" below shows.
  ASSERT_FALSE(added);
  const std::vector<fluent::Clash> want = {{fluent::Clash::EntryKind::Message, "a"},
                                           {fluent::Clash::EntryKind::Term, "t"},
                                           {fluent::Clash::EntryKind::Message, "a"}};
  // Clashes are listed in source order, one per duplicate, repeats included.
  EXPECT_EQ(added.error().clashes(), want);
  EXPECT_EQ(base::to_string(added.error()),
            "message \"a\" is already defined; term \"-t\" is already defined; "
            "message \"a\" is already defined");
  std::vector<fluent::FormatError> errors;
  // The first definitions win: "A" and "T", not "A2" or "T2".
  EXPECT_EQ(bundle.format_pattern(*bundle.get_message("a")->value, nullptr, errors), "A");
  EXPECT_EQ(bundle.format_pattern(*bundle.get_message("b")->value, nullptr, errors), "B");
  EXPECT_EQ(bundle.format_pattern(bundle.get_term("t")->value, nullptr, errors), "T");
  EXPECT_EQ(bundle.get_message("c"), nullptr);
}

// The tables point into the resources the bundle keeps: entries found before more
// resources arrive and before the bundle moves are the ones found after.
TEST(Bundle, EntriesStayPutAsResourcesArriveAndTheBundleMoves) {
  // Pointers are taken after the first resource and compared after 39 more resources and a move.
  fluent::Bundle first({"en"});
  ASSERT_TRUE(first.add_resource(fluent::parse_resource("m0 = M0\n-t0 = T0\n").resource));
  const fluent::Message* m0 = first.get_message("m0");
  const fluent::Term* t0 = first.get_term("t0");
  ASSERT_NE(m0, nullptr);
  ASSERT_NE(t0, nullptr);
  for (int i = 1; i < 40; ++i) {
    const std::string n = std::to_string(i);
    std::string source = "m";
    source += n;
    source += " = M";
    source += n;
    source += "\n-t";
    source += n;
    source += " = T";
    source += n;
    source += "\n";
    ASSERT_TRUE(first.add_resource(fluent::parse_resource(source).resource));
  }
  // Moving the bundle must not relocate its entries, so the old pointers still match the lookups.
  const fluent::Bundle bundle = std::move(first);
  EXPECT_EQ(bundle.get_message("m0"), m0);
  EXPECT_EQ(bundle.get_term("t0"), t0);
  std::vector<fluent::FormatError> errors;
  EXPECT_EQ(bundle.format_pattern(*m0->value, nullptr, errors), "M0");
  EXPECT_EQ(bundle.format_pattern(t0->value, nullptr, errors), "T0");
  EXPECT_EQ(bundle.format_pattern(*bundle.get_message("m39")->value, nullptr, errors), "M39");
  EXPECT_EQ(bundle.format_pattern(bundle.get_term("t17")->value, nullptr, errors), "T17");
  EXPECT_TRUE(errors.empty());
}

TEST(FormatNumber, DecimalForms) {
  struct Case {
    double value;
    std::size_t fraction_digits;
    std::string_view want;
  };
  // -0.0 prints as "0" and 1e21 prints all its digits in fixed notation; fraction digits pad with
  // zeros, as in 1.5 with 2 giving "1.50".
  const Case cases[] = {
      {3, 0, "3"},
      {-2, 0, "-2"},
      {0.5, 0, "0.5"},
      {1.5, 2, "1.50"},
      {1, 1, "1.0"},
      {-0.0, 0, "0"},
      {1e21, 0, "1000000000000000000000"},
      {0.1, 0, "0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(fluent::format_number({c.value, c.fraction_digits}), c.want);
  }
}

// Every truncation and many single-byte changes of one rich resource: each gives a tree
// and errors, and every message formats; never a crash (this pays off under sanitizers).
TEST(ParseResource, DamagedInputNeverBreaksParserOrFormatter) {
  // One resource using comments of all three levels, terms with attributes, selects, escapes,
  // function calls, term arguments and multiline values.
  const std::string valid =
      "# c\n## g\n### r\n-t = T\n    .a = {$x ->\n        [one] 1\n       *[other] {\"\\u0041\"}\n"
      "    }\nm = {-t.a ->\n  [x] {m2}\n *[y] {FUN(1, n: \"s\")} {-t(k: 2.5)}\n}\n"
      "m2 =\n    multi\n    line {$v}\n    .attr = A\n";
  // The undamaged source must parse without errors, or the sweep below would test nothing it means
  // to.
  ASSERT_EQ(errors_text(fluent::parse_resource(valid).errors), "");
  // Parses a source, adds it to a fresh bundle and formats every message value; results and errors
  // are ignored, only crashes matter.
  const auto exercise = [](std::string_view source) {
    fluent::ParseResult parsed = fluent::parse_resource(source);
    fluent::Bundle bundle({"en"});
    // Message ids are copied before the resource is moved into the bundle.
    std::vector<std::string> ids;
    for (const fluent::Entry& e : parsed.resource.body) {
      if (const auto* m = std::get_if<fluent::Message>(&e)) ids.push_back(m->id);
    }
    (void)bundle.add_resource(std::move(parsed.resource));
    for (const std::string& id : ids) {
      const fluent::Message* m = bundle.get_message(id);
      std::vector<fluent::FormatError> errors;
      if (m != nullptr && m->value) (void)bundle.format_pattern(*m->value, nullptr, errors);
    }
  };
  // Every prefix length from 0 up to the full size, the whole source included.
  for (std::size_t n = 0; n <= valid.size(); ++n) exercise(std::string_view(valid).substr(0, n));
  for (std::size_t i = 0; i < valid.size(); ++i) {
    // The sv literal keeps the trailing NUL out, so each position is replaced by exactly the 16
    // listed characters, one at a time.
    for (const char c : "{}[]*.-$\"\\\n\r x0\xFF"sv) {
      std::string damaged = valid;
      damaged[i] = c;
      exercise(damaged);
    }
  }
}

}  // namespace
