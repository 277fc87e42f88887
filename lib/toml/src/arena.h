// Arena: stable storage for the keys and strings whose escapes had to be resolved.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace toml::detail {

// Hands out byte blocks that never move until the arena is destroyed.
class Arena {
 public:
  char* allocate(std::size_t size);

 private:
  static constexpr std::size_t block_size = std::size_t{16} * 1024;

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
};

}  // namespace toml::detail
