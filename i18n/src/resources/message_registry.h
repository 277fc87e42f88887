// MessageRegistry: the catalogue behind register_resource and lookup_message, as a plain
// object; the process keeps one behind a lock (process_registry.cpp).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_sink.h"
#include "fluent/bundle.h"
#include "fluent/value.h"
#include "i18n/localization.h"

namespace i18n {

class MessageRegistry {
 public:
  // `process_locale` is asked at most once, at the first lookup that finds a bundle;
  // formatting diagnostics go to `diagnostics`, which must outlive the registry.
  MessageRegistry(std::function<std::string()> process_locale, base::TextSink& diagnostics)
      : process_locale_(std::move(process_locale)), diagnostics_(diagnostics) {}

  base::Result<void, LocalizationError> register_resource(std::string_view language,
                                                          std::string_view source);
  // `arguments` may be nullptr.
  std::string lookup_message(std::string_view key, const fluent::Arguments* arguments);

  const std::vector<std::string>& languages() const { return languages_; }
  const std::string& current_language() const { return current_language_; }
  bool has_bundle(std::string_view language) const { return bundles_.contains(language); }

 private:
  // Keyed by the tag exactly as registered.
  std::map<std::string, fluent::Bundle, std::less<>> bundles_;
  std::vector<std::string> languages_;  // in order of first successful registration
  std::string current_language_;        // chosen once, then fixed
  std::function<std::string()> process_locale_;
  base::TextSink& diagnostics_;
};

}  // namespace i18n
