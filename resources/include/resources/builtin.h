// The message resources built into the program (Fluent syntax, UTF-8).
#pragma once

#include <string_view>

namespace resources {

// The English labels (en.ftl), to be registered under "en".
extern const std::string_view english;
// The Russian labels (ru.ftl), to be registered under "ru".
extern const std::string_view russian;

}  // namespace resources
