// Fuzzes the Fluent parser and register_resource (on a registry of its own per input):
// entries and errors lie inside the source in order, Junk is the source verbatim, a
// resource registers exactly when it parses cleanly, and every message formats.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/text_sink.h"
#include "base/utf8.h"
#include "fluent/ast.h"
#include "fluent/bundle.h"
#include "fluent/parser.h"
#include "fluent/syntax_error.h"
#include "fuzz_support.h"
#include "i18n/localization.h"
#include "resources/message_registry.h"

namespace {

using fuzz::require;

// A span counts as inside when it is not reversed and ends at or before the text's end, so an
// empty span at the very end passes: {5, 5} in a five-byte text is accepted, while {6, 6} or {3,
// 2} fail.
bool within(base::Span span, std::string_view text) {
  return span.begin <= span.end && span.end <= text.size();
}

// Accepts one ASCII letter followed by any run of ASCII letters, digits, '_' or '-'. For example
// "a-1_b" passes, while "1a", "-a" and "" fail, and any byte outside ASCII fails because both
// lambdas test ASCII ranges only.
bool is_identifier(std::string_view id) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto tail = [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-'; };
  return !id.empty() && letter(id.front()) && std::all_of(id.begin() + 1, id.end(), tail);
}

// Declared ahead because the two checks recurse into each other: a pattern's placeable holds an
// expression, and a select expression's variants hold patterns.
void check_pattern(const fluent::Pattern& pattern);

// Walks the expression tree and requires its structural invariants. Any alternative of the variant
// that none of the branches names passes without a check.
void check_expression(const fluent::Expression& expression) {
  std::visit(
      [](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, fluent::SelectExpression>) {
          require(e.selector != nullptr, "select without a selector");
          check_expression(*e.selector);
          // Counts the variants flagged as default; both zero and two or more break the invariant
          // below.
          const auto defaults =
              std::count_if(e.variants.begin(), e.variants.end(),
                            [](const fluent::Variant& v) { return v.is_default; });
          require(defaults == 1, "select without exactly one default variant");
          // Every variant's pattern is checked too, so selects nested in variants are reached.
          for (const fluent::Variant& v : e.variants) check_pattern(v.value);
        } else if constexpr (std::is_same_v<E, fluent::Placeable>) {
          require(e.expression != nullptr, "empty placeable");
          check_expression(*e.expression);
        } else if constexpr (std::is_same_v<E, fluent::FunctionReference>) {
          // Only the positional arguments are descended into here.
          for (const fluent::Expression& a : e.arguments.positional) check_expression(a);
        } else if constexpr (std::is_same_v<E, fluent::TermReference>) {
          require(is_identifier(e.id), "term reference with a bad id");
          // A term reference may come without arguments, so they are visited only when present.
          if (e.arguments) {
            for (const fluent::Expression& a : e.arguments->positional) check_expression(a);
          }
        } else if constexpr (std::is_same_v<E, fluent::MessageReference>) {
          require(is_identifier(e.id), "message reference with a bad id");
        }
      },
      expression.value);
}

// Only placeable elements carry nested expressions; every other element of the pattern is skipped.
void check_pattern(const fluent::Pattern& pattern) {
  for (const fluent::PatternElement& element : pattern.elements) {
    if (const auto* placeable = std::get_if<fluent::Placeable>(&element)) {
      require(placeable->expression != nullptr, "empty placeable");
      check_expression(*placeable->expression);
    }
  }
}

// Holds what check_resource gathers for the later checks. The junk spans pair by index with
// parsed.errors, the entries in resource order feed repeats and override_text, and the message ids
// drive lookups and formatting.
struct Census {
  std::vector<base::Span> junk_spans;
  std::vector<fluent::Clash> entries;  // every message and term, in order
  std::vector<std::string> message_ids;
};

