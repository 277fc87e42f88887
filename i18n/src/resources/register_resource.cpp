/*
 * Checks the tag, then parses the whole source, and only then touches the catalogue, so a bad tag
 * or any syntax error changes nothing. The bundle is created on first use and kept even when
 * adding the resource then clashes. The language is listed only once a registration fully
 * succeeds.
 */
#include <algorithm>

#include "fluent/parser.h"
#include "locale/language_identifier.h"
#include "message_registry.h"

namespace i18n {

base::Result<void, LocalizationError> MessageRegistry::register_resource(std::string_view language,
                                                                         std::string_view source) {
  auto id = locale::parse_language_identifier(language);
  if (!id) return base::Unexpected(LocalizationError::language_tag(id.error()));

  // A resource with any syntax error is refused whole, although the parser recovered.
  fluent::ParseResult parsed = fluent::parse_resource(source);
  if (!parsed.errors.empty()) {
    return base::Unexpected(LocalizationError::parse(std::move(parsed.errors)));
  }

  auto it = bundles_.find(language);
  if (it == bundles_.end()) {
    // The map key stays the tag exactly as given, while the bundle's own locale is the parsed
    // identifier's string form.
    fluent::Bundle bundle({id->to_string()});
    bundle.set_use_isolating(false);
    it = bundles_.emplace(std::string(language), std::move(bundle)).first;
  }
  if (auto added = it->second.add_resource(std::move(parsed.resource)); !added) {
    return base::Unexpected(LocalizationError::override_clash(std::move(added).error()));
  }
  // Re-registering a listed language does not list it twice.
  if (std::find(languages_.begin(), languages_.end(), language) == languages_.end()) {
    languages_.emplace_back(language);
  }
  return {};
}

}  // namespace i18n
