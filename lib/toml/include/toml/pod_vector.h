// PodVector: a growable array of trivially copyable values for the document's storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace toml::detail {

// Raw storage for PodVector. Blocks of 512 KiB or more are separate mappings of huge
// pages grown with mremap, so growing never copies and does not depend on malloc.
// Both throw std::bad_alloc when memory runs out.
void* resize_storage(void* data, std::size_t old_bytes, std::size_t new_bytes,
                     std::size_t used_bytes);
void release_storage(void* data, std::size_t bytes) noexcept;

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
      release_storage(data_, std::size_t{capacity_} * sizeof(T));
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }
  PodVector(const PodVector&) = delete;
  PodVector& operator=(const PodVector&) = delete;
  ~PodVector() { release_storage(data_, std::size_t{capacity_} * sizeof(T)); }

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

  // Makes room for `n` elements, all set to `fill`; used for the key index slots.
  void assign(std::uint32_t n, const T& fill) {
    size_ = 0;  // nothing needs to survive the move
    if (n > capacity_) reallocate(n);
    for (std::uint32_t i = 0; i < n; ++i) data_[i] = fill;
    size_ = n;
  }

 private:
  void grow() {
    if (capacity_ > UINT32_MAX / 2) throw std::bad_alloc();
    reallocate(capacity_ == 0 ? 4 : capacity_ * 2);
  }
  void reallocate(std::uint32_t n) {
    data_ =
        static_cast<T*>(resize_storage(data_, std::size_t{capacity_} * sizeof(T),
                                       std::size_t{n} * sizeof(T), std::size_t{size_} * sizeof(T)));
    capacity_ = n;
  }

  T* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
};

}  // namespace toml::detail
