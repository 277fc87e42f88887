// Parse throughput of our reader and of toml++ on the same documents, side by side.
#include <benchmark/benchmark.h>

#include <string>

#include "base/text_sink.h"
#include "document.h"
#include "toml/parse.h"
#include "tomlpp.h"

namespace {

// The document is built before the timed loop, so only toml::parse is measured.
void ours(benchmark::State& state) {
  const std::string text = metrics_document(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto document = toml::parse(text);
    // A failed parse marks the run skipped, with the error's rendered text.
    if (!document) state.SkipWithError(base::to_string(document.error()).c_str());
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  // The value is the entries parsed; kIsRate divides it by the elapsed time and kInvert turns that
  // into time per entry: 1,000 entries over 10 iterations in 5 ms gives 10,000 / 0.005 s =
  // 2,000,000 per second, or 500 ns each.
  state.counters["ns/entry"] = benchmark::Counter(
      static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void tomlplusplus(benchmark::State& state) {
  const std::string text = metrics_document(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // With count_entries false only the root's size is taken, so no walk over the entries is
    // timed.
    benchmark::DoNotOptimize(bench::tomlpp_parse(text, false));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["ns/entry"] = benchmark::Counter(
      static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

// Multiplier 10 runs 1,000, 10,000, 100,000 and 1,000,000 entries; toml++ below stops at 100,000.
BENCHMARK(ours)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(tomlplusplus)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
