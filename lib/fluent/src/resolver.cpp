#include "resolver.h"

#include <algorithm>
#include <charconv>

#include "base/utf8.h"

namespace fluent::detail {
namespace {

// Bounds the work of one call: references may fan out (a = {b}{b}, b = {c}{c}, ...),
// and every level of them is a level of recursion.
constexpr std::size_t max_placeables = 100;

// Unicode first-strong isolate and pop directional isolate marks, wrapped around placeables so
// their direction does not leak into the surrounding text.
constexpr std::string_view first_strong_isolate = "\u2068";
constexpr std::string_view pop_directional_isolate = "\u2069";

// Strings are appended as they are; any other alternative is taken as a Number and formatted with
// its minimum fraction digits.
void write_value(const Value& value, std::string& out) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    out += *text;
  } else {
    out += format_number(std::get<Number>(value));
  }
}

// A string selects only an identifier key with the same text, and a number only a number key of
// equal value, so key "1.0" matches the number 1. A number never matches a word key such as "one",
// since no plural rules are applied here.
bool matches(const Value& value, const VariantKey& key) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    return key.kind == VariantKey::Kind::Identifier && key.value == *text;
  }
  return key.kind == VariantKey::Kind::Number &&
         number_from_literal(key.value).value == std::get<Number>(value).value;
}

// Accepts only when every character of the view is consumed as hexadecimal; trailing non-hex
// characters or an empty view give nullopt rather than a partial value.
std::optional<unsigned> hex_value(std::string_view digits) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

// Copies text through and rewrites each backslash escape; a lone backslash as the very last
// character is kept as is.
std::string unescape(std::string_view literal) {
  std::string out;
  out.reserve(literal.size());
  for (std::size_t i = 0; i < literal.size(); ++i) {
    const char c = literal[i];
    if (c != '\\' || i + 1 >= literal.size()) {
      out += c;
      continue;
    }
    const char e = literal[i + 1];
    const std::size_t digits = e == 'u' ? 4 : e == 'U' ? 6 : 0;
    if (digits == 0) {
      out += e;  // \" or \\; the parser admits no other escape
      ++i;
      continue;
    }
    const std::optional<unsigned> code = hex_value(literal.substr(i + 2, digits));
    // Values above 0x10FFFF, surrogates and unparsable digits all become the replacement
    // character, so the output stays valid UTF-8.
    const bool scalar = code && *code <= 0x10FFFF && (*code < 0xD800 || *code > 0xDFFF);
    base::append_utf8(out, scalar ? static_cast<char32_t>(*code) : base::replacement_character);
    // Skips the escape letter and its digits; the loop's own increment then skips the backslash.
    i += 1 + digits;
  }
  return out;
}

// The fraction digits count what follows the dot: "-1.50" gives value -1.5 with two fraction
// digits, so it prints back as "-1.50" rather than "-1.5".
Number number_from_literal(std::string_view literal) {
  Number number;
  const char* begin = literal.data();
  (void)std::from_chars(begin, begin + literal.size(), number.value);
  const std::size_t dot = literal.find('.');
  if (dot != std::string_view::npos) number.minimum_fraction_digits = literal.size() - dot - 1;
  return number;
}

// Both members are set before the walk, since the cycle test compares against outermost_ and every
// variable lookup reads arguments_.
std::string Resolver::format(const Pattern& pattern, const Arguments* arguments) {
  std::string out;
  arguments_ = arguments;
  outermost_ = &pattern;
  write_pattern(pattern, out);
  return out;
}

void Resolver::report(FormatError::Kind kind, std::string detail) {
  errors_.emplace_back(kind, std::move(detail));
}

void Resolver::write_pattern(const Pattern& pattern, std::string& out) {
  // Marks are added only when the pattern has more than one element: "x {$v} y" gets them, a lone
  // "{$v}" does not, and text elements never do.
  const bool isolate = bundle_.use_isolating() && pattern.elements.size() > 1;
  for (const PatternElement& element : pattern.elements) {
    // Once the limit is hit, each enclosing loop stops at its next element, so the walk unwinds
    // without writing more.
    if (stopped_) return;
    if (const auto* text = std::get_if<TextElement>(&element)) {
      out += text->value;
      continue;
    }
    if (isolate) out += first_strong_isolate;
    write_placeable(std::get<Placeable>(element), out);
    if (isolate) out += pop_directional_isolate;
  }
}

