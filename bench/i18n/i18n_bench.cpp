// Cost of the catalogue at startup: parsing the built-in resources, registering them and
// looking up every label once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/text_sink.h"
#include "fluent/parser.h"
#include "label_keys.h"
#include "locale/user_locale.h"
#include "resources/builtin.h"
#include "resources/message_registry.h"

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

// The process locale from a LANGUAGE list of distinct tags; the time per tag stays flat
// when building the list is linear. 26,000 tags is about the largest value the kernel
// passes in the environment.
void user_locale_from_long_list(benchmark::State& state) {
  std::string list;
  for (std::int64_t i = 0; i < state.range(0); ++i) list += "t-" + std::to_string(i) + ":";
  const locale::EnvironmentLookup lookup = [&](std::string_view name) {
    return name == "LANGUAGE" ? std::optional<std::string>(list) : std::nullopt;
  };
  for (auto _ : state) benchmark::DoNotOptimize(locale::compute_user_locale(lookup));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(user_locale_from_long_list)->Arg(2000)->Arg(8000)->Arg(26000);

}  // namespace

BENCHMARK_MAIN();
