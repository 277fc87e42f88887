#include "license/record.h"

#include <bitset>
#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "base/text_sink.h"
#include "record_fields.h"
#include "toml/parse.h"
#include "value_rules.h"

namespace license {
namespace {

using Failure = base::Unexpected<TomlReadError>;

std::optional<Field> field_named(std::string_view key) {
  for (const RecordField& row : record_fields) {
    if (row.key == key) return row.field;
  }
  return std::nullopt;
}

// Moves a rule's value into `target`, or hands its failure back.
template <class T, class U>
std::optional<TomlReadError> store(base::Result<T, TomlReadError>&& read, U& target) {
  if (!read) return std::move(read).error();
  target = std::move(*read);
  return std::nullopt;
}

class RecordWalk {
 public:
  // `metrics` is the list the record's metrics go to, with the text as its source.
  RecordWalk(std::string_view text, names::NamedValues metrics) : rules_(text) {
    record_.metrics = std::move(metrics);
  }

  std::optional<TomlReadError> read(Field field, const toml::Value& value) {
    LicenseDataSerialized& r = record_;
    switch (field) {
      case Field::Hid:
        return store(rules_.text(value), r.hid);
      case Field::SystemUuid:
        return store(rules_.text(value), r.system_uuid);
      case Field::Lid:
        return store(rules_.license_id(value), lid_);
      case Field::LicenseStart:
        return store(rules_.lenient_date(value), r.license_start);
      case Field::SupportStart:
        return store(rules_.strict_date(value, false), r.support_start);
      case Field::SupportStop:
        return store(rules_.strict_date(value, true), r.support_stop);
      case Field::UserName:
        return store(rules_.text(value), r.user_name);
      case Field::UserCode:
        return store(rules_.text(value), r.user_code);
      case Field::ProductName:
        return store(rules_.text(value), r.product_name);
      case Field::ProductCode:
        return store(rules_.text(value), r.product_code);
      case Field::BargainCode:
        return store(rules_.text(value), r.bargain_code);
      case Field::MajorRelease:
        return store(rules_.release_number(value), r.major_release);
      case Field::MinorRelease:
        return store(rules_.release_number(value), r.minor_release);
      case Field::Edition:
        return store(rules_.text(value), r.edition);
      case Field::LicenseType:
        return store(rules_.text(value), r.license_type);
      case Field::ProductType:
        return store(rules_.text(value), r.product_type);
      case Field::ValidThru:
        return store(rules_.strict_date(value, true), r.valid_thru);
      case Field::Metrics:
        if (auto read = rules_.metrics(value, r.metrics); !read) return std::move(read).error();
        return std::nullopt;
    }
    return std::nullopt;
  }

  LicenseDataSerialized& record() { return record_; }
  const std::optional<uuid::Uuid>& lid() const { return lid_; }

 private:
  ValueRules rules_;
  LicenseDataSerialized record_;
  std::optional<uuid::Uuid> lid_;  // absent until a readable lid is seen
};

base::Result<LicenseDataSerialized, TomlReadError> read_record(base::LargeBuffer entry_text,
                                                               uuid::RandomSource& random) {
  // The metric list owns the text from here on, so that a million metric names cost no
  // copies: they stay byte ranges of it. Its address survives the moves of the list.
  names::NamedValues metrics(std::move(entry_text));
  const std::string_view text = metrics.source();
  auto document = toml::parse(text);
  if (!document) {
    if (document.error().kind() == toml::ParseError::Kind::OutOfMemory) {
      return Failure(TomlReadError::out_of_memory());
    }
    return Failure(TomlReadError::syntax(std::move(document).error(), text));
  }

  RecordWalk walk(text, std::move(metrics));
  std::bitset<record_fields.size()> given;
  for (const toml::Entry& entry : document->root()) {
    const std::optional<Field> field = field_named(entry.key());
    if (!field) {
      return Failure(
          TomlReadError::unknown_field(std::string(entry.key()), entry.key_span(), text));
    }
    given.set(static_cast<std::size_t>(*field));
    if (auto failed = walk.read(*field, entry.value())) return Failure(std::move(*failed));
  }

  for (const RecordField& row : record_fields) {
    if (!row.optional && !given[static_cast<std::size_t>(row.field)]) {
      return Failure(TomlReadError::missing_field(row.key, text));
    }
  }

  // Drawn last, so that a record that fails anyway takes nothing from the random source.
  LicenseDataSerialized& record = walk.record();
  if (walk.lid()) {
    record.lid = walk.lid()->to_string();
  } else {
    auto fresh = uuid::generate_uuid_v4(random);
    if (!fresh) return Failure(TomlReadError::id_generation(fresh.error()));
    record.lid = fresh->to_string();
  }
  return std::move(record);
}

}  // namespace

base::Result<LicenseDataSerialized, TomlReadError> read_license_record(base::LargeBuffer entry_text,
                                                                       uuid::RandomSource& random) {
  // Memory may run out in the parse (which reports it) or in the walk, whose texts and
  // metric list grow; either way the record is not read, and the text is not at fault.
  // By the time the error is made, what was had is given back.
  try {
    return read_record(std::move(entry_text), random);
  } catch (const std::bad_alloc&) {
    return Failure(TomlReadError::out_of_memory());
  }
}

base::Result<LicenseDataSerialized, TomlReadError> read_license_record(
    base::LargeBuffer entry_text) {
  uuid::SystemRandomSource random;
  return read_license_record(std::move(entry_text), random);
}

}  // namespace license
