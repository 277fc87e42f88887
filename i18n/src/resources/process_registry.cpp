// The one process-wide registry behind the public operations, and its lock.
#include <mutex>

#include "base/fd_sink.h"
#include "i18n/localization.h"
#include "locale/user_locale.h"
#include "message_registry.h"

namespace i18n {
namespace {

struct ProcessRegistry {
  std::mutex mutex;
  base::FdSink standard_error{2};
  MessageRegistry registry{[] { return locale::user_locale(); }, standard_error};
};

// Built at the first call (thread-safe) and never destroyed: it lives until the process
// ends, and tearing down both catalogues at exit cost 18 K instructions of a 358 K run.
ProcessRegistry& process_registry() {
  static ProcessRegistry& instance = *new ProcessRegistry;
  return instance;
}

}  // namespace

base::Result<void, LocalizationError> register_resource(std::string_view language,
                                                        std::string_view source) {
  ProcessRegistry& p = process_registry();
  const std::lock_guard lock(p.mutex);
  return p.registry.register_resource(language, source);
}

std::string lookup_message(std::string_view key) {
  ProcessRegistry& p = process_registry();
  const std::lock_guard lock(p.mutex);
  return p.registry.lookup_message(key, nullptr);
}

std::string lookup_message(std::string_view key, const fluent::Arguments& arguments) {
  ProcessRegistry& p = process_registry();
  const std::lock_guard lock(p.mutex);
  return p.registry.lookup_message(key, &arguments);
}

}  // namespace i18n
