// Result<T, E>: a value or an error, with the interface of std::expected.
#pragma once

#include <cstddef>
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

// Alternative I of `storage`, which must be the one it holds; const when `storage` is.
template <std::size_t I, class Variant>
auto* checked_get(Variant& storage) {
  auto* alternative = std::get_if<I>(&storage);
  if (alternative == nullptr) result_misuse();
  return alternative;
}

// What both kinds of Result share: the storage (the value side first, the error second),
// the test for a value and the error accessors.
template <class ValueSide, class E>
class ResultBase {
 public:
  bool has_value() const noexcept { return storage_.index() == 0; }
  explicit operator bool() const noexcept { return has_value(); }

  E& error() & { return *checked_get<1>(storage_); }
  const E& error() const& { return *checked_get<1>(storage_); }
  E&& error() && { return std::move(*checked_get<1>(storage_)); }

 protected:
  ResultBase() = default;
  template <std::size_t I, class... Args>
  explicit ResultBase(std::in_place_index_t<I> side, Args&&... args)
      : storage_(side, std::forward<Args>(args)...) {}

  std::variant<ValueSide, E>& storage() { return storage_; }
  const std::variant<ValueSide, E>& storage() const { return storage_; }

 private:
  std::variant<ValueSide, E> storage_;
};
}  // namespace detail

template <class T, class E>
class [[nodiscard]] Result : public detail::ResultBase<T, E> {
  using Base = detail::ResultBase<T, E>;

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
      : Base(std::in_place_index<0>, std::forward<U>(value)) {}

  template <class G>
  Result(Unexpected<G> failure)  // NOLINT(google-explicit-constructor)
      : Base(std::in_place_index<1>, std::move(failure).error()) {}

  T& value() & { return *detail::checked_get<0>(this->storage()); }
  const T& value() const& { return *detail::checked_get<0>(this->storage()); }
  T&& value() && { return std::move(*detail::checked_get<0>(this->storage())); }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
};

template <class E>
class [[nodiscard]] Result<void, E> : public detail::ResultBase<std::monostate, E> {
  using Base = detail::ResultBase<std::monostate, E>;

 public:
  using value_type = void;
  using error_type = E;

  Result() = default;

  template <class G>
  Result(Unexpected<G> failure)  // NOLINT(google-explicit-constructor)
      : Base(std::in_place_index<1>, std::move(failure).error()) {}

  void value() const {
    if (!this->has_value()) detail::result_misuse();
  }
  void operator*() const { value(); }
};

}  // namespace base