void Resolver::write_placeable(const Placeable& placeable, std::string& out) {
  // Every placeable counts, nested or inside a referenced pattern, so the 101st one in the whole
  // call stops formatting.
  if (++placeables_ > max_placeables) {
    report(FormatError::Kind::TooManyPlaceables, {});
    stopped_ = true;
    return;
  }
  write_expression(*placeable.expression, out);
}

void Resolver::write_expression(const Expression& expression, std::string& out) {
  if (const auto* s = std::get_if<StringLiteral>(&expression.value)) {
    out += unescape(s->value);
  } else if (const auto* n = std::get_if<NumberLiteral>(&expression.value)) {
    out += format_number(number_from_literal(n->value));
  } else if (const auto* v = std::get_if<VariableReference>(&expression.value)) {
    // With no arguments at all, every variable is unknown and is written back as "{$id}".
    const Value* value = arguments_ != nullptr ? arguments_->find(v->id) : nullptr;
    if (value != nullptr) {
      write_value(*value, out);
    } else {
      report(FormatError::Kind::UnknownVariable, v->id);
      out += "{$" + v->id + "}";
    }
  } else if (const auto* m = std::get_if<MessageReference>(&expression.value)) {
    write_message_reference(*m, out);
  } else if (const auto* t = std::get_if<TermReference>(&expression.value)) {
    write_term_reference(*t, out);
  } else if (const auto* f = std::get_if<FunctionReference>(&expression.value)) {
    // No functions are provided; the call shows as written.
    report(FormatError::Kind::UnknownFunction, f->id);
    out += "{" + f->id + "()}";
  } else if (const auto* select = std::get_if<SelectExpression>(&expression.value)) {
    write_select(*select, out);
  } else {
    // A placeable nested directly in another, as in {{1}}, passes through write_placeable again
    // and so counts toward the limit.
    write_placeable(std::get<Placeable>(expression.value), out);
  }
}

namespace {

// Searching from the end means that, of two attributes named "a", the later one is returned.
const Pattern* find_attribute(const std::vector<Attribute>& attributes, std::string_view id) {
  // The last definition of an attribute wins, as in the reference implementations.
  const auto it = std::find_if(attributes.rbegin(), attributes.rend(),
                               [&](const Attribute& a) { return a.id == id; });
  return it == attributes.rend() ? nullptr : &it->value;
}

// Builds the name used in fallbacks and error details: a "-" prefix for terms and ".attr" when an
// attribute is named, e.g. "-brand.kind".
std::string reference_name(std::string_view prefix, const std::string& id,
                           const std::optional<std::string>& attribute) {
  std::string name(prefix);
  name += id;
  if (attribute) name += "." + *attribute;
  return name;
}

}  // namespace

// A message reference keeps the caller's arguments. An unknown message reports just its id, while
// a missing attribute or value reports the full name; all three leave "{name}" in the output.
void Resolver::write_message_reference(const MessageReference& reference, std::string& out) {
  const std::string name = reference_name("", reference.id, reference.attribute);
  const Message* message = bundle_.get_message(reference.id);
  const Pattern* pattern = nullptr;
  if (message == nullptr) {
    report(FormatError::Kind::UnknownMessage, reference.id);
  } else if (reference.attribute) {
    pattern = find_attribute(message->attributes, *reference.attribute);
    if (pattern == nullptr) report(FormatError::Kind::UnknownAttribute, name);
  } else {
    pattern = message->value ? &*message->value : nullptr;
    if (pattern == nullptr) report(FormatError::Kind::NoValue, name);
  }
  if (pattern == nullptr) {
    out += "{" + name + "}";
    return;
  }
  write_reference(*pattern, name, arguments_, out);
}

