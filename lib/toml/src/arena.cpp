#include "arena.h"

namespace toml::detail {

char* Arena::allocate(std::size_t size) {
  if (size > left_) {
    // A large string gets a block of its own so that the current block keeps its room.
    if (size > block_size / 4) {
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
      return blocks_.back().get();
    }
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(block_size));
    next_ = blocks_.back().get();
    left_ = block_size;
  }
  char* block = next_;
  next_ += size;
  left_ -= size;
  return block;
}

}  // namespace toml::detail
