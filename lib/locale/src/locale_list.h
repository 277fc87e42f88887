// LocaleList: builds a process-locale text ("tag,category=tag,tag") entry by entry.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace locale::detail {

// The entries already present are kept in a set beside the text, so that each addition
// is one lookup and a list of n entries is built in linear time (rescanning the text
// made 26,000 entries, the most an environment variable can hold, take half a minute).
class LocaleList {
 public:
  // The text starts as `first` alone: one entry, which may be empty.
  explicit LocaleList(std::string first);

  // Appends ",tag" unless an entry already equals `tag`.
  void add_language(std::string_view tag);
  // Appends ",category=tag" unless the first entry is `tag` or that entry is present.
  void add_category(std::string_view category, std::string_view tag);

  std::string take() && { return std::move(text_); }

 private:
  void append(std::string entry);

  std::string text_;
  std::size_t first_size_;
  // Looked up by string_view, without a copy of the key.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_set<std::string, Hash, std::equal_to<>> entries_;
};

}  // namespace locale::detail
