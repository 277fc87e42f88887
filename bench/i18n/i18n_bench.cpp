// Cost of the catalogue at startup: parsing the built-in resources, registering them and
// looking up every label once.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "base/text_sink.h"
#include "fluent/parser.h"
#include "message_registry.h"
#include "resources/builtin.h"

namespace {

constexpr std::array<std::string_view, 18> keys = {"unexpected_error",
                                                   "license_id_field",
                                                   "hardware_id_field",
                                                   "system_uuid_field",
                                                   "license_start_field",
                                                   "support_start_field",
                                                   "support_stop_field",
                                                   "user_name_field",
                                                   "user_code_field",
                                                   "product_name_field",
                                                   "product_code_field",
                                                   "bargain_code_field",
                                                   "major_release_field",
                                                   "edition_field",
                                                   "license_type_field",
                                                   "license_metrics_list_field",
                                                   "license_product_type_field",
                                                   "valid_thru_field"};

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
    for (std::string_view key : keys)
      benchmark::DoNotOptimize(registry.lookup_message(key, nullptr));
  }
}
BENCHMARK(register_and_look_up_all);

}  // namespace

BENCHMARK_MAIN();
