/*
 * Keeps the text and a set of its entries in step: append adds to both, and the constructor seeds
 * the set with the first entry so an equal language is dropped. first_size_ lets add_category
 * compare against that first entry after the text has grown.
 */
#include "locale_list.h"

#include <utility>

namespace locale::detail {

LocaleList::LocaleList(std::string first) : text_(std::move(first)), first_size_(text_.size()) {
  entries_.insert(text_);
}

void LocaleList::add_language(std::string_view tag) {
  if (!entries_.contains(tag)) append(std::string(tag));
}

void LocaleList::add_category(std::string_view category, std::string_view tag) {
  if (std::string_view(text_).substr(0, first_size_) == tag) return;
  std::string entry(category);
  entry += '=';
  entry += tag;
  if (!entries_.contains(entry)) append(std::move(entry));
}

void LocaleList::append(std::string entry) {
  text_ += ',';
  text_ += entry;
  entries_.insert(std::move(entry));
}

}  // namespace locale::detail
