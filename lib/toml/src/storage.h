// Storage: everything a Document owns, kept at stable addresses.
#pragma once

#include <deque>

#include "arena.h"
#include "toml/document.h"

namespace toml::detail {

struct Storage {
  std::deque<Table> tables;  // the first one is the root
  std::deque<Array> arrays;
  Arena arena;
};

}  // namespace toml::detail
