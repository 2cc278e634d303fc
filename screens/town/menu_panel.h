#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"

namespace bv {

// The town menu: the hero's name line, gold and the buttons to every town screen.
class MenuPanel : public eng::Component {
 public:
  // Names longer than this many characters are shown cut, with "...".
  static constexpr size_t kNameShown = 6;

  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  void SetClick();
  void BagClick();
  void AddCoinClick();
  void PlayerClick();
  void CemtertyClick();
  void LibrartClick();
  void HistoryClick();
  void EquipmentClick();
  void BulletinboardClick();
  void FightClick();
  void HeroClick();
  void DayGiftclick();
  void AdvEquipClick();

  void UpdateCoin();
  void HeadUp();
  void NameChange();

  // A lockable button is locked while its picture carries the grey material.
  bool locked(const eng::Button* b) const;

  // The tiles that unlock as the player goes deeper (the menu's five and the hub's forge and
  // enchanting), each with its bit in the record of the tiles opened.
  enum Tile : int32_t {
    kTileEquipment = 1,
    kTileLibrary = 2,
    kTileHistory = 4,
    kTileCemetery = 8,
    kTileBulletinboard = 16,
    kTileForging = 32,
    kTileEnchant = 64,
  };
  // The tiles unlocked now.
  int32_t unlockedTiles() const;
  // Whether an unlocked tile has not been opened since it unlocked: it carries the "new" mark.
  // A save from before the record counts every tile unlocked when the town is first seen as
  // opened, so an old player's tiles are not new to them.
  bool newTile(int32_t tile) const;
  // The player opened a tile: its mark goes for good.
  void openedTile(int32_t tile);
  // Shows the "new" mark on every tile that has one.
  void refreshNewMarks();

  // Characters (UTF-8 code points) in a text: continuation bytes belong to the one before.
  static size_t charCount(const std::string& s);
  // The first `n` characters of a text, never half of one.
  static std::string firstChars(const std::string& s, size_t n);
  // A name cut to kNameShown characters followed by "...", or the name itself when short.
  static std::string shortName(const std::string& s);
  // The name line: name, generation in Chinese numerals, then "世"; in English the name and
  // the generation in Roman numerals.
  static std::string nameLine(const eng::Engine& engine, const std::string& name, int century);

  eng::Button* btnSet = nullptr;
  eng::Button* btnBag = nullptr;
  eng::Button* btnAddCoin = nullptr;
  eng::Button* btnPlayer = nullptr;
  eng::Button* btnCemtery = nullptr;
  eng::Button* btnLibrary = nullptr;
  eng::Button* btnHistory = nullptr;
  eng::Button* btnEquipment = nullptr;
  eng::Button* btnBulletinboard = nullptr;
  eng::Button* btnFighting = nullptr;
  eng::Button* btnDayGift = nullptr;
  eng::Button* btnHero = nullptr;
  eng::Button* btnGetEquip = nullptr;
  eng::Text* txtCoin = nullptr;
  eng::Text* txtName = nullptr;
  eng::Text* txtCemtery = nullptr;
  eng::Text* txtLibrary = nullptr;
  eng::Text* txtHistory = nullptr;
  eng::Text* txtEquipment = nullptr;
  eng::Text* txtBulletinboard = nullptr;
  std::string gray = eng::kGrayMaterial;

 private:
  void unlock(eng::Button* b, eng::Text* label);
  // The town buttons fill the grid's places in their order, a shown button taking the place
  // before a hidden one, so no hole stays where a hidden button would stand.
  void flowGrid();
  std::vector<eng::Object*> grid_;
  std::vector<eng::Vec2> places_;
  // Opens a screen root of the registry, with the click sound.
  void open(eng::Object* screen);
  // Opens the screen of an unlockable tile; a locked tile says what unlocks it instead (no
  // sound, and nothing opens).
  void openTile(eng::Button* b, eng::Text* lockLabel, int32_t tile, eng::Object* screen);
  // A note naming the tiles that unlocked since the town was last seen, with a sound.
  void announceUnlocks(int32_t tiles);
  eng::Object* newMark(const eng::Button* b) const;
  // The tiles unlocked when the town was first seen this session, and at its last showing
  // (-1: not yet seen).
  int32_t seenAtStart_ = -1;
  int32_t lastUnlocked_ = -1;
};

}  // namespace bv
