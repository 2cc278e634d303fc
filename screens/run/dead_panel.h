#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"
#include "equipment/equip_item.h"

namespace bv {

class FullBagPanel;
class ltemBorder;

// Steps the run-end screens, the offer to go home and the full-bag offer share.
namespace run_end {
inline constexpr const char* kValueToken = "value";
inline constexpr const char* kPageTemplate = "Prefab/PageS";
inline constexpr const char* kCellTemplate = "Prefab/ItemBorderPre";

void playEffect(const char* name);
void flush();
// Adds the run's gold to the purse and to the gold ever gained.
void addGold(int64_t gold);
void hideBattle();
FullBagPanel* fullBag();
// The rewarded-video request: "click", the request time under ADVT, then the shell.
void requestVideo();
// A record the bag or the worn slots may take: the item itself, or a copy of it when it is a
// catalog row or already held in the bag or the worn slots (no place ever shares an object).
ItemPtr ownRecord(const ItemPtr& item);
// Puts cell number `n` of a page of width `pageWidth` at its place in the 5 x 3 grid.
void placeCell(eng::Object& cell, int32_t n, float pageWidth);
// Shows the item in the cell: its picture, with the red mark and the lock hidden.
ltemBorder* showItem(eng::Object& cell, const ItemPtr& item);
void giveRankFrame(ltemBorder& cell);
// A mode's name as every screen of ours shows it: in Chinese the records' own names
// ("普通难度" for mode 0 ...), in another language the mode select's label of that mode.
std::string modeName(const eng::Engine& engine, int32_t mode);
// The line that says where a run ended, from the generation's record: the mode and the floor,
// and for a death the monster that killed the hero.
std::string deathLine(const eng::Engine& engine, int32_t century);
std::string floorLine(const eng::Engine& engine, int32_t century);
}  // namespace run_end

// What the return and the death screens share: the run's loot laid out on pages of 15 cells,
// placed into the bag while it has room, with the page buttons.
class RunEndPanel : public eng::Component {
 public:
  static constexpr int kPageSize = 15;

  // Gold of the run, written by the battle (or the give-up) before the screen opens.
  int32_t getCoin = 0;

  eng::Button* btnClose = nullptr;
  eng::Button* btnAdv = nullptr;
  eng::Button* btnUp = nullptr;
  eng::Button* btnDown = nullptr;
  eng::Text* txtGetCoin = nullptr;
  std::vector<ltemBorder*> borderList;
  eng::Object* pagePar = nullptr;
  std::vector<eng::Object*> page;
  int32_t haveCount = 0;
  int32_t index = 0;

  void UpClick();
  void DownClick();
  void AdvClick();
  // Drops of the run placed so far (the first ones in order).
  size_t placedCount() const { return placed_; }
  // The generation that just ended (the one the screen shows and writes).
  int32_t century() const { return c_; }

 protected:
  // Binds the elements both screens have and wires their buttons.
  void bindCommon();
  // Starts new empty lists of cells and pages (the old ones are destroyed).
  void resetPages();
  eng::Object* createPage();
  // Places the drops not yet placed, in order, while the bag has room; `withFrame` gives each
  // new cell its rank frame. Then flushes and shows the page numbered `index`.
  void placeDrops(bool withFrame);
  void showPage();
  // Copies the ended generation's name to the next one, so the next hero inherits it.
  void inheritName() const;
  // The bag is full when its items and the worn items reach the capacity.
  static int32_t bagUsed();
  // How many of the run's drops will not fit into the bag.
  static int32_t shortage();
  // Whether the back key closes this screen now (the full-bag offer on top takes it first).
  bool backKeyIsMine() const;

  int32_t c_ = 0;
  size_t placed_ = 0;
};

// The death screen: the run's record, gold and loot after the hero fell or gave up, with the
// video that gives back the worn equipment.
class DeadPanel : public RunEndPanel {
 public:
  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  eng::LocalizedText* deadIntNValue = nullptr;
  // Where and to what the hero fell.
  eng::Text* txtDeadCause = nullptr;

  void CloseClick();
  // Places the drops that did not fit (after the full-bag video made room).
  void BagNoEnghou();
  // Gives a cell its rank frame.
  static void Judge(ltemBorder* itemBorder);
  void CallBack(const std::string& a);
  bool equipmentRestored() const { return restored_; }

 private:
  // Keeps the worn items under ADVEQUIP, to be won back by a video.
  void stashWorn();
  bool restored_ = false;
};

}  // namespace bv
