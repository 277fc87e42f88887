// Cost of the catalogue at startup: parsing the built-in resources, registering them and
// looking up every label once.
#include <benchmark/benchmark.h>

#include <string_view>

#include "base/text_sink.h"
#include "fluent/parser.h"
#include "label_keys.h"
#include "message_registry.h"
#include "resources/builtin.h"

namespace {

void parse_builtins(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(fluent::parse_resource(resources::english));
    benchmark::DoNotOptimize(fluent::parse_resource(resources::russian));
  }
}
BENCHMARK(parse_builtins);

void register_and_look_up_all(benchmark::State& state) {
  base::StringSink diagnostics;
  for (auto _ : state) {
    i18n::MessageRegistry registry([] { return std::string("ru-RU"); }, diagnostics);
    (void)registry.register_resource("en", resources::english);
    (void)registry.register_resource("ru", resources::russian);
    for (std::string_view key : bench::label_keys)
      benchmark::DoNotOptimize(registry.lookup_message(key, nullptr));
  }
}
BENCHMARK(register_and_look_up_all);

}  // namespace

BENCHMARK_MAIN();
