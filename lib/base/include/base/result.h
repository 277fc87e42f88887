// Result<T, E>: a value or an error, with the interface of std::expected.
#pragma once

#include <cstdlib>
#include <type_traits>
#include <utility>
#include <variant>

namespace base {

// Wraps an error so that it can be returned where a Result is expected.
template <class E>
class Unexpected {
 public:
  explicit Unexpected(E error) : error_(std::move(error)) {}

  E& error() & { return error_; }
  const E& error() const& { return error_; }
  E&& error() && { return std::move(error_); }

 private:
  E error_;
};

template <class E>
Unexpected(E) -> Unexpected<E>;

namespace detail {
// Reaching the wrong side of a Result is a bug in the caller, never an input failure.
[[noreturn]] inline void result_misuse() { std::abort(); }

template <class U>
struct IsUnexpected : std::false_type {};
template <class E>
struct IsUnexpected<Unexpected<E>> : std::true_type {};
}  // namespace detail

template <class T, class E>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  template <class U = T>
  requires(std::is_constructible_v<T, U> && !std::is_same_v<std::remove_cvref_t<U>, Result> &&
           !detail::IsUnexpected<std::remove_cvref_t<U>>::value)
      // Implicit, mirroring std::expected. The requires clause keeps Result itself out, which
      // clang-tidy 14 cannot see (it looks for enable_if only).
      // NOLINTNEXTLINE(google-explicit-constructor,bugprone-forwarding-reference-overload)
      Result(U&& value)
      : storage_(std::in_place_index<0>, std::forward<U>(value)) {}

  template <class G>
  Result(Unexpected<G> failure)  // NOLINT(google-explicit-constructor)
      : storage_(std::in_place_index<1>, std::move(failure).error()) {}

  bool has_value() const noexcept { return storage_.index() == 0; }
  explicit operator bool() const noexcept { return has_value(); }

  T& value() & { return *checked_value(); }
  const T& value() const& { return *checked_value(); }
  T&& value() && { return std::move(*checked_value()); }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return checked_value(); }
  const T* operator->() const { return checked_value(); }

  E& error() & { return *checked_error(); }
  const E& error() const& { return *checked_error(); }
  E&& error() && { return std::move(*checked_error()); }

 private:
  T* checked_value() {
    T* v = std::get_if<0>(&storage_);
    if (v == nullptr) detail::result_misuse();
    return v;
  }
  const T* checked_value() const {
    const T* v = std::get_if<0>(&storage_);
    if (v == nullptr) detail::result_misuse();
    return v;
  }
  E* checked_error() {
    E* e = std::get_if<1>(&storage_);
    if (e == nullptr) detail::result_misuse();
    return e;
  }
  const E* checked_error() const {
    const E* e = std::get_if<1>(&storage_);
    if (e == nullptr) detail::result_misuse();
    return e;
  }

  std::variant<T, E> storage_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  Result() = default;

  template <class G>
  Result(Unexpected<G> failure)  // NOLINT(google-explicit-constructor)
      : storage_(std::in_place_index<1>, std::move(failure).error()) {}

  bool has_value() const noexcept { return storage_.index() == 0; }
  explicit operator bool() const noexcept { return has_value(); }

  void value() const {
    if (!has_value()) detail::result_misuse();
  }
  void operator*() const { value(); }

  E& error() & { return *checked_error(); }
  const E& error() const& { return *checked_error(); }
  E&& error() && { return std::move(*checked_error()); }

 private:
  E* checked_error() {
    E* e = std::get_if<1>(&storage_);
    if (e == nullptr) detail::result_misuse();
    return e;
  }
  const E* checked_error() const {
    const E* e = std::get_if<1>(&storage_);
    if (e == nullptr) detail::result_misuse();
    return e;
  }

  std::variant<std::monostate, E> storage_;
};

}  // namespace base
