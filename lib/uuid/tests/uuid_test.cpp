/*
 * Tests the UUID text parser and the version-4 generator. Each parsing case in the table is
 * checked by printing the parsed value back in canonical form, so every accepted spelling must
 * give the same bytes. Two fake RandomSource subclasses control what the generator sees: one fills
 * with a repeated byte to show which bits change, and the other always fails. A last test uses the
 * kernel source and checks the text positions where the version and the variant show.
 */
#include "uuid/uuid.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/text_sink.h"
#include "uuid/random_source.h"

namespace {

constexpr std::string_view canonical = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

TEST(ParseUuid, AcceptedAndRejectedForms) {
  struct Case {
    std::string_view name, text, want;  // want empty: unreadable
  };
  const Case cases[] = {
      {"canonical", "7c9e6679-7425-40de-944b-e07fc1f90ae7", canonical},
      {"upper case", "7C9E6679-7425-40DE-944B-E07FC1F90AE7", canonical},
      {"mixed case", "7c9E6679-7425-40dE-944b-E07fc1f90aE7", canonical},
      {"simple", "7c9e6679742540de944be07fc1f90ae7", canonical},
      {"simple upper case", "7C9E6679742540DE944BE07FC1F90AE7", canonical},
      {"braced", "{7c9e6679-7425-40de-944b-e07fc1f90ae7}", canonical},
      {"urn", "urn:uuid:7C9E6679-7425-40DE-944B-E07FC1F90AE7", canonical},
      {"nil", "00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000"},
      {"empty", "", ""},
      {"not a uuid", "license-0001", ""},
      {"one digit short", "7c9e6679-7425-40de-944b-e07fc1f90ae", ""},
      {"one digit long", "7c9e6679-7425-40de-944b-e07fc1f90ae70", ""},
      {"non-hex digit", "7c9e6679-7425-40de-944b-e07fc1f90aeg", ""},
      {"hyphen moved", "7c9e667-97425-40de-944b-e07fc1f90ae7", ""},
      {"hyphen in the simple form", "7c9e6679742540de944be07fc1f90a-7", ""},
      {"braced simple form", "{7c9e6679742540de944be07fc1f90ae7}", ""},
      {"unbalanced braces", "{7c9e6679-7425-40de-944b-e07fc1f90ae7)", ""},
      {"urn in capitals", "URN:UUID:7c9e6679-7425-40de-944b-e07fc1f90ae7", ""},
      {"urn of the simple form", "urn:uuid:7c9e6679742540de944be07fc1f90ae7", ""},
      {"surrounding space", " 7c9e6679-7425-40de-944b-e07fc1f90ae7", ""},
      {"plus sign as digit", "+c9e6679-7425-40de-944b-e07fc1f90ae7", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<uuid::Uuid> got = uuid::parse_uuid(c.text);
    if (c.want.empty()) {
      EXPECT_FALSE(got.has_value());
    } else {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(got->to_string(), c.want);
    }
  }
}

// Fills every byte with one value, so the output shows exactly which bits the generator forces.
class FixedSource final : public uuid::RandomSource {
 public:
  explicit FixedSource(std::uint8_t byte) : byte_(byte) {}
  base::Result<void, base::OsError> fill(std::span<std::uint8_t> out) override {
    for (std::uint8_t& b : out) b = byte_;
    return {};
  }

 private:
  std::uint8_t byte_;
};

class FailingSource final : public uuid::RandomSource {
 public:
  base::Result<void, base::OsError> fill(std::span<std::uint8_t>) override {
    return base::Unexpected(base::OsError(ENOSYS));
  }
};

TEST(GenerateUuidV4, SetsVersionAndVariantBitsOnly) {
  struct Case {
    std::uint8_t byte;
    std::string_view want;
  };
  // With 0x5A, byte 6 becomes (0x5A & 0x0F) | 0x40 = 0x4A and byte 8 becomes (0x5A & 0x3F) | 0x80
  // = 0x9A. Every other byte stays 0x5A.
  const Case cases[] = {
      {0x00, "00000000-0000-4000-8000-000000000000"},
      {0xFF, "ffffffff-ffff-4fff-bfff-ffffffffffff"},
      {0x5A, "5a5a5a5a-5a5a-4a5a-9a5a-5a5a5a5a5a5a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    FixedSource source(c.byte);
    const auto got = uuid::generate_uuid_v4(source);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->to_string(), c.want);
  }
}

TEST(GenerateUuidV4, PassesTheSourceFailureOn) {
  FailingSource source;
  const auto got = uuid::generate_uuid_v4(source);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), base::OsError(ENOSYS));
}

TEST(SystemRandomSource, GivesDistinctVersion4Ids) {
  uuid::SystemRandomSource source;
  const auto first = uuid::generate_uuid_v4(source);
  const auto second = uuid::generate_uuid_v4(source);
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  // Equal ids would need the source to repeat all sixteen bytes, which random output makes
  // vanishingly unlikely.
  EXPECT_NE(*first, *second);
  const std::string text = first->to_string();
  EXPECT_EQ(text.size(), 36U);
  // Character 14 is the high digit of byte 6. Character 19 is the high digit of byte 8, whose top
  // bits 10 allow only 8, 9, a or b.
  EXPECT_EQ(text[14], '4');
  EXPECT_NE(std::string_view("89ab").find(text[19]), std::string_view::npos);
  // Round trip: the generated id's text parses back to the same bytes.
  EXPECT_EQ(uuid::parse_uuid(text), first.value());
}

}  // namespace
