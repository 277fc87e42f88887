// What the tool does with the catalogue in one run: register both resources and look up
// every label, writing them to standard output.
#include <unistd.h>

#include <string>
#include <string_view>

#include "i18n/localization.h"
#include "label_keys.h"
#include "resources/builtin.h"

int main() {
  if (i18n::register_resource("en", resources::english)) {
    (void)i18n::register_resource("ru", resources::russian);
  }
  std::string out;
  for (std::string_view key : bench::label_keys) out += i18n::lookup_message(key) + "\n";
  return write(1, out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 1;
}
