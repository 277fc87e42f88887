#include <elf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace {

const std::string binary = LS_BINARY;
const std::string name_and_version = "license-summary " LS_VERSION;

std::string contents_of(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

template <class T>
std::optional<T> read_at(std::string_view bytes, std::uint64_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return std::nullopt;
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// The section of that name, from the section headers of a 64-bit ELF file.
std::optional<Elf64_Shdr> find_section(std::string_view elf, std::string_view name) {
  const auto header = read_at<Elf64_Ehdr>(elf, 0);
  if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
      header->e_ident[EI_CLASS] != ELFCLASS64) {
    return std::nullopt;
  }
  const auto section_at = [&](std::uint64_t index) {
    return read_at<Elf64_Shdr>(elf, header->e_shoff + index * sizeof(Elf64_Shdr));
  };
  const auto names = section_at(header->e_shstrndx);
  if (!names) return std::nullopt;
  for (std::uint64_t i = 0; i < header->e_shnum; ++i) {
    const auto section = section_at(i);
    if (!section || names->sh_offset + section->sh_name >= elf.size()) return std::nullopt;
    if (std::string_view(elf.data() + names->sh_offset + section->sh_name) == name) {
      return section;
    }
  }
  return std::nullopt;
}

// Whether a PT_NOTE segment holds the file's bytes [offset, offset + size).
bool in_note_segment(std::string_view elf, std::uint64_t offset, std::uint64_t size) {
  const auto header = read_at<Elf64_Ehdr>(elf, 0);
  for (std::uint64_t i = 0; header && i < header->e_phnum; ++i) {
    const auto segment = read_at<Elf64_Phdr>(elf, header->e_phoff + i * sizeof(Elf64_Phdr));
    if (segment && segment->p_type == PT_NOTE && segment->p_offset <= offset &&
        offset + size <= segment->p_offset + segment->p_filesz) {
      return true;
    }
  }
  return false;
}

// A copied binary can be told by its version without running it: `strings` and `grep -a`
// find the plain text.
TEST(PackageMetadata, TheBinaryHoldsItsNameAndVersionAsText) {
  const std::string elf = contents_of(binary);
  ASSERT_FALSE(elf.empty());
  const std::size_t at = elf.find(name_and_version);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(elf[at + name_and_version.size()], '\0');  // the whole string, not a prefix
}

// The package note: owner "FDO", type 0xcafe1a7e, the JSON object that crash reporters
// read, in a loaded note segment.
TEST(PackageMetadata, TheNoteNamesThePackageAndItsVersion) {
  const std::string elf = contents_of(binary);
  const auto section = find_section(elf, ".note.package");
  ASSERT_TRUE(section);
  EXPECT_EQ(section->sh_type, static_cast<Elf64_Word>(SHT_NOTE));
  EXPECT_TRUE(section->sh_flags & SHF_ALLOC);
  EXPECT_TRUE(in_note_segment(elf, section->sh_offset, section->sh_size));

  const auto note = read_at<Elf64_Nhdr>(elf, section->sh_offset);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->n_type, 0xcafe1a7eU);
  ASSERT_EQ(note->n_namesz, 4U);
  const std::uint64_t name_at = section->sh_offset + sizeof(Elf64_Nhdr);
  EXPECT_EQ(std::string_view(elf.data() + name_at, 4), std::string_view("FDO\0", 4));
  const std::uint64_t json_at = name_at + 4;
  ASSERT_GE(section->sh_size, sizeof(Elf64_Nhdr) + 4 + note->n_descsz);
  ASSERT_GE(note->n_descsz, 1U);
  EXPECT_EQ(elf[json_at + note->n_descsz - 1], '\0');

  const auto json =
      nlohmann::json::parse(std::string_view(elf.data() + json_at, note->n_descsz - 1));
  EXPECT_EQ(json.at("type"), LS_PACKAGE_TYPE);
  EXPECT_EQ(json.at("name"), "license-summary");
  EXPECT_EQ(json.at("version"), LS_VERSION);
  EXPECT_EQ(json.at("architecture"), LS_ARCHITECTURE);
  // The distribution's keys are there only where the build names one (a Debian package).
  EXPECT_EQ(json.value("os", ""), LS_PACKAGE_OS);
  EXPECT_EQ(json.value("osVersion", ""), LS_PACKAGE_OS_VERSION);
}

}  // namespace
