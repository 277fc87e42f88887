// Resolver: one formatting call, walking a pattern and what it refers to.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fluent/ast.h"
#include "fluent/bundle.h"
#include "fluent/format_error.h"
#include "fluent/value.h"

namespace fluent::detail {

class Resolver {
 public:
  Resolver(const Bundle& bundle, std::vector<FormatError>& errors)
      : bundle_(bundle), errors_(errors) {}

  std::string format(const Pattern& pattern, const Arguments* arguments);

 private:
  void write_pattern(const Pattern& pattern, std::string& out);
  void write_placeable(const Placeable& placeable, std::string& out);
  void write_expression(const Expression& expression, std::string& out);
  void write_message_reference(const MessageReference& reference, std::string& out);
  void write_term_reference(const TermReference& reference, std::string& out);
  void write_select(const SelectExpression& select, std::string& out);
  // Formats the pattern of a referenced message or term, unless it is already being
  // formatted further up (a cycle).
  void write_reference(const Pattern& pattern, std::string_view id, const Arguments* arguments,
                       std::string& out);
  std::optional<Value> selector_value(const Expression& selector);
  void report(FormatError::Kind kind, std::string detail);

  const Bundle& bundle_;
  std::vector<FormatError>& errors_;
  const Arguments* arguments_ = nullptr;
  // The patterns being formatted, for the cycle test: the outermost kept apart, so that
  // formatting a pattern that refers to nothing allocates nothing for the walk (3 K
  // instructions of a run that formats 17 such labels).
  const Pattern* outermost_ = nullptr;
  std::vector<const Pattern*> travelled_;  // the references inside it
  std::size_t placeables_ = 0;
  bool stopped_ = false;  // the placeable limit was hit; nothing more is written
};

// A string literal's value with its escapes resolved (\" \\ \uXXXX \UXXXXXX).
std::string unescape(std::string_view literal);

// A number literal as a value that keeps its fraction digits.
Number number_from_literal(std::string_view literal);

}  // namespace fluent::detail
