// PodVector: a growable array of trivially copyable values for the document's storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "base/large_memory.h"

namespace toml::detail {

// A growable array in blocks of base/large_memory.h (its figures are there), so large ones
// grow without copying and sit in huge pages; capacity that was never written costs no
// resident memory. Sizes are 32-bit: a document is at most 4 GiB and every element takes
// at least one byte of it.
// Throws std::bad_alloc when memory runs out; toml::parse turns that into an error.
template <class T>
class PodVector {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  PodVector() = default;
  PodVector(PodVector&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  PodVector& operator=(PodVector&& other) noexcept {
    if (this != &other) {
      release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }
  PodVector(const PodVector&) = delete;
  PodVector& operator=(const PodVector&) = delete;
  ~PodVector() { release(); }

  std::uint32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](std::uint32_t i) { return data_[i]; }
  const T& operator[](std::uint32_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }

  T& push_back(const T& value) {
    if (size_ == capacity_) grow();
    T* slot = data_ + size_;
    *slot = value;
    ++size_;
    return *slot;
  }

  // Replaces the contents with `n` zero-valued elements; used for the key index slots.
  void assign_zeroed(std::uint32_t n) {
    release();
    void* block = base::allocate_zeroed_block(std::size_t{n} * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    data_ = static_cast<T*>(block);
    size_ = n;
    capacity_ = n;
  }

 private:
  void release() noexcept {
    base::release_block(data_, std::size_t{capacity_} * sizeof(T));
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
  }
  void grow() {
    if (capacity_ > UINT32_MAX / 2) throw std::bad_alloc();
    const std::uint32_t n = capacity_ == 0 ? 4 : capacity_ * 2;
    void* block = base::resize_block(data_, std::size_t{capacity_} * sizeof(T),
                                     std::size_t{n} * sizeof(T), std::size_t{size_} * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    data_ = static_cast<T*>(block);
    capacity_ = n;
  }

  T* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
};

}  // namespace toml::detail
