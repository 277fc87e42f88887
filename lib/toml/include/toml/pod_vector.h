// PodVector: a growable array of trivially copyable values for the document's storage.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace toml::detail {

// Grows with realloc, so a large array is moved by remapping pages rather than copied,
// and capacity that was never written costs no resident memory. Sizes are 32-bit: a
// document is at most 4 GiB and every element takes at least one byte of it.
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
      std::free(data_);
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }
  PodVector(const PodVector&) = delete;
  PodVector& operator=(const PodVector&) = delete;
  ~PodVector() { std::free(data_); }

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
    void* p = std::realloc(static_cast<void*>(data_), std::size_t{n} * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    data_ = static_cast<T*>(p);
    capacity_ = n;
  }

  T* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
};

}  // namespace toml::detail
