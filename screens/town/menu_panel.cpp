/*
 * Runs the town menu, whose tiles open the other screens. A lockable tile has no flag: the gray
 * material on its picture is the lock, which onShow clears for tiles the stored progress has
 * earned and which openTile checks on a click. One bit per feature then tells which unlocks to
 * announce and which tiles still carry a new mark, using seenAtStart_, lastUnlocked_ and the
 * stored TILESOPENED record. onCreate must come first, as it binds the buttons and records the
 * grid places that flowGrid deals out.
 */
#include "screens/town/menu_panel.h"

#include <algorithm>
#include <optional>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "platform/shown_text.h"
#include "screens/run/equipment_panel.h"
#include "screens/run/free_coin_panel.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"

namespace bv {

namespace {
// In UTF-8 the bytes after a character's first have the form 10xxxxxx, so the top two bits alone
// tell them apart.
bool isContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}
}  // namespace

// Counts the bytes that start a character, so 无名氏 is 3 although it takes 9 bytes.
size_t MenuPanel::charCount(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if (!isContinuation(c)) ++n;
  return n;
}

// Cuts only where a new character starts, so none is split. With n = 2 and three characters, the
// third one's first byte meets seen == 2 and everything before it is returned. A text of n
// characters or fewer comes back whole.
std::string MenuPanel::firstChars(const std::string& s, size_t n) {
  size_t seen = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (isContinuation(static_cast<unsigned char>(s[i]))) continue;
    if (seen == n) return s.substr(0, i);
    ++seen;
  }
  return s;
}

// The dots come on top of kNameShown characters, so a cut name is longer than the limit. Cutting
// it once more gives the same text, as the first kNameShown characters don't change.
std::string MenuPanel::shortName(const std::string& s) {
  if (charCount(s) <= kNameShown) return s;
  return firstChars(s, kNameShown) + "...";
}

std::string MenuPanel::nameLine(const eng::Engine& engine, const std::string& name, int century) {
  return ShownText::generationName(engine, name, century);
}

void MenuPanel::onCreate() {
  const eng::Object& s = object();
  btnSet = bindElement<eng::Button>(s, "btnSet");
  btnBag = bindElement<eng::Button>(s, "btnBag");
  btnAddCoin = bindElement<eng::Button>(s, "btnAddCoin");
  btnPlayer = bindElement<eng::Button>(s, "btnPlayer");
  btnCemtery = bindElement<eng::Button>(s, "btnCemtery");
  btnLibrary = bindElement<eng::Button>(s, "btnLibrary");
  btnHistory = bindElement<eng::Button>(s, "btnHistory");
  btnEquipment = bindElement<eng::Button>(s, "btnEquipment");
  btnBulletinboard = bindElement<eng::Button>(s, "btnBulletinboard");
  btnFighting = bindElement<eng::Button>(s, "btnFighting");
  btnDayGift = bindElement<eng::Button>(s, "btnDayGift");
  btnHero = bindElement<eng::Button>(s, "btnHero");
  btnGetEquip = bindElement<eng::Button>(s, "btnGetEquip");
  txtCoin = bindElement<eng::Text>(s, "txtCoin");
  txtName = bindElement<eng::Text>(s, "txtName");
  txtCemtery = bindElement<eng::Text>(s, "txtCemtery");
  txtLibrary = bindElement<eng::Text>(s, "txtLibrary");
  txtHistory = bindElement<eng::Text>(s, "txtHistory");
  txtEquipment = bindElement<eng::Text>(s, "txtEquipment");
  txtBulletinboard = bindElement<eng::Text>(s, "txtBulletinboard");

  UpdateCoin();
  if (GameManager* gm = GameManager::instance) {
    // Both callbacks hold this panel's pointer, so it has to stay alive for as long as these
    // events can be raised.
    gm->coinUpdate.add([this] { UpdateCoin(); });
    gm->nameChange.add([this] { NameChange(); });
  }
  btnSet->addClick([this] { SetClick(); });
  btnBag->addClick([this] { BagClick(); });
  btnAddCoin->addClick([this] { AddCoinClick(); });
  btnPlayer->addClick([this] { PlayerClick(); });
  btnCemtery->addClick([this] { CemtertyClick(); });
  btnLibrary->addClick([this] { LibrartClick(); });
  btnHistory->addClick([this] { HistoryClick(); });
  btnEquipment->addClick([this] { EquipmentClick(); });
  btnBulletinboard->addClick([this] { BulletinboardClick(); });
  btnFighting->addClick([this] { FightClick(); });
  btnHero->addClick([this] { HeroClick(); });
  btnDayGift->addClick([this] { DayGiftclick(); });
  btnGetEquip->addClick([this] { AdvEquipClick(); });

  // Done before the flowGrid call below, so that a shown hero button gets a place among the shown
  // ones at once.
  if (GameData::LoadInt(Const::ALLLEVEL) == 100) btnHero->object().setActive(true);

  // The order of this list is the order in which places are filled. Positions are read before
  // flowGrid moves anything; from then on an entry of places_ is a spot in the grid, not the home
  // of one button.
  for (eng::Button* b : {btnBag, btnEquipment, btnLibrary, btnHistory, btnCemtery, btnBulletinboard,
                         btnDayGift, btnGetEquip, btnHero}) {
    grid_.push_back(&b->object());
    places_.push_back(b->object().position());
  }
  flowGrid();
}

