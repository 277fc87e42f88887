#include "choose_language.h"
#include "message_registry.h"

namespace i18n {
namespace {

std::string fallback_text(std::string_view language, std::string_view key) {
  std::string text(language);
  text += ": {";
  text += key;
  text += '}';
  return text;
}

// The formatter's errors in their diagnostic form, as one part of the line.
struct ErrorList {
  const std::vector<fluent::FormatError>& errors;
  base::Result<void, base::OsError> render(base::TextSink& sink) const {
    return fluent::render_error_list(sink, errors);
  }
};

}  // namespace

std::string MessageRegistry::lookup_message(std::string_view key,
                                            const fluent::Arguments* arguments) {
  // With no bundle there is nothing to choose from yet; a later call chooses.
  if (current_language_.empty() && !bundles_.empty()) {
    current_language_ = choose_language(
        process_locale_(), [this](std::string_view tag) { return has_bundle(tag); }, languages_);
  }
  const std::string_view language = current_language_;

  const fluent::Bundle* bundle = nullptr;
  const fluent::Message* message = nullptr;
  if (auto it = bundles_.find(language); it != bundles_.end()) {
    bundle = &it->second;
    message = bundle->get_message(key);
  }
  for (auto tag = languages_.begin(); message == nullptr && tag != languages_.end(); ++tag) {
    if (*tag == language) continue;
    bundle = &bundles_.find(*tag)->second;
    message = bundle->get_message(key);
  }
  if (message == nullptr || !message->value) return fallback_text(language, key);

  std::vector<fluent::FormatError> errors;
  std::string text = bundle->format_pattern(*message->value, arguments, errors);
  if (errors.empty()) return text;

  base::StringSink line;
  (void)base::write_parts(line, "Error formatting string, language: ", language,
                          ", string_id: ", key, ", errors: ", ErrorList{errors}, "\n");
  // Nothing sensible is left to do if standard error cannot be written.
  (void)diagnostics_.write(line.str());
  return text.empty() ? fallback_text(language, key) : text;
}

}  // namespace i18n
