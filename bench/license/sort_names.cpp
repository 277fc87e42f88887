// Times the steps of building the model's metric list from a license.toml file:
// upper-casing the names (next to a plain byte loop over the same names), sorting them,
// (next to the 16-byte prefix records and std::sort it replaced) and walking the sorted
// list, each the best of several runs on a freshly read record.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/large_memory.h"
#include "base/text_sink.h"
#include "base/unique_fd.h"
#include "license/record.h"
#include "names/named_values.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool read_file(const char* path, base::LargeBuffer& text) {
  base::UniqueFd fd(open(path, O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (!fd || fstat(fd.get(), &info) != 0) return false;
  if (!text.reserve(static_cast<std::size_t>(info.st_size))) return false;
  std::size_t done = 0;
  while (done < text.capacity()) {
    const ssize_t got = read(fd.get(), text.data() + done, text.capacity() - done);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  text.set_size(done);
  return true;
}

void byte_loop_upper(char* text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - ('a' - 'A'));
  }
}

// The sort this library had before, for a figure from the same sitting: records of the
// first 16 bytes as two big-endian words, ordered by std::sort.
struct PrefixRecord {
  std::uint64_t high, low;
  std::string_view name;
};

std::uint64_t big_endian_word(std::string_view name, std::size_t offset) {
  std::uint64_t word = 0;
  for (std::size_t i = offset; i < offset + 8; ++i) {
    word <<= 8;
    if (i < name.size()) word |= static_cast<unsigned char>(name[i]);
  }
  return word;
}

std::size_t prefix_record_sort(const names::NamedValues& list) {
  std::vector<PrefixRecord> keys;
  keys.reserve(list.size());
  for (const names::NamedValue v : list) {
    keys.push_back({big_endian_word(v.name, 0), big_endian_word(v.name, 8), v.name});
  }
  std::sort(keys.begin(), keys.end(), [](const PrefixRecord& a, const PrefixRecord& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return a.name < b.name;
  });
  return keys.front().name.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: sort_names LICENSE_TOML [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  double upper = 1e9, loop_upper = 1e9, sort = 1e9, walk = 1e9, reference = 1e9;
  std::size_t count = 0, checksum = 0;
  for (int run = 0; run < runs; ++run) {
    base::LargeBuffer text;
    if (!read_file(argv[1], text)) {
      std::perror(argv[1]);
      return 1;
    }
    auto record = license::read_license_record(std::move(text));
    if (!record) {
      std::fputs(base::to_string(record.error()).c_str(), stderr);
      return 1;
    }
    names::NamedValues& list = record->metrics;
    count = list.size();

    auto start = Clock::now();
    for (const names::NamedValue v : list) {
      byte_loop_upper(const_cast<char*>(v.name.data()), v.name.size());  // NOLINT: bench only
    }
    loop_upper = std::min(loop_upper, ms_since(start));

    start = Clock::now();
    list.to_ascii_upper();
    upper = std::min(upper, ms_since(start));

    start = Clock::now();
    checksum += prefix_record_sort(list);
    reference = std::min(reference, ms_since(start));

    start = Clock::now();
    list.sort_by_name();
    sort = std::min(sort, ms_since(start));

    start = Clock::now();
    for (const names::NamedValue v : list) checksum += static_cast<unsigned char>(v.name.back());
    walk = std::min(walk, ms_since(start));
  }
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "%zu names: upper %.2f ms (byte loop %.2f ms), sort %.2f ms (prefix records and "
      "std::sort %.2f ms), walk %.2f ms; peak RSS %ld KiB (checksum %zu)\n",
      count, upper, loop_upper, sort, reference, walk, usage.ru_maxrss, checksum);
  return 0;
}