// Deals out the places in list order, shown buttons first, so a hidden one leaves no gap. If the
// second button is hidden and the third shown, the third takes the second place. Each button is
// put exactly once across the two loops, which keeps next within places_.
void MenuPanel::flowGrid() {
  size_t next = 0;
  auto put = [&](eng::Object* b) {
    const eng::Vec2 at = places_[next++];
    // This runs every frame, so a button already in its place is left alone and not marked dirty.
    if (b->position() == at) return;
    b->setPosition(at);
    b->markDirty();
  };
  for (eng::Object* b : grid_)
    if (b->activeSelf()) put(b);
  // Hidden buttons wait in the places after the shown ones.
  for (eng::Object* b : grid_)
    if (!b->activeSelf()) put(b);
}

void MenuPanel::onFrame() {
  // The recovery button goes when its equipment is won back, while the menu stays open.
  flowGrid();
  // The menu is the app's root: back here leaves the app, as at the root of any Android app.
  // Whatever is waiting to be written goes to the disk first, as for any leaving (a failed
  // write tried again, the wait bounded); the app may not come back.
  if (UIManager::backKeyPressed(*this)) {
    GameData::flushForLeaving();
    engine().platform().leaveApp();
  }
}

void MenuPanel::onShow() {
  GameManager* gm = GameManager::instance;
  // Skipped during the guide, which calls HeadUp itself once a portrait is stored. Otherwise the
  // time scale also returns to 1, whatever speed a run had set.
  if (gm && !gm->isGuide) {
    gm->coinUpdate();
    gm->nameChange();
    HeadUp();
    engine().setTimeScale(1.0f);
  }
  // Set ahead of flowGrid, so the layout already counts this button in or out.
  btnGetEquip->object().setActive(GameData::LoadInt(Const::ADVEQUIP) == 1);
  flowGrid();

  // Only a run marked as in progress keeps its stored mode; otherwise the manager and the stored
  // mode both go back to 0.
  if (GameData::LoadInt(Const::GAMING) == 1) {
    if (gm) gm->set_hard(GameData::LoadInt(Const::HARD));
  } else {
    if (gm) gm->set_hard(0);
    GameData::setMode(0, false);
  }

  const int32_t allLevel = GameData::LoadInt(Const::ALLLEVEL);
  // A depth of 2 opens these two tiles and a depth of 10 opens the bulletin board further down.
  // Nothing in this panel puts the gray back, so an unlocked tile stays unlocked while the panel
  // lives.
  if (allLevel > 1) {
    unlock(btnEquipment, txtEquipment);
    unlock(btnLibrary, txtLibrary);
  }
  // Only the generations with stored records, read without writing anything back; a missing
  // ending reads as a death.
  for (int32_t k : GameData::pastGenerations()) {
    if (GameData::storedInt(Const::CENTURY + std::to_string(k) + "LIEV").value_or(0) != 0)
      unlock(btnHistory, txtHistory);
    else
      unlock(btnCemtery, txtCemtery);
  }
  if (allLevel > 9) unlock(btnBulletinboard, txtBulletinboard);

  // Read only: what the town shows a player writes nothing until the player opens a tile.
  const int32_t now = unlockedTiles();
  // A negative seenAtStart_ marks the first showing, which sets the starting point and announces
  // nothing. Later showings keep only the added bits: 0111 after 0011 leaves 0100.
  if (seenAtStart_ < 0)
    seenAtStart_ = now;
  else if (const int32_t fresh = now & ~lastUnlocked_)
    announceUnlocks(fresh);
  lastUnlocked_ = now;
  refreshNewMarks();

  if (AudioManager::instance) AudioManager::instance->PlayBG();
}