void Resolver::write_term_reference(const TermReference& reference, std::string& out) {
  const std::string name = reference_name("-", reference.id, reference.attribute);
  const Term* term = bundle_.get_term(reference.id);
  const Pattern* pattern = nullptr;
  if (term == nullptr) {
    report(FormatError::Kind::UnknownTerm, reference.id);
  } else if (reference.attribute) {
    pattern = find_attribute(term->attributes, *reference.attribute);
    if (pattern == nullptr) report(FormatError::Kind::UnknownAttribute, name);
  } else {
    // A term always has a value, so a plain term reference never falls back.
    pattern = &term->value;
  }
  if (pattern == nullptr) {
    out += "{" + name + "}";
    return;
  }
  // A term sees only the named arguments of its own call, never the caller's.
  Arguments local;
  // Only named arguments are passed on, and positional ones are ignored. Strings are unescaped and
  // numbers keep their fraction digits, as in the caller's own literals.
  if (reference.arguments) {
    for (const NamedArgument& argument : reference.arguments->named) {
      if (const auto* s = std::get_if<StringLiteral>(&argument.value)) {
        local.set(argument.name, unescape(s->value));
      } else {
        local.set(argument.name,
                  number_from_literal(std::get<NumberLiteral>(argument.value).value));
      }
    }
  }
  // Passing &local makes the term see only these; a term called without arguments gets an empty
  // set, so any variable in it is unknown.
  write_reference(*pattern, name, &local, out);
}

void Resolver::write_reference(const Pattern& pattern, std::string_view id,
                               const Arguments* arguments, std::string& out) {
  // Patterns are compared by address. A pattern referenced twice in a row, as in {a}{a}, is not a
  // cycle: it is popped before the second reference pushes it again.
  if (&pattern == outermost_ ||
      std::find(travelled_.begin(), travelled_.end(), &pattern) != travelled_.end()) {
    report(FormatError::Kind::CyclicReference, std::string(id));
    out += "{???}";
    return;
  }
  // The caller's arguments are restored afterwards so placeables after a term call see their own
  // variables again.
  const Arguments* outer = arguments_;
  arguments_ = arguments;
  travelled_.push_back(&pattern);
  write_pattern(pattern, out);
  travelled_.pop_back();
  arguments_ = outer;
}

void Resolver::write_select(const SelectExpression& select, std::string& out) {
  // Variants are tried in order and the first match wins; an unresolved selector matches none.
  const std::optional<Value> value = selector_value(*select.selector);
  const Variant* chosen = nullptr;
  for (const Variant& variant : select.variants) {
    if (value && matches(*value, variant.key)) {
      chosen = &variant;
      break;
    }
  }
  // The variant marked default is used both when nothing matched and when the selector could not
  // be resolved.
  if (chosen == nullptr) {
    const auto it = std::find_if(select.variants.begin(), select.variants.end(),
                                 [](const Variant& v) { return v.is_default; });
    if (it == select.variants.end()) return;  // the parser guarantees one
    chosen = &*it;
  }
  write_pattern(chosen->value, out);
}

// What a selector stands for; nullopt when it cannot be resolved (the default variant
// is taken and the reason reported).
std::optional<Value> Resolver::selector_value(const Expression& selector) {
  if (const auto* s = std::get_if<StringLiteral>(&selector.value)) return unescape(s->value);
  if (const auto* n = std::get_if<NumberLiteral>(&selector.value)) {
    return number_from_literal(n->value);
  }
  if (const auto* v = std::get_if<VariableReference>(&selector.value)) {
    const Value* value = arguments_ != nullptr ? arguments_->find(v->id) : nullptr;
    if (value != nullptr) return *value;
    report(FormatError::Kind::UnknownVariable, v->id);
    return std::nullopt;
  }
  // Other selectors, such as a term attribute, are formatted to text and matched as a word. Any
  // error raised meanwhile makes the selector unresolved, so an unknown attribute in {-brand.kind
  // -> ...} picks the default. The error stays in the list.
  const std::size_t errors_before = errors_.size();
  std::string text;
  write_expression(selector, text);
  if (errors_.size() != errors_before) return std::nullopt;
  return text;
}

}  // namespace fluent::detail