// Checks each entry against the source and collects the census in one pass over the body. Messages
// and terms must start at their id and hold valid patterns, and junk must copy its source bytes
// exactly.
Census check_resource(const fluent::ParseResult& parsed, std::string_view source) {
  Census census;
  std::size_t last_begin = 0;
  // Entries are ordered by their begin only, and equal begins pass. Each call checks `within`
  // first, so the `substr` calls on the span below cannot start past the end of the source.
  auto in_order = [&](base::Span span) {
    require(within(span, source), "entry span outside the source");
    require(span.begin >= last_begin, "entries out of order");
    last_begin = span.begin;
  };
  for (const fluent::Entry& entry : parsed.resource.body) {
    if (const auto* m = std::get_if<fluent::Message>(&entry)) {
      in_order(m->span);
      require(is_identifier(m->id), "message with a bad id");
      // The span must begin exactly at the id. For example, "hello = Hi" with span.begin 0 starts
      // with "hello".
      require(source.substr(m->span.begin).starts_with(m->id), "message span misses its id");
      // A message needs a value, at least one attribute, or both.
      require(m->value.has_value() || !m->attributes.empty(), "message with nothing in it");
      if (m->value) check_pattern(*m->value);
      for (const fluent::Attribute& a : m->attributes) check_pattern(a.value);
      census.entries.push_back({fluent::Clash::EntryKind::Message, m->id});
      census.message_ids.push_back(m->id);
    } else if (const auto* t = std::get_if<fluent::Term>(&entry)) {
      in_order(t->span);
      require(is_identifier(t->id), "term with a bad id");
      // In the source a term carries a leading '-' that its id lacks: "-brand = X" has the id
      // "brand".
      require(source.substr(t->span.begin).starts_with("-" + t->id), "term span misses its id");
      check_pattern(t->value);
      for (const fluent::Attribute& a : t->attributes) check_pattern(a.value);
      census.entries.push_back({fluent::Clash::EntryKind::Term, t->id});
    } else if (const auto* j = std::get_if<fluent::Junk>(&entry)) {
      in_order(j->span);
      require(j->content == source.substr(j->span.begin, j->span.end - j->span.begin),
              "junk is not the source verbatim");
      census.junk_spans.push_back(j->span);
    }
  }
  // There must be exactly one error per junk entry. This lets the loop below pair errors[i] with
  // junk_spans[i] by index, and keeps that index inside junk_spans.
  require(census.junk_spans.size() == parsed.errors.size(), "not one error per junk entry");

  // Junk follows the grammar's junk lines, while an error points where the entry stopped
  // parsing, which can lie past its junk; so errors go with their junk, not in text order.
  for (std::size_t i = 0; i < parsed.errors.size(); ++i) {
    const fluent::SyntaxError& error = parsed.errors[i];
    require(within(error.span(), source), "error span outside the source");
    // An error may point past the start of its junk but never before it.
    require(error.span().begin >= census.junk_spans[i].begin, "error before its junk");
    // check_rendering also replays the rendering into sinks that fail, and returns the full text.
    const std::string text = fuzz::check_rendering(error);
    require(text.starts_with(fluent::kind_name(error.kind())), "error text lacks its kind");
    // UTF-8 output is only required when the source itself is valid UTF-8.
    if (base::is_valid_utf8(source)) require(base::is_valid_utf8(text), "error text not UTF-8");
  }
  return census;
}

// Builds the text the registry must give for a refused resource. Each error adds one "Parse error
// … in (begin, end)" piece, with no separator between pieces, so two errors give "Parse error …in
// (0, 3)Parse error …in (5, 9)".
std::string parse_failure_text(const std::vector<fluent::SyntaxError>& errors) {
  std::string text;
  for (const fluent::SyntaxError& error : errors) {
    text += "Parse error " + base::to_string(error) + " in (" + std::to_string(error.span().begin) +
            ", " + std::to_string(error.span().end) + ")";
  }
  return text;
}

// Each clash adds "Overriding error message, id" or "Overriding error term, id", with no separator
// between them. With no clashes the text is empty, which equals what `outcome` returns for a
// success.
std::string override_text(const std::vector<fluent::Clash>& clashes) {
  std::string text;
  for (const fluent::Clash& clash : clashes) {
    text += "Overriding error ";
    text += clash.kind == fluent::Clash::EntryKind::Message ? "message" : "term";
    text += ", " + clash.id;
  }
  return text;
}

// The entries whose id an earlier entry of the same kind already took.
std::vector<fluent::Clash> repeats(const std::vector<fluent::Clash>& entries) {
  // The set is keyed by (kind, id), so a message and a term may share an id. For the entries
  // message a, term a, message a, only the second message a is returned.
  std::set<std::pair<int, std::string>> seen;
  std::vector<fluent::Clash> out;
  for (const fluent::Clash& e : entries) {
    if (!seen.insert({static_cast<int>(e.kind), e.id}).second) out.push_back(e);
  }
  return out;
}