int32_t MenuPanel::unlockedTiles() const {
  int32_t t = 0;
  if (!locked(btnEquipment)) t |= kTileEquipment;
  if (!locked(btnLibrary)) t |= kTileLibrary;
  if (!locked(btnHistory)) t |= kTileHistory;
  if (!locked(btnCemtery)) t |= kTileCemetery;
  if (!locked(btnBulletinboard)) t |= kTileBulletinboard;
  // Forging and enchanting have no button on this menu to carry a lock, so they are judged by the
  // stored depth, with a missing one taken as 0.
  const int32_t deepest = GameData::storedInt(Const::ALLLEVEL).value_or(0);
  if (deepest >= EquipmentPanel::kForgeFloor) t |= kTileForging;
  if (deepest >= EquipmentPanel::kEnchantFloor) t |= kTileEnchant;
  return t;
}

bool MenuPanel::newTile(int32_t tile) const {
  if (!(unlockedTiles() & tile)) return false;
  const std::optional<int32_t> opened = GameData::storedInt(Const::TILESOPENED);
  // Without a stored record, the tiles unlocked at the first showing count as seen, so only those
  // gained since are new: 0001 at the start and 0011 now makes 0010 new. Before any showing,
  // whatever is unlocked counts as seen.
  const int32_t seen =
      opened ? *opened : std::max(0, seenAtStart_ < 0 ? unlockedTiles() : seenAtStart_);
  return !(seen & tile);
}

void MenuPanel::openedTile(int32_t tile) {
  // Only a new tile's opening is written: opening a screen writes nothing otherwise.
  if (!newTile(tile)) return;
  const std::optional<int32_t> opened = GameData::storedInt(Const::TILESOPENED);
  // The record starts with what counted as opened before it existed.
  const int32_t before = opened ? *opened : std::max(0, seenAtStart_);
  // Adds one bit and keeps the rest, so 0011 with 0100 becomes 0111. Other unlocked tiles that
  // haven't been opened stay new.
  GameData::setOpenedTiles(before | tile);
  refreshNewMarks();
}

// Null when the button has no such child; refreshNewMarks then skips that row.
eng::Object* MenuPanel::newMark(const eng::Button* b) const {
  return b->object().find("imgNew");
}

void MenuPanel::refreshNewMarks() {
  const struct {
    eng::Button* button;
    int32_t tiles;
  } rows[] = {
      // The hub's forge and enchanting are new behind the equipment tile too.
      {btnEquipment, kTileEquipment | kTileForging | kTileEnchant},
      {btnLibrary, kTileLibrary},
      {btnHistory, kTileHistory},
      {btnCemtery, kTileCemetery},
      {btnBulletinboard, kTileBulletinboard},
  };
  for (const auto& r : rows) {
    eng::Object* mark = newMark(r.button);
    if (!mark) continue;
    bool isNew = false;
    // Doubling the bit visits one flag at a time and relies on kTileEnchant being the highest.
    // Opening the equipment tile records its own bit only, so its mark stays while forging or
    // enchanting is still new.
    for (int32_t bit = 1; bit <= kTileEnchant; bit <<= 1)
      if ((r.tiles & bit) && newTile(bit)) isNew = true;
    mark->setActive(isNew);
  }
}

void MenuPanel::announceUnlocks(int32_t tiles) {
  const eng::Localization& loc = engine().localization();
  const struct {
    int32_t tile;
    std::string name;
  } rows[] = {
      {kTileEquipment, loc.text("menu.equipment")},
      {kTileLibrary, loc.text("menu.library")},
      {kTileHistory, loc.text("menu.history")},
      {kTileCemetery, loc.text("menu.cemetery")},
      {kTileBulletinboard, loc.text("menu.bulletinboard")},
      {kTileForging, loc.text("equip.forging")},
      {kTileEnchant, loc.text("equip.enchant")},
  };
  std::string names;
  for (const auto& r : rows) {
    if (!(tiles & r.tile)) continue;
    // The joining text goes before every name but the first, so several unlocks share one label.
    if (!names.empty()) names += loc.text("reward.unlockedJoin");
    names += r.name;
  }
  UIManager::showRewardLabel(engine(), "reward.unlocked", {{"names", names}});
  if (AudioManager::instance) AudioManager::instance->PlayAud("UpLevel");
}

void MenuPanel::openTile(eng::Button* b, eng::Text* lockLabel, int32_t tile, eng::Object* screen) {
  // A locked tile answers with the text of its own label and stops, so nothing is recorded, opened
  // or sounded as a click.
  if (locked(b)) {
    UIManager::showRewardNote(engine(), lockLabel->text());
    return;
  }
  openedTile(tile);
  open(screen);
}

