// Bundle: the messages and terms of one language, and the formatting of their patterns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/os_error.h"
#include "base/result.h"
#include "fluent/ast.h"
#include "fluent/format_error.h"
#include "fluent/value.h"

namespace base {
class TextSink;
}

namespace fluent {

// An entry of an added resource whose id the bundle already held.
struct Clash {
  enum class EntryKind { Message, Term };
  EntryKind kind;
  std::string id;  // a term's id without "-"

  friend bool operator==(const Clash&, const Clash&) = default;
};

// The failure of Bundle::add_resource: every clash, in resource order.
class OverrideError {
 public:
  explicit OverrideError(std::vector<Clash> clashes) : clashes_(std::move(clashes)) {}
  const std::vector<Clash>& clashes() const { return clashes_; }
  // "message \"a\" is already defined; term \"b\" is already defined"
  base::Result<void, base::OsError> render(base::TextSink& sink) const;

 private:
  std::vector<Clash> clashes_;
};

class Bundle {
 public:
  // `locales` are language tags, most preferred first; the bundle only keeps them.
  explicit Bundle(std::vector<std::string> locales) : locales_(std::move(locales)) {}
  // Its tables point into the resources it holds: moved, never copied.
  Bundle(Bundle&&) noexcept = default;
  Bundle& operator=(Bundle&&) noexcept = default;
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;
  ~Bundle() = default;

  const std::vector<std::string>& locales() const { return locales_; }

  // Unicode isolation marks (U+2068 ... U+2069) around placeables in patterns of more
  // than one element. On by default.
  void set_use_isolating(bool on) { use_isolating_ = on; }
  bool use_isolating() const { return use_isolating_; }

  // Adds the messages and terms of `resource` (comments and Junk are ignored). An entry
  // whose id is already present is not added; the old one stays and the clash is reported.
  // The entries that did not clash are added either way.
  base::Result<void, OverrideError> add_resource(Resource resource);

  // nullptr when there is no such message or term. The pointer stays valid as long as
  // the bundle.
  const Message* get_message(std::string_view id) const;
  const Term* get_term(std::string_view id) const;

  // Formats a pattern of this bundle with optional `arguments` (may be nullptr). Problems
  // are appended to `errors` and formatting goes on with a stand-in text such as "{$name}".
  std::string format_pattern(const Pattern& pattern, const Arguments* arguments,
                             std::vector<FormatError>& errors) const;

 private:
  // The entries of one kind ordered by id, each id once, for a binary search; they stay in
  // the bodies of the resources they came with, which the bundle keeps whole. Against
  // moving each entry into a table of its own, a run that registers two resources of 18
  // messages and formats 17 takes 5 K fewer instructions and 5 KB less heap.
  template <class Entry>
  class IdTable {
   public:
    void reserve(std::size_t more) { by_id_.reserve(by_id_.size() + more); }
    // Lists `entry` unless its id is present; false on a clash.
    bool insert(const Entry& entry);
    const Entry* find(std::string_view id) const;

   private:
    std::vector<const Entry*> by_id_;
  };

  std::vector<std::string> locales_;
  bool use_isolating_ = true;
  // Each resource's body is a block of its own, so the tables' pointers survive the
  // growth of this list and the moves of the bundle.
  std::vector<Resource> resources_;
  IdTable<Message> messages_;
  IdTable<Term> terms_;
};

}  // namespace fluent
