// Advice to the kernel about memory about to be filled, so that it is mapped in a few
// calls rather than one page fault per page. Advice only: refused, nothing changes.
#pragma once

#include <cstddef>

namespace zip {

// Maps the pages inside [data, data + size) now, ready for writing.
void prefault_for_writing(void* data, std::size_t size) noexcept;

// Asks for transparent huge pages inside [data, data + size).
void advise_huge_pages(void* data, std::size_t size) noexcept;

}  // namespace zip
