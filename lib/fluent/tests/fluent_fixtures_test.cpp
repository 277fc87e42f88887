// Conformance with the Fluent syntax reference fixtures: the tree we build, written in
// the reference's JSON form, equals each fixture's .json, and every Junk carries an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "fluent/parser.h"

namespace {

using nlohmann::json;

// LS_FLUENT_FIXTURES_DIR comes from the build; the fixtures sit two folders below it.
std::filesystem::path fixtures_dir() {
  return std::filesystem::path(LS_FLUENT_FIXTURES_DIR) / "test" / "fixtures";
}

// The error_code overload turns a missing folder into an empty list instead of an exception.
// Sorting the stems gives the parameterized cases a stable order.
std::vector<std::string> fixture_names() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(fixtures_dir(), ec)) {
    if (entry.path().extension() == ".ftl") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Binary mode keeps CRLF line ends intact, so the parser sees the fixture's bytes unchanged; a
// missing file reads as empty.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

json identifier(const std::string& name) { return {{"type", "Identifier"}, {"name", name}}; }
json optional_identifier(const std::optional<std::string>& name) {
  return name ? identifier(*name) : json(nullptr);
}

// Declared ahead because patterns contain expressions and expressions contain patterns.
json to_json(const fluent::Pattern& pattern);
json to_json(const fluent::Expression& expression);

json literal(const char* type, const std::string& value) {
  return {{"type", type}, {"value", value}};
}

// Named argument values are always string or number literals, so any value that is not a string is
// read as a number.
json to_json(const fluent::CallArguments& args) {
  json positional = json::array();
  for (const fluent::Expression& e : args.positional) positional.push_back(to_json(e));
  json named = json::array();
  for (const fluent::NamedArgument& n : args.named) {
    const auto* s = std::get_if<fluent::StringLiteral>(&n.value);
    named.push_back(
        {{"type", "NamedArgument"},
         {"name", identifier(n.name)},
         {"value", s != nullptr ? literal("StringLiteral", s->value)
                                : literal("NumberLiteral",
                                          std::get<fluent::NumberLiteral>(n.value).value)}});
  }
  return {{"type", "CallArguments"}, {"positional", positional}, {"named", named}};
}

// One overload per expression alternative, as std::visit requires; each builds the reference's
// JSON object for that node.
struct ExpressionToJson {
  json operator()(const fluent::StringLiteral& e) const {
    return literal("StringLiteral", e.value);
  }
  json operator()(const fluent::NumberLiteral& e) const {
    return literal("NumberLiteral", e.value);
  }
  json operator()(const fluent::VariableReference& e) const {
    return {{"type", "VariableReference"}, {"id", identifier(e.id)}};
  }
  json operator()(const fluent::MessageReference& e) const {
    return {{"type", "MessageReference"},
            {"id", identifier(e.id)},
            {"attribute", optional_identifier(e.attribute)}};
  }
  json operator()(const fluent::TermReference& e) const {
    return {{"type", "TermReference"},
            {"id", identifier(e.id)},
            {"attribute", optional_identifier(e.attribute)},
            {"arguments", e.arguments ? to_json(*e.arguments) : json(nullptr)}};
  }
  json operator()(const fluent::FunctionReference& e) const {
    return {{"type", "FunctionReference"},
            {"id", identifier(e.id)},
            {"arguments", to_json(e.arguments)}};
  }
  json operator()(const fluent::SelectExpression& e) const {
    json variants = json::array();
    for (const fluent::Variant& v : e.variants) {
      // Number keys become NumberLiteral nodes and all other keys Identifier nodes, matching how
      // the reference writes variant keys.
      variants.push_back({{"type", "Variant"},
                          {"key", v.key.kind == fluent::VariantKey::Kind::Number
                                      ? literal("NumberLiteral", v.key.value)
                                      : identifier(v.key.value)},
                          {"value", to_json(v.value)},
                          {"default", v.is_default}});
    }
    return {
        {"type", "SelectExpression"}, {"selector", to_json(*e.selector)}, {"variants", variants}};
  }
  // Also used for pattern elements below, since a placeable element has the same JSON form as a
  // nested placeable expression.
  json operator()(const fluent::Placeable& e) const {
    return {{"type", "Placeable"}, {"expression", to_json(*e.expression)}};
  }
};

json to_json(const fluent::Expression& expression) {
  return std::visit(ExpressionToJson{}, expression.value);
}

json to_json(const fluent::Pattern& pattern) {
  json elements = json::array();
  for (const fluent::PatternElement& element : pattern.elements) {
    if (const auto* text = std::get_if<fluent::TextElement>(&element)) {
      elements.push_back({{"type", "TextElement"}, {"value", text->value}});
    } else {
      elements.push_back(ExpressionToJson{}(std::get<fluent::Placeable>(element)));
    }
  }
  return {{"type", "Pattern"}, {"elements", elements}};
}

json attributes_json(const std::vector<fluent::Attribute>& attributes) {
  json list = json::array();
  for (const fluent::Attribute& a : attributes) {
    list.push_back({{"type", "Attribute"}, {"id", identifier(a.id)}, {"value", to_json(a.value)}});
  }
  return list;
}

// A comment attached to a message or term, or null when there is none.
json comment_json(const std::optional<std::string>& comment) {
  return comment ? json{{"type", "Comment"}, {"content", *comment}} : json(nullptr);
}

struct EntryToJson {
  json operator()(const fluent::Message& m) const {
    return {{"type", "Message"},
            {"id", identifier(m.id)},
            {"value", m.value ? to_json(*m.value) : json(nullptr)},
            {"attributes", attributes_json(m.attributes)},
            {"comment", comment_json(m.comment)}};
  }
  json operator()(const fluent::Term& t) const {
    return {{"type", "Term"},
            {"id", identifier(t.id)},
            {"value", to_json(t.value)},
            {"attributes", attributes_json(t.attributes)},
            {"comment", comment_json(t.comment)}};
  }
  // The three comment levels map to the reference's three node types.
  json operator()(const fluent::Comment& c) const {
    const char* type = c.level == fluent::Comment::Level::Comment ? "Comment"
                       : c.level == fluent::Comment::Level::Group ? "GroupComment"
                                                                  : "ResourceComment";
    return {{"type", type}, {"content", c.content}};
  }
  // Annotations are always written empty; the errors are checked separately against the Junk
  // spans.
  json operator()(const fluent::Junk& j) const {
    return {{"type", "Junk"}, {"annotations", json::array()}, {"content", j.content}};
  }
};

// Fails when no fixtures are found and CI is set to a non-empty value; otherwise it skips with a
// hint on where to point the build.
TEST(FluentFixtures, SuiteIsPresent) {
  if (!fixture_names().empty()) return;
  // A lone clone has no fixtures beside it; CI always has them, so there it is a failure.
  const char* ci = std::getenv("CI");
  ASSERT_TRUE(ci == nullptr || *ci == '\0')
      << "no .ftl fixtures in " << fixtures_dir() << " (CI is set)";
  GTEST_SKIP() << "no .ftl fixtures in " << fixtures_dir()
               << "; set the CMake variable LS_FLUENT_FIXTURES_DIR to the fixtures' project folder";
}

class FluentFixture : public testing::TestWithParam<std::string> {};

// nlohmann::json objects keep their keys sorted, so key order does not matter. Dumping with indent
// 1 makes a mismatch show as a readable line-by-line difference.
TEST_P(FluentFixture, TreeMatchesReference) {
  const std::filesystem::path base = fixtures_dir() / GetParam();
  const std::string source = read_file(base.string() + ".ftl");
  const json want = json::parse(read_file(base.string() + ".json"));

  const fluent::ParseResult parsed = fluent::parse_resource(source);
  json body = json::array();
  for (const fluent::Entry& entry : parsed.resource.body)
    body.push_back(std::visit(EntryToJson{}, entry));
  EXPECT_EQ(body.dump(1), want.at("body").dump(1));

  // Each Junk has its error, starting inside it or at the line that ended it.
  std::vector<base::Span> junk_spans;
  for (const fluent::Entry& entry : parsed.resource.body) {
    if (const auto* junk = std::get_if<fluent::Junk>(&entry)) junk_spans.push_back(junk->span);
  }
  // Errors and Junk entries must agree in number before they can be paired by index.
  ASSERT_EQ(parsed.errors.size(), junk_spans.size());
  for (std::size_t i = 0; i < junk_spans.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(parsed.errors[i].span().begin, junk_spans[i].begin);
    // The end is inclusive, so an error at the line end that closed a Junk still counts as its
    // own.
    EXPECT_LE(parsed.errors[i].span().begin, junk_spans[i].end);
  }
}

// Test names may hold only letters, digits and underscores, so a fixture stem "a-b" becomes "a_b".
std::string test_name(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// fixture_names runs when the suite is registered, so the case list reflects the folder at program
// start.
INSTANTIATE_TEST_SUITE_P(Reference, FluentFixture, testing::ValuesIn(fixture_names()), test_name);
// Without fixtures there are no cases; SuiteIsPresent reports that.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FluentFixture);

}  // namespace
