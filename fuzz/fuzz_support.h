// Invariant checks shared by the fuzz targets; a broken invariant aborts, which libFuzzer
// records as a crash with its input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/os_error.h"
#include "base/result.h"
#include "base/text_sink.h"

namespace fuzz {

// Prints `what` and aborts when `ok` is false. The sanitizer's report adds the stack.
void require(bool ok, std::string_view what);

std::string_view as_text(const std::uint8_t* data, std::size_t size);

// Counts the writes it takes, and refuses the one numbered `fail_at` (0 is the first)
// with EIO. A write after the refused one breaks the contract of render().
class FailingSink final : public base::TextSink {
 public:
  explicit FailingSink(std::size_t fail_at) : fail_at_(fail_at) {}
  base::Result<void, base::OsError> write(std::string_view text) override;

  std::size_t writes() const { return writes_; }
  const std::string& text() const { return text_; }

 private:
  std::size_t fail_at_;
  std::size_t writes_ = 0;
  std::string text_;
};

// The error number FailingSink refuses with.
int refused_write_error();

// Renders `value` whole, then again into sinks that refuse each of its writes in turn (up
// to a bound): every refusal must come back unchanged, after a prefix of the whole text.
// Returns the whole text.
template <class Renderable>
std::string check_rendering(const Renderable& value) {
  constexpr std::size_t never = static_cast<std::size_t>(-1);
  FailingSink whole(never);
  require(value.render(whole).has_value(), "render failed on a sink that accepts everything");
  constexpr std::size_t max_refusals = 24;
  const std::size_t writes = whole.writes() < max_refusals ? whole.writes() : max_refusals;
  for (std::size_t k = 0; k < writes; ++k) {
    FailingSink sink(k);
    auto rendered = value.render(sink);
    require(!rendered.has_value(), "render hid the sink's failure");
    require(rendered.error().number() == refused_write_error(),
            "render changed the sink's failure");
    require(sink.writes() == k + 1, "render wrote on after the sink failed");
    require(whole.text().starts_with(sink.text()), "render wrote a different text the second time");
  }
  return whole.text();
}

}  // namespace fuzz