std::string outcome(const base::Result<void, i18n::LocalizationError>& r) {
  // A success maps to the empty string and a failure to its rendered text. This lets one string
  // comparison cover both.
  return r ? std::string() : fuzz::check_rendering(r.error());
}

void check_registry(std::string_view source, const fluent::ParseResult& parsed,
                    const Census& census) {
  base::StringSink diagnostics;
  // Each input gets a fresh registry, so no entries carry over between runs. The diagnostics sink
  // collects formatting failures, which are checked at the end.
  i18n::MessageRegistry registry([] { return std::string("en-US"); }, diagnostics);

  auto first = registry.register_resource("en", source);
  // A resource with syntax errors must be refused with a Parse error, carry the exact expected
  // text, and leave no bundle. The checks after this point need a bundle, so the function returns
  // here.
  if (!parsed.errors.empty()) {
    require(!first && first.error().kind() == i18n::LocalizationError::Kind::Parse,
            "a resource with syntax errors was not refused");
    require(outcome(first) == parse_failure_text(parsed.errors), "wrong parse failure text");
    require(!registry.has_bundle("en"), "a refused resource made a bundle");
    return;
  }
  // A clean resource registers even with repeated ids; each repeat must be reported as an
  // override.
  const std::vector<fluent::Clash> clashes = repeats(census.entries);
  require(outcome(first) == override_text(clashes), "wrong outcome of the first registration");
  require(registry.has_bundle("en"), "no bundle after a registration");

  // The same entries again all clash, in resource order, with the kept ones.
  auto again = registry.register_resource("en", source);
  require(outcome(again) == override_text(census.entries),
          "wrong outcome of the second registration");

  for (const std::string& id : census.message_ids) {
    // Each message is looked up with null arguments.
    const std::string text = registry.lookup_message(id, nullptr);
    if (base::is_valid_utf8(source)) require(base::is_valid_utf8(text), "message text not UTF-8");
  }
  // A missing key must fall back to the language, a colon, and the key in braces.
  require(registry.lookup_message("no such key", nullptr) == "en: {no such key}",
          "a missing key did not give the fallback text");
  require(registry.current_language() == "en", "the language was not chosen");
  // Diagnostics are either absent or lines carrying the fixed heading, each ending in a line feed.
  const std::string& lines = diagnostics.str();
  require(
      lines.empty() || (lines.starts_with("Error formatting string, language: en, string_id: ") &&
                        lines.ends_with('\n')),
      "malformed formatting diagnostic");
}

// The registry formats values without arguments; here every value and attribute is
// formatted with arguments too, straight from a bundle.
void check_formatting(fluent::Resource resource, const Census& census, bool utf8_source) {
  fluent::Bundle bundle({"en"});
  // Isolation follows the parity of the message count, so both settings are exercised across
  // inputs: two messages turn it on, three turn it off.
  bundle.set_use_isolating(census.message_ids.size() % 2 == 0);
  (void)bundle.add_resource(std::move(resource));
  // Arguments named "name" and "count" are supplied, so references to those variables have values
  // when formatting.
  fluent::Arguments arguments;
  arguments.set("name", std::string("value"));
  arguments.set("count", fluent::Number{3, 0});
  // Formats one pattern with the arguments. When the source is UTF-8 the output must be UTF-8, and
  // each reported format error must render on a single line.
  auto format = [&](const fluent::Pattern& pattern) {
    std::vector<fluent::FormatError> errors;
    const std::string text = bundle.format_pattern(pattern, &arguments, errors);
    if (utf8_source) require(base::is_valid_utf8(text), "formatted text is not UTF-8");
    for (const fluent::FormatError& error : errors) {
      const std::string line = fuzz::check_rendering(error);
      require(line.find('\n') == std::string::npos, "format error spans lines");
    }
  };
  for (const std::string& id : census.message_ids) {
    const fluent::Message* message = bundle.get_message(id);
    require(message != nullptr, "a message of the resource is not in its bundle");
    if (message->value) format(*message->value);
    for (const fluent::Attribute& attribute : message->attributes) format(attribute.value);
  }
}

}  // namespace

// The resource is parsed once and the result is read by the two checks. Only then is the resource
// moved into check_formatting, because the earlier steps still read it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source = fuzz::as_text(data, size);
  fluent::ParseResult parsed = fluent::parse_resource(source);
  const Census census = check_resource(parsed, source);
  check_registry(source, parsed, census);
  check_formatting(std::move(parsed.resource), census, base::is_valid_utf8(source));
  return 0;
}
