#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace bv {

// Pages of a record list: lays its cells out on a grid and shows one page at a time, with
// previous and next buttons and an "n/m" page label.
class RecordPager {
 public:
  // Binds `<prefix>Prev`, `<prefix>Next` (buttons) and `<prefix>Page` (text) of the screen.
  void bind(const eng::Object& screen, const std::string& prefix, int columns, int rows,
            float pitchX, float pitchY);
  // Lays out `cells` from the first page on.
  void start(const std::vector<eng::Object*>& cells);
  // Shows the page `step` pages away; at either end nothing happens (and no sound plays).
  bool turn(int step, const std::vector<eng::Object*>& cells);
  int index() const { return index_; }
  int pageCount(std::size_t cells) const;
  int perPage() const { return columns_ * rows_; }

  eng::Button* btnPrev = nullptr;
  eng::Button* btnNext = nullptr;
  eng::Text* txtPage = nullptr;

 private:
  void show(const std::vector<eng::Object*>& cells);
  int columns_ = 1;
  int rows_ = 1;
  float pitchX_ = 0;
  float pitchY_ = 0;
  int index_ = 0;
};

// The collection book: every item and monster of the catalogs, in colour once met.
class LibraryPanel : public eng::Component {
 public:
  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  void EquipClick();
  void EnemyClick();
  void CloseClick();

  // The met share in whole per cent: cut toward zero, never above 100, 0 for an empty catalog.
  static int share(std::size_t found, std::size_t total);

  eng::Button* btnClose = nullptr;
  eng::Button* btnEqu = nullptr;
  eng::Button* btnEne = nullptr;
  eng::Object* selectBook = nullptr;
  eng::Object* equipBook = nullptr;
  eng::Object* enemyBook = nullptr;
  eng::Text* txtEquPer = nullptr;
  eng::Text* txtEnePer = nullptr;
  eng::Object* equipContent = nullptr;
  eng::Object* enemyContent = nullptr;
  std::vector<eng::Object*> equipList;
  std::vector<eng::Object*> enemyList;

  const RecordPager& equipPages() const { return equipPages_; }
  const RecordPager& enemyPages() const { return enemyPages_; }

 private:
  void destroyCells();
  void buildEquipBook();
  void buildEnemyBook();
  void turn(RecordPager& pager, const std::vector<eng::Object*>& cells, int step);

  RecordPager equipPages_;
  RecordPager enemyPages_;
};

}  // namespace bv