// Looks only at the button's own picture; a button without an image counts as unlocked.
bool MenuPanel::locked(const eng::Button* b) const {
  const eng::Image* img = b->object().get<eng::Image>();
  return img && img->material() == gray;
}

// The icon carries its own material and must be cleared too, though locked() doesn't look at it. A
// repeated call changes nothing, which lets onShow make it on each showing.
void MenuPanel::unlock(eng::Button* b, eng::Text* label) {
  if (eng::Image* img = b->object().get<eng::Image>()) img->setMaterial("");
  if (eng::Object* icon = b->object().find("imgIcon"))
    if (eng::Image* img = icon->get<eng::Image>()) img->setMaterial("");
  label->object().setActive(false);
}

void MenuPanel::open(eng::Object* screen) {
  playClick();
  // A null screen, as when there is no UIManager, leaves just the click sound.
  if (screen) screen->setActive(true);
}

void MenuPanel::UpdateCoin() {
  txtCoin->setText(std::to_string(GameData::coin()));
}

// Shows what is stored for the current generation, so callers must store a new portrait before
// calling. The native size depends on the sprite and is therefore set after it.
void MenuPanel::HeadUp() {
  const std::string cen = std::to_string(GameData::century());
  txtName->setText(nameLine(engine(), GameData::LoadString(Const::NAME + cen).value_or(""),
                            GameData::century()));
  if (eng::Image* img = btnPlayer->object().get<eng::Image>()) {
    img->setSprite("UI/Head/" + GameData::LoadString(Const::HEAD + cen).value_or(""));
    img->setNativeSize();
  }
}

void MenuPanel::NameChange() {
  const std::string name = GameData::inheritHero();
  // The name is shortened before the generation is added, so a long name can't push the generation
  // out of the line.
  txtName->setText(nameLine(engine(), shortName(name), GameData::century()));
  // Every raise of nameChange ends here, so the one in onShow flushes too.
  GameData::flush();
}

void MenuPanel::SetClick() {
  open(UIManager::instance ? UIManager::instance->setPanel : nullptr);
}

void MenuPanel::BagClick() {
  open(UIManager::instance ? UIManager::instance->bagPanel : nullptr);
}

void MenuPanel::AddCoinClick() {
  playClick();
  FreeCoinPanel::Open(false);
}

void MenuPanel::PlayerClick() {
  open(UIManager::instance ? UIManager::instance->informationPanel : nullptr);
}

void MenuPanel::CemtertyClick() {
  openTile(btnCemtery, txtCemtery, kTileCemetery,
           UIManager::instance ? UIManager::instance->cemeteryPanel : nullptr);
}

void MenuPanel::LibrartClick() {
  openTile(btnLibrary, txtLibrary, kTileLibrary,
           UIManager::instance ? UIManager::instance->libraryPanel : nullptr);
}

void MenuPanel::HistoryClick() {
  openTile(btnHistory, txtHistory, kTileHistory,
           UIManager::instance ? UIManager::instance->historyPanel : nullptr);
}

void MenuPanel::EquipmentClick() {
  openTile(btnEquipment, txtEquipment, kTileEquipment,
           UIManager::instance ? UIManager::instance->equipmentPanel : nullptr);
}

void MenuPanel::BulletinboardClick() {
  openTile(btnBulletinboard, txtBulletinboard, kTileBulletinboard,
           UIManager::instance ? UIManager::instance->bulletinboardPanel : nullptr);
}

void MenuPanel::FightClick() {
  playClick();
  UIManager* ui = UIManager::instance;
  // From depth 100 on, a selection panel opens and the menu stays active beneath it. Below that,
  // the menu hides and the run starts directly, with the model set to game before the music is
  // asked for.
  if (GameData::allLevel() >= 100) {
    if (ui && ui->selectGamePanel) ui->selectGamePanel->setActive(true);
    return;
  }
  object().setActive(false);
  if (ui && ui->gamePanel) ui->gamePanel->setActive(true);
  GameManager::currentModel = GameModel::game;
  if (AudioManager::instance) AudioManager::instance->PlayBG();
}

void MenuPanel::HeroClick() {
  // Does not go through open(), so no click is played here.
  if (UIManager::instance && UIManager::instance->winPanel)
    UIManager::instance->winPanel->setActive(true);
}

void MenuPanel::DayGiftclick() {
  open(UIManager::instance ? UIManager::instance->dayGiftPanel : nullptr);
}

void MenuPanel::AdvEquipClick() {
  open(UIManager::instance ? UIManager::instance->advEquipPanel : nullptr);
}

}  // namespace bv
