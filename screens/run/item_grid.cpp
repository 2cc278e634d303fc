/*
 * Fills a paged item grid cell by cell and rings one cell for a short time. The page list, the
 * cell list and haveCount, the fill of the last page, belong to the caller and pass from call to
 * call. Pages already in the layout are adopted first, so that appending goes on from them.
 */
#include "screens/run/item_grid.h"

namespace bv {

void adoptLayoutPages(eng::Object* pagePar, std::vector<eng::Object*>& page,
                      std::vector<ltemBorder*>& cells, int32_t& haveCount) {
  haveCount = 0;
  for (size_t p = 0; p < pagePar->childCount(); ++p) {
    eng::Object* pg = pagePar->child(p);
    page.push_back(pg);
    haveCount = 0;
    for (size_t c = 0; c < pg->childCount(); ++c)
      if (auto* cell = pg->child(c)->get<ltemBorder>()) {
        cells.push_back(cell);
        ++haveCount;
      }
  }
}

ltemBorder* appendGridCell(eng::Resources& res, eng::Object* pagePar,
                           const std::string& pageTemplate, const GridShape& shape,
                           std::vector<eng::Object*>& page, int32_t& haveCount,
                           bool pageFillsParent) {
  if (page.empty() || haveCount >= shape.perPage) {
    eng::Object* pg = res.instantiate(pageTemplate, pagePar);
    pg->setName("page" + std::to_string(page.size()));
    if (pageFillsParent) {
      pg->rect.w = pagePar->rect.w;
      pg->rect.h = pagePar->rect.h;
    }
    page.push_back(pg);
    haveCount = 0;
  }
  eng::Object* cell = res.instantiate("Prefab/ItemBorderPre", page.back());
  // haveCount is the new cell's slot on its page, filled row by row: slot 7 with 5 columns and a
  // pitch of 130 lands at x = 260, y = 130.
  cell->rect.x = static_cast<float>(haveCount % shape.columns) * shape.pitch;
  cell->rect.y = static_cast<float>(haveCount / shape.columns) * shape.pitch;
  cell->markDirty();
  ++haveCount;
  return cell->get<ltemBorder>();
}

void CellFocus::set(const ItemPtr& item, double now) {
  item_ = item;
  until_ = now + kSeconds;
}

bool CellFocus::apply(const std::vector<ltemBorder*>& cells, double now) {
  const bool on = item_ && now < until_;
  if (!on) item_ = nullptr;
  // Testing `on` first keeps cells without an item from matching an empty item_.
  for (ltemBorder* c : cells) c->showFocus(on && c->item == item_);
  return on;
}

int CellFocus::pageOf(const std::vector<ltemBorder*>& cells, int perPage) const {
  if (!item_) return -1;
  // The division holds only while every page before the last is full: with 30 to a page, cell 34
  // is on page 1.
  for (size_t k = 0; k < cells.size(); ++k)
    if (cells[k]->item == item_) return static_cast<int>(k) / perPage;
  return -1;
}

}  // namespace bv
