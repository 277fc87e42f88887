// Times the steps of building the model's metric list from a license.toml file:
// upper-casing the names where they lie (next to a plain byte loop over the same names),
// packing them and upper-casing them packed, sorting them,
// (next to the 16-byte prefix records and std::sort it replaced) and walking the sorted
// list, each the best of several runs on a freshly read record.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"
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

// The growth of the peak resident size over `step`: the peak is reset to the current size
// first (Linux /proc/self/clear_refs), so what is measured is the step's own extra memory.
long status_kib(const char* field) {
  FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  long kib = -1;
  while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, field, std::strlen(field)) == 0) {
      kib = std::atol(line + std::strlen(field));
    }
  }
  if (status != nullptr) std::fclose(status);
  return kib;
}

template <class Step>
long peak_growth_kib(Step step) {
  if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
  const long before = status_kib("VmRSS:");
  step();
  return status_kib("VmHWM:") - before;
}

void byte_loop_upper(char* text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) text[i] = base::ascii::to_upper(text[i]);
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
  double upper = 1e9, loop_upper = 1e9, pack = 1e9, packed_upper = 1e9, sort = 1e9, walk = 1e9,
         reference = 1e9;
  std::size_t count = 0, checksum = 0;
  long sort_growth = 0, reference_growth = 0, read_peak = 0;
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
    if (run == 0) read_peak = status_kib("VmHWM:");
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
    list.pack_names();
    pack = std::min(pack, ms_since(start));

    start = Clock::now();
    list.to_ascii_upper();
    packed_upper = std::min(packed_upper, ms_since(start));

    start = Clock::now();
    reference_growth = peak_growth_kib([&] { checksum += prefix_record_sort(list); });
    reference = std::min(reference, ms_since(start));

    start = Clock::now();
    sort_growth = peak_growth_kib([&] { list.sort_by_name(); });
    sort = std::min(sort, ms_since(start));

    start = Clock::now();
    for (const names::NamedValue v : list) checksum += static_cast<unsigned char>(v.name.back());
    walk = std::min(walk, ms_since(start));
  }
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "%zu names: upper %.2f ms in place (byte loop %.2f ms), pack %.2f ms, upper %.2f ms "
      "packed, sort %.2f ms +%ld KiB (prefix records and std::sort %.2f ms +%ld KiB), walk "
      "%.2f ms; peak RSS %ld KiB after reading the record, %ld KiB in all (checksum %zu)\n",
      count, upper, loop_upper, pack, packed_upper, sort, sort_growth, reference, reference_growth,
      walk, read_peak, usage.ru_maxrss, checksum);
  return 0;
}
