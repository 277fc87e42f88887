#include "fluent/bundle.h"

#include "base/text_sink.h"
#include "resolver.h"

namespace fluent {

base::Result<void, base::OsError> OverrideError::render(base::TextSink& sink) const {
  std::string_view separator;
  for (const Clash& clash : clashes_) {
    const std::string_view opening =
        clash.kind == Clash::EntryKind::Message ? "message \"" : "term \"-";
    if (auto r = base::write_parts(sink, separator, opening, clash.id, "\" is already defined");
        !r) {
      return r;
    }
    separator = "; ";
  }
  return {};
}

base::Result<void, OverrideError> Bundle::add_resource(Resource resource) {
  std::vector<Clash> clashes;
  for (Entry& entry : resource.body) {
    if (auto* message = std::get_if<Message>(&entry)) {
      if (messages_.contains(std::string_view(message->id))) {
        clashes.push_back({Clash::EntryKind::Message, message->id});
      } else {
        messages_.insert(std::move(*message));
      }
    } else if (auto* term = std::get_if<Term>(&entry)) {
      if (terms_.contains(std::string_view(term->id))) {
        clashes.push_back({Clash::EntryKind::Term, term->id});
      } else {
        terms_.insert(std::move(*term));
      }
    }
  }
  if (!clashes.empty()) return base::Unexpected(OverrideError(std::move(clashes)));
  return {};
}

const Message* Bundle::get_message(std::string_view id) const {
  const auto it = messages_.find(id);
  return it == messages_.end() ? nullptr : &*it;
}

const Term* Bundle::get_term(std::string_view id) const {
  const auto it = terms_.find(id);
  return it == terms_.end() ? nullptr : &*it;
}

std::string Bundle::format_pattern(const Pattern& pattern, const Arguments* arguments,
                                   std::vector<FormatError>& errors) const {
  detail::Resolver resolver(*this, errors);
  return resolver.format(pattern, arguments);
}

}  // namespace fluent
