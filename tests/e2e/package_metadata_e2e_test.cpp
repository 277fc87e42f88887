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

// The bytes [offset, offset + size) of the file, or none where it ends first.
std::string_view bytes_at(std::string_view bytes, std::uint64_t offset, std::uint64_t size) {
  if (offset > bytes.size() || bytes.size() - offset < size) return {};
  return bytes.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
}

template <class T>
std::optional<T> read_at(std::string_view bytes, std::uint64_t offset) {
  const std::string_view at = bytes_at(bytes, offset, sizeof(T));
  if (at.size() < sizeof(T)) return std::nullopt;
  T value;
  std::memcpy(&value, at.data(), sizeof(T));
  return value;
}

// The header types of each ELF class; notes have the same layout in both.
struct Elf32 {
  using Ehdr = Elf32_Ehdr;
  using Shdr = Elf32_Shdr;
  using Phdr = Elf32_Phdr;
  static constexpr unsigned char file_class = ELFCLASS32;
};
struct Elf64 {
  using Ehdr = Elf64_Ehdr;
  using Shdr = Elf64_Shdr;
  using Phdr = Elf64_Phdr;
  static constexpr unsigned char file_class = ELFCLASS64;
};
static_assert(sizeof(Elf32_Nhdr) == sizeof(Elf64_Nhdr));

// What the tests look at in a section header, in the widest types.
struct Section {
  std::uint64_t type;
  std::uint64_t flags;
  std::uint64_t offset;
  std::uint64_t size;
};

// The section of that name, from the section headers of an ELF file of class C.
template <class C>
std::optional<Section> find_section_of_class(std::string_view elf, std::string_view name) {
  const auto header = read_at<typename C::Ehdr>(elf, 0);
  if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
      header->e_ident[EI_CLASS] != C::file_class) {
    return std::nullopt;
  }
  const auto section_at = [&](std::uint64_t index) {
    return read_at<typename C::Shdr>(elf, header->e_shoff + index * sizeof(typename C::Shdr));
  };
  const auto names = section_at(header->e_shstrndx);
  if (!names) return std::nullopt;
  for (std::uint64_t i = 0; i < header->e_shnum; ++i) {
    const auto section = section_at(i);
    if (!section) return std::nullopt;
    const std::string_view rest =
        bytes_at(elf, std::uint64_t{names->sh_offset} + section->sh_name, name.size() + 1);
    if (!rest.empty() && rest.substr(0, name.size()) == name && rest.back() == '\0') {
      return Section{section->sh_type, section->sh_flags, section->sh_offset, section->sh_size};
    }
  }
  return std::nullopt;
}

// Whether a PT_NOTE segment of an ELF file of class C holds the file's bytes
// [offset, offset + size).
template <class C>
bool in_note_segment_of_class(std::string_view elf, std::uint64_t offset, std::uint64_t size) {
  const auto header = read_at<typename C::Ehdr>(elf, 0);
  for (std::uint64_t i = 0; header && i < header->e_phnum; ++i) {
    const auto segment =
        read_at<typename C::Phdr>(elf, header->e_phoff + i * sizeof(typename C::Phdr));
    if (segment && segment->p_type == PT_NOTE && segment->p_offset <= offset &&
        offset + size <= std::uint64_t{segment->p_offset} + segment->p_filesz) {
      return true;
    }
  }
  return false;
}

bool is_elf32(std::string_view elf) { return elf.size() > EI_CLASS && elf[EI_CLASS] == ELFCLASS32; }

std::optional<Section> find_section(std::string_view elf, std::string_view name) {
  return is_elf32(elf) ? find_section_of_class<Elf32>(elf, name)
                       : find_section_of_class<Elf64>(elf, name);
}

bool in_note_segment(std::string_view elf, std::uint64_t offset, std::uint64_t size) {
  return is_elf32(elf) ? in_note_segment_of_class<Elf32>(elf, offset, size)
                       : in_note_segment_of_class<Elf64>(elf, offset, size);
}

// Debian's name of the architecture this test is compiled for, where it is one of these.
constexpr std::optional<std::string_view> target_architecture() {
#if defined(__x86_64__) && defined(__LP64__)
  return "amd64";
#elif defined(__i386__)
  return "i386";
#elif defined(__aarch64__) && defined(__LP64__)
  return "arm64";
#elif defined(__s390x__)
  return "s390x";
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  return "ppc64el";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#else
  return std::nullopt;
#endif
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
  EXPECT_EQ(section->type, std::uint64_t{SHT_NOTE});
  EXPECT_TRUE(section->flags & SHF_ALLOC);
  EXPECT_TRUE(in_note_segment(elf, section->offset, section->size));

  const auto note = read_at<Elf64_Nhdr>(elf, section->offset);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->n_type, 0xcafe1a7eU);
  ASSERT_EQ(note->n_namesz, 4U);
  ASSERT_GE(section->size, sizeof(Elf64_Nhdr) + 4 + note->n_descsz);
  const std::uint64_t name_at = section->offset + sizeof(Elf64_Nhdr);
  EXPECT_EQ(bytes_at(elf, name_at, 4), std::string_view("FDO\0", 4));
  ASSERT_GE(note->n_descsz, 1U);
  const std::string_view desc = bytes_at(elf, name_at + 4, note->n_descsz);
  ASSERT_EQ(desc.size(), note->n_descsz);
  EXPECT_EQ(desc.back(), '\0');

  const auto json = nlohmann::json::parse(desc.substr(0, desc.size() - 1));
  EXPECT_EQ(json.at("type"), LS_PACKAGE_TYPE);
  EXPECT_EQ(json.at("name"), "license-summary");
  EXPECT_EQ(json.at("version"), LS_VERSION);
  EXPECT_EQ(json.at("architecture"), LS_ARCHITECTURE);
  // The architecture built for, not the one that built it.
  if (constexpr auto target = target_architecture()) {
    EXPECT_EQ(json.at("architecture"), *target);
  }
  // The distribution's keys are there only where the build names one (a Debian package).
  EXPECT_EQ(json.value("os", ""), LS_PACKAGE_OS);
  EXPECT_EQ(json.value("osVersion", ""), LS_PACKAGE_OS_VERSION);
}

}  // namespace
