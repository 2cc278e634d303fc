#pragma once
// The paged item grids of the bag, the shop and the workshops: pages of cells made from
// templates, filled one cell at a time.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/resources.h"
#include "screens/run/item_border.h"

namespace bv {

// How a grid lays out its cells: how many to a page, in how many columns, how far apart.
struct GridShape {
  int perPage = 30;
  int columns = 5;
  float pitch = 130.0f;
};

// Takes the pages the layout already holds under `pagePar`, with the cells on them, as the
// grid's first pages and cells; `haveCount` becomes the number of cells on the last page.
void adoptLayoutPages(eng::Object* pagePar, std::vector<eng::Object*>& page,
                      std::vector<ltemBorder*>& cells, int32_t& haveCount);

// Adds one cell at the end of the grid, opening a new page from `pageTemplate` when the last
// one is full (sized to `pagePar` when `pageFillsParent`), and returns it.
ltemBorder* appendGridCell(eng::Resources& res, eng::Object* pagePar,
                           const std::string& pageTemplate, const GridShape& shape,
                           std::vector<eng::Object*>& page, int32_t& haveCount,
                           bool pageFillsParent = false);

// Where the item just handled went: after it was worn, taken off, synthesised or forged the
// grid closes up or re-sorts, so its cell is ringed for a moment and the player sees where it
// is before the next tap.
class CellFocus {
 public:
  static constexpr double kSeconds = 2.0;
  // Rings the cell of `item` until `now` + kSeconds (real time).
  void set(const ItemPtr& item, double now);
  void clear() { item_ = nullptr; }
  const ItemPtr& item() const { return item_; }
  // Rings the cell holding the item, if it is still to be shown, and no other; false once
  // the time is over (the rings are then all off).
  bool apply(const std::vector<ltemBorder*>& cells, double now);
  // The page of `cells` (`perPage` to a page) that holds the item, or -1.
  int pageOf(const std::vector<ltemBorder*>& cells, int perPage) const;

 private:
  ItemPtr item_;
  double until_ = 0;
};

}  // namespace bv
