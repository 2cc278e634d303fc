#pragma once
// Page turning for the paged item grids (bag, shop, workshops, records).
#include <cstddef>
#include <cstdint>

namespace bv {

// Moves `index` one page by `step` (-1 or +1) when that page exists. At either end it
// changes nothing and says so, and the page buttons then do nothing, not even a sound.
inline bool turnPage(int32_t& index, size_t pageCount, int step) {
  const int64_t next = static_cast<int64_t>(index) + step;
  if (next < 0 || next >= static_cast<int64_t>(pageCount)) return false;
  index = static_cast<int32_t>(next);
  return true;
}

}  // namespace bv
