#include "core/game_data.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "battle_rules/battler.h"
#include "core/app_settings.h"
#include "engine/engine.h"
#include "equipment/element.h"
#include "equipment/number_text.h"

namespace bv {

GameData* GameData::instance = nullptr;
std::unique_ptr<SaveStore> GameData::file;

namespace {

std::string numbered(const std::string& key, int64_t n) {
  return key + std::to_string(n);
}

// P(G(x)): the plain form of the general form.
std::string plainText(float x) {
  return ChangeDataToD(generalText(x));
}

}  // namespace

GameData::~GameData() {
  if (appListener_) engine().removeAppListener(appListener_);
  if (instance == this) {
    instance = nullptr;
    file.reset();
  }
}

void GameData::onCreate() {
  // Only the first object opens the store: opening again would throw away every write the
  // running game has not flushed yet.
  if (!instance) {
    eng::Engine* eng = &engine();
    auto store = std::make_unique<SaveStore>(
        [eng](const std::string& message) { eng->log().error("save store: " + message); });
    std::filesystem::path folder = AppSettings::saveFolder;
    if (folder.empty()) {
      eng->log().warning("no save folder set; the save file goes to the working folder");
      folder = ".";
    }
    store->setDurable(AppSettings::durableSaves);
    store->open(folder);
    file = std::move(store);
    instance = this;
    // A phone may kill an app in the background without a word: what the player did up to
    // the moment the app left the screen must already be on disk, not only handed to the
    // writer. Quitting leaves the screen the same way. A write that failed before (a full
    // disk that has room again) is made again, and one that fails now is tried once more.
    appListener_ = engine().addAppListener([](eng::AppEvent e) {
      if (e == eng::AppEvent::EnterBackground && file) file->flushForLeaving(kLeavingBound);
    });
  }
  engine().platform().keepScreenAwake(true);
}

void GameData::onFrame() {
  // What the save's writer finished since the last frame, a failed write among it, is told
  // here, on the game's thread, in time for the save notice.
  if (instance == this && file) file->poll();
}

void GameData::onShow() {
  if (loaded_) return;
  loaded_ = true;
  loadSaved();
}

void GameData::warn(const std::string& message) {
  engine().log().warning("save: " + message);
}

namespace {

// The prefix of the keys where entries of the lists that cannot be read are kept: out of the
// way of the lists, which renumber and overwrite their keys, and never read by the game.
constexpr std::string_view kKeptPrefix = "KEPT";

// Moves an entry that cannot be loaded to a key of its own beside the lists, its bytes as they
// were written: a later version, or a person, may still read it. Returns where it went.
std::string keepAside(SaveStore& s, const std::string& key) {
  std::string to = std::string(kKeptPrefix) + key;
  for (int n = 2; s.KeyExists(to); ++n)
    to = std::string(kKeptPrefix) + key + "-" + std::to_string(n);
  return s.MoveKey(key, to) ? to : std::string();
}

std::string keptNote(const std::string& to) {
  return to.empty() ? "; it stays where it is" : "; kept unread as " + to;
}

// Loads one counted list: the entries prefix + first, prefix + (first + 1), ... below the
// stored count. An entry that is absent is skipped; one that cannot be read is moved aside
// (keepAside) and reported; every readable one is kept. A count that cannot be read or is
// below 0 hides nothing: every stored entry is read. One far above the stored entries stops at
// the last of them. Returns whether the stored list needs renumbering.
template <class T, class Load, class Warn>
bool loadCounted(const std::string& countKey, const std::string& prefix, int32_t first,
                 std::vector<T>& out, Load load, Warn warn) {
  SaveStore& s = *GameData::file;
  int32_t count = 0;
  bool countRead = true;
  try {
    count = GameData::LoadInt(countKey);
  } catch (const SaveError& e) {
    warn(std::string(e.what()) + "; reading every stored entry instead");
    count = std::numeric_limits<int32_t>::max();
    countRead = false;
  }
  if (countRead && count < 0) {
    warn(countKey + " counts " + std::to_string(count) + "; reading every stored entry instead");
    count = std::numeric_limits<int32_t>::max();
    countRead = false;
  }
  const int64_t end = static_cast<int64_t>(first) + count;
  for (int32_t n : s.numberedKeys(prefix)) {
    if (n < first || n >= end) continue;
    const std::string key = numbered(prefix, n);
    try {
      out.push_back(load(s, key));
    } catch (const SaveError& e) {
      warn(std::string(e.what()) + "; left out of the list" + keptNote(keepAside(s, key)));
    }
  }
  if (!countRead || static_cast<int64_t>(out.size()) == count) return !countRead;
  warn(countKey + " counts " + std::to_string(count) + " but " + std::to_string(out.size()) +
       " can be read; the list is renumbered");
  return true;
}

}  // namespace

void GameData::loadSaved() {
  SaveStore& s = store();
  auto report = [this](const std::string& m) { warn(m); };
  for (int p = 0; p <= 4; ++p) {
    std::string key = numbered(Const::EQUIP, p);
    if (!s.KeyExists(key)) continue;
    try {
      equips.push_back(s.LoadEquip(key));
    } catch (const SaveError& e) {
      // Equipping the slot would write over it: it goes aside first.
      warn(std::string(e.what()) + "; the slot stays empty" + keptNote(keepAside(s, key)));
    }
  }
  // The three lists load apart, so a bad entry in one costs nothing in the others.
  auto loadItem = [](SaveStore& st, const std::string& k) { return st.LoadEquip(k); };
  auto loadEntry = [](SaveStore& st, const std::string& k) { return st.LoadDict(k); };
  if (loadCounted(Const::ITEMCOUNT, Const::ITEM, 1, items, loadItem, report)) {
    // Closing the gaps now keeps every later write of the bag, which goes by position, off
    // the records that follow a gap.
    for (size_t k = 0; k < items.size(); ++k) {
      items[k]->index = static_cast<int32_t>(k + 1);
      s.SaveEquip(numbered(Const::ITEM, items[k]->index), *items[k]);
    }
    s.SaveInt(Const::ITEMCOUNT, static_cast<int32_t>(items.size()));
  }
  const std::pair<const std::string*, const std::string*> books[] = {
      {&Const::DICTITEMCOUNT, &Const::DICTITEM}, {&Const::DICTENEMYCOUNT, &Const::DICTENEMY}};
  for (auto [countKey, prefix] : books) {
    std::vector<DictData>& list = prefix == &Const::DICTITEM ? dict_items : dict_enemys;
    if (!loadCounted(*countKey, *prefix, 0, list, loadEntry, report)) continue;
    for (size_t i = 0; i < list.size(); ++i)
      s.SaveDict(numbered(*prefix, static_cast<int64_t>(i)), list[i]);
    s.SaveInt(*countKey, static_cast<int32_t>(list.size()));
  }
  // A name stored before names were limited is cut to the limit.
  for (int32_t n : s.numberedKeys(Const::NAME)) {
    const std::string key = numbered(Const::NAME, n);
    try {
      const std::string name = s.LoadString(key);
      const std::string cut = limitName(name);
      if (cut.size() != name.size()) s.SaveString(key, cut);
    } catch (const SaveError&) {
      // Not a text: left as it is.
    }
  }
}

SaveStore& GameData::store() {
  if (!file) throw std::logic_error("the save store is not open (no GameData was created)");
  return *file;
}

eng::Clock& GameData::clock() {
  if (!instance) throw std::logic_error("no GameData: the device clock is unknown");
  return instance->engine().clock();
}

// ---- Store wrappers

int32_t GameData::LoadInt(std::string_view path) {
  SaveStore& s = store();
  int32_t value = 0;
  if (s.LoadIntIfPresent(path, value)) return value;
  s.SaveInt(path, 0);
  return 0;
}

int64_t GameData::LoadLong(std::string_view path) {
  SaveStore& s = store();
  int64_t value = 0;
  if (s.LoadLongIfPresent(path, value)) return value;
  s.SaveLong(path, 0);
  return 0;
}

std::optional<std::string> GameData::LoadString(std::string_view path) {
  SaveStore& s = store();
  if (s.KeyExists(path)) return s.LoadString(path);
  return std::nullopt;
}

std::optional<int32_t> GameData::storedInt(std::string_view path) {
  SaveStore& s = store();
  SaveStore::ValueType type{};
  if (!s.typeOf(path, type) || type != SaveStore::ValueType::Int || s.isRaw(path))
    return std::nullopt;
  return s.LoadInt(path);
}

std::string GameData::limitName(const std::string& name) {
  size_t seen = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    // A UTF-8 continuation byte belongs to the character before it.
    if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
    if (seen == kNameMaxChars) return name.substr(0, i);
    ++seen;
  }
  return name;
}

int64_t GameData::goldSum(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

std::vector<int32_t> GameData::pastGenerations() {
  const int32_t current = century();
  // A generation whose run has ended has its ending or its last floor stored.
  std::vector<int32_t> out = store().numberedKeys(Const::CENTURY, "LIEV");
  const std::vector<int32_t> floors = store().numberedKeys(Const::DEADLEVEL);
  out.insert(out.end(), floors.begin(), floors.end());
  std::sort(out.begin(), out.end(), std::greater<>());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  std::erase_if(out, [current](int32_t n) { return n < 1 || n >= current; });
  return out;
}

int32_t GameData::countedEnd(std::string_view prefix, int32_t first, int32_t count) {
  if (count <= 0) return first;
  const std::vector<int32_t> stored = store().numberedKeys(prefix);
  const int64_t last = stored.empty() ? int64_t{first} - 1 : int64_t{stored.back()};
  const int64_t end = std::min(int64_t{first} + count, last + 1);
  return static_cast<int32_t>(std::max<int64_t>(end, first));
}

// ---- Properties

int64_t GameData::coin() {
  return LoadLong(Const::COIN);
}

int64_t GameData::getCoin() {
  return LoadLong(Const::ALLGETCOIN);
}
void GameData::set_getCoin(int64_t v) {
  store().SaveLong(Const::ALLGETCOIN, v);
}

int32_t GameData::getItem() {
  return LoadInt(Const::ALLGETITEM);
}
void GameData::setMusicOn(bool on) {
  if (!file) return;
  file->SaveInt(Const::MUSIC, on ? 0 : 1);
  file->Sync();
}

void GameData::setEffectsOn(bool on) {
  if (!file) return;
  file->SaveInt(Const::EFFECT, on ? 0 : 1);
  file->Sync();
}

void GameData::setStoredLanguage(int32_t stored, bool flush) {
  if (!file) return;
  file->SaveInt(Const::LUANGUAGE, stored);
  if (flush) file->Sync();
}

std::optional<int32_t> GameData::storedLanguage() {
  if (!file || !file->KeyExists(Const::LUANGUAGE)) return std::nullopt;
  return file->LoadInt(Const::LUANGUAGE);
}

void GameData::setReducedMotion(bool calm) {
  if (!file) return;
  file->SaveInt(Const::REDUCEDMOTION, calm ? 1 : 0);
  file->Sync();
}

bool GameData::reducedMotion() {
  return file && file->KeyExists(Const::REDUCEDMOTION) && file->LoadInt(Const::REDUCEDMOTION) == 1;
}

bool GameData::guidePassed() {
  return file && file->KeyExists(Const::GUIDE) && file->LoadString(Const::GUIDE) == "PASS";
}

void GameData::setFirstHeroName(const std::string& name) {
  if (file) file->SaveString(Const::NAME + "1", name);
}

void GameData::setFirstHeroHead(int32_t head) {
  if (file) file->SaveString(Const::HEAD + "1", "Head" + std::to_string(head));
}

void GameData::passGuide() {
  if (!file) return;
  file->SaveString(Const::GUIDE, "PASS");
  file->Sync();
}

void GameData::setMode(int32_t mode, bool flushNow) {
  if (!file) return;
  file->SaveInt(Const::HARD, mode);
  if (flushNow) file->Sync();
}

void GameData::setSellFilter(int32_t rank0, bool on) {
  if (!file) return;
  file->SaveInt(Const::SELLLEVEL + std::to_string(rank0), on ? 1 : 0);
  file->Sync();
}

bool GameData::sellFilterOn(int32_t rank0) {
  return LoadInt(Const::SELLLEVEL + std::to_string(rank0)) == 1;
}

// ---- Operations for the screens: gold, tips, the hero, workshop levels

void GameData::flush() {
  if (file) file->Sync();
}

void GameData::earnGold(int64_t amount) {
  store().SaveLong(Const::COIN, goldSum(coin(), amount));
  set_getCoin(goldSum(getCoin(), amount));
}

void GameData::spendGold(int64_t amount) {
  store().SaveLong(Const::COIN, goldSum(coin(), -amount));
}

void GameData::giveGold(int64_t amount) {
  store().SaveLong(Const::COIN, goldSum(coin(), amount));
}

void GameData::set_advCoin(int32_t v) {
  store().SaveInt(Const::ADVCOIN, v);
}

int32_t GameData::dayGiftsClaimed() {
  return LoadInt(Const::DAYT);
}

void GameData::claimDayGift() {
  store().SaveInt(Const::DAYT, dayGiftsClaimed() + 1);
  saveTimeStamp(Const::DAY);
}

ItemPtr GameData::heldForRecovery(int32_t slot) {
  const std::string key = numbered(Const::ADVEQUIP, slot);
  if (!store().KeyExists(key)) return nullptr;
  return store().LoadEquip(key);
}

void GameData::releaseHeld(int32_t slot) {
  store().DeleteKey(numbered(Const::ADVEQUIP, slot));
}

void GameData::setRecoveryPending(bool pending) {
  store().SaveInt(Const::ADVEQUIP, pending ? 1 : 0);
}

bool GameData::tipShown(std::string_view screen) {
  return LoadInt(Const::GUIDE + std::string(screen)) == 1;
}

void GameData::markTipShown(std::string_view screen, bool flushNow) {
  store().SaveInt(Const::GUIDE + std::string(screen), 1);
  if (flushNow) flush();
}

void GameData::setHeroHead(const std::string& head) {
  store().SaveString(numbered(Const::HEAD, century()), head);
}

void GameData::setHeroName(const std::string& name) {
  store().SaveString(numbered(Const::NAME, century()), name);
}

std::string GameData::inheritHero() {
  const int32_t n = century();
  const std::string cen = std::to_string(n);
  const std::string prev = std::to_string(n - 1);
  SaveStore& s = store();
  if (!LoadString(Const::HEAD + cen))
    if (auto head = LoadString(Const::HEAD + prev)) s.SaveString(Const::HEAD + cen, *head);
  if (auto own = LoadString(Const::NAME + cen)) return *own;
  if (auto inherited = LoadString(Const::NAME + prev)) {
    s.SaveString(Const::NAME + cen, *inherited);
    return *inherited;
  }
  return {};
}

void GameData::setOpenedTiles(int32_t tiles) {
  store().SaveInt(Const::TILESOPENED, tiles);
}

void GameData::flushForLeaving() {
  if (file) file->flushForLeaving(kLeavingBound);
}

void GameData::buyForgeLevel() {
  const int32_t level = level_forge();
  spendGold(price_forge());
  set_level_forge(level + 1);
}

void GameData::buyEnchantLevel() {
  const int32_t level = level_enchant();
  spendGold(price_enchant());
  set_level_enchant(level + 1);
}

void GameData::saveHeld(const EquipItem& item) {
  store().SaveEquip(
      item.isEquip ? numbered(Const::EQUIP, item.pos) : numbered(Const::ITEM, item.index), item);
}

void GameData::set_getItem(int32_t v) {
  store().SaveInt(Const::ALLGETITEM, v);
}

int32_t GameData::century() {
  int32_t v = LoadInt(Const::CENTURY);
  if (v >= 2) return std::min(v, kCenturyCeiling);
  store().SaveInt(Const::CENTURY, 1);
  return 1;
}
void GameData::set_century(int32_t v) {
  store().SaveInt(Const::CENTURY, v);
}

int32_t GameData::deadRole() {
  return LoadInt(Const::DEADROLE);
}
void GameData::set_deadRole(int32_t v) {
  store().SaveInt(Const::DEADROLE, v);
}

int32_t GameData::deadEnemy() {
  return LoadInt(Const::DEADENEMY);
}
void GameData::set_deadEnemy(int32_t v) {
  store().SaveInt(Const::DEADENEMY, v);
}

int32_t GameData::synthetic() {
  return LoadInt(Const::SYNTHETIC);
}
void GameData::set_synthetic(int32_t v) {
  store().SaveInt(Const::SYNTHETIC, v);
}

int32_t GameData::forging() {
  return LoadInt(Const::FORGING);
}
void GameData::set_forging(int32_t v) {
  store().SaveInt(Const::FORGING, v);
}

int32_t GameData::enchant() {
  return LoadInt(Const::ENCHAT);
}
void GameData::set_enchant(int32_t v) {
  store().SaveInt(Const::ENCHAT, v);
}

int32_t GameData::advCoin() {
  int32_t v = LoadInt(Const::ADVCOIN);
  if (v >= 500) return v;
  store().SaveInt(Const::ADVCOIN, 500);
  return 500;
}

int32_t GameData::bagCount() {
  int32_t v = LoadInt(Const::BAGCOUNT);
  return v >= 41 ? std::min(v, kBagCountCeiling) : 40;
}
void GameData::set_bagCount(int32_t v) {
  store().SaveInt(Const::BAGCOUNT, v);
}

bool GameData::isFreeEquip() {
  std::optional<int64_t> elapsed = secondsSinceStamp(Const::FREEEQUIPT);
  if (!elapsed) return true;
  // Whole minutes, counted down toward zero; a clock set back gives a negative count.
  return *elapsed / 60 > 15;
}

int32_t GameData::allLevel() {
  return LoadInt(Const::ALLLEVEL);
}
void GameData::set_allLevel(int32_t v) {
  store().SaveInt(Const::ALLLEVEL, v);
}

int32_t GameData::allNormalLevel() {
  return LoadInt(Const::ALLLEVEL + "1");
}
void GameData::set_allNormalLevel(int32_t v) {
  store().SaveInt(Const::ALLLEVEL + "1", v);
}

int32_t GameData::allHeadLevel() {
  return LoadInt(Const::ALLLEVEL + "2");
}
void GameData::set_allHeadLevel(int32_t v) {
  store().SaveInt(Const::ALLLEVEL + "2", v);
}

int32_t GameData::UnlimitedLevel() {
  return LoadInt(Const::ALLLEVEL + "3");
}
void GameData::set_UnlimitedLevel(int32_t v) {
  store().SaveInt(Const::ALLLEVEL + "3", v);
}

int32_t GameData::level_forge() {
  int32_t v = LoadInt(Const::LEVELFORGE);
  return v >= 2 ? v : 1;
}
void GameData::set_level_forge(int32_t v) {
  store().SaveInt(Const::LEVELFORGE, v);
}

int32_t GameData::level_enchant() {
  int32_t v = LoadInt(Const::LEVELENCHANT);
  return v >= 2 ? v : 1;
}
void GameData::set_level_enchant(int32_t v) {
  store().SaveInt(Const::LEVELENCHANT, v);
}

namespace {

constexpr int64_t kPriceCap = 1000000000;

// 2^power x 50000, held at the cap (the power can be as large as a stored level allows).
int32_t doublingPrice(int32_t power) {
  int64_t price = 50000;
  for (int32_t i = 0; i < power && price < kPriceCap; ++i) price *= 2;
  return static_cast<int32_t>(std::min(price, kPriceCap));
}

}  // namespace

int32_t GameData::price_forge() {
  switch (int32_t level = level_forge()) {
    case 1:
      return 10000;
    case 2:
      return 25000;
    case 3:
      return 50000;
    case 10:
      return static_cast<int32_t>(kPriceCap);
    default:
      return doublingPrice(level - 3);
  }
}

int32_t GameData::price_enchant() {
  return doublingPrice(level_enchant() - 1);
}

// ---- Time stamps

void GameData::saveTimeStamp(std::string_view key) {
  store().SaveString(key, clock().now().toText());
}

std::optional<int64_t> GameData::secondsSinceStamp(std::string_view key) {
  std::optional<std::string> text = LoadString(key);
  if (!text) return std::nullopt;
  std::optional<eng::DateTime> stamp = eng::DateTime::parse(*text);
  if (!stamp) throw SaveError(std::string(key), "\"" + *text + "\" is not a date and time");
  return eng::secondsBetween(*stamp, clock().now());
}

bool GameData::videoWatchedLongEnough() {
  std::optional<int64_t> elapsed = secondsSinceStamp(Const::ADVT);
  if (!elapsed) throw SaveError(Const::ADVT, "no video was requested");
  return *elapsed >= 10;
}

// ---- Bag storage

void GameData::SortData(int32_t index) {
  SaveStore& s = store();
  for (const ItemPtr& item : items) {
    if (item->index <= index) continue;
    item->index -= 1;
    s.SaveEquip(numbered(Const::ITEM, item->index), *item);
  }
  s.Sync();
}

void GameData::addToBag(const ItemPtr& item) {
  items.push_back(item);
  const auto count = static_cast<int32_t>(items.size());
  item->index = count;
  store().SaveEquip(numbered(Const::ITEM, count), *item);
  store().SaveInt(Const::ITEMCOUNT, count);
}

void GameData::removeFromBag(const ItemPtr& taken) {
  ItemPtr item = taken;  // `taken` may be the very element erased below
  auto it = std::find(items.begin(), items.end(), item);
  if (it == items.end()) return;
  // The new count is saved before SortData's flush, so the file never holds the renumbered
  // records with the old count (which would load the last item twice after a crash).
  items.erase(it);
  store().SaveInt(Const::ITEMCOUNT, static_cast<int32_t>(items.size()));
  SortData(item->index);
}

void GameData::putBackInBag(const ItemPtr& item, size_t listPos, int32_t index) {
  for (const ItemPtr& it : items) {
    if (it->index < index) continue;
    it->index += 1;
    store().SaveEquip(numbered(Const::ITEM, it->index), *it);
  }
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(listPos), item);
  item->index = index;
  store().SaveEquip(numbered(Const::ITEM, index), *item);
  saveBagCount();
}

void GameData::saveBagCount() const {
  store().SaveInt(Const::ITEMCOUNT, static_cast<int32_t>(items.size()));
}

void GameData::renumberBag() {
  for (size_t k = 0; k < items.size(); ++k) {
    ItemPtr& it = items[k];
    it->index = static_cast<int32_t>(k + 1);
    store().SaveEquip(numbered(Const::ITEM, it->index), *it);
  }
  saveBagCount();
}

void GameData::wear(const ItemPtr& item) {
  item->isEquip = true;
  equips.push_back(item);
  store().SaveEquip(numbered(Const::EQUIP, item->pos), *item);
}

void GameData::takeOff(const ItemPtr& taken) {
  const ItemPtr item = taken;  // `taken` may be the very element erased below
  auto worn = std::find(equips.begin(), equips.end(), item);
  if (worn != equips.end()) equips.erase(worn);
  store().DeleteKey(numbered(Const::EQUIP, item->pos));
}

void GameData::wearFromBag(const ItemPtr& taken) {
  const ItemPtr x = taken;  // `taken` may be the very element erased below
  SaveStore& s = store();
  const int32_t i = x->index;
  ItemPtr y = equip_pos(x->pos);
  auto inBag = std::find(items.begin(), items.end(), x);
  if (inBag != items.end()) items.erase(inBag);
  wear(x);
  if (y) {
    y->isEquip = false;
    equips.erase(std::find(equips.begin(), equips.end(), y));
    items.push_back(y);
    // One above the count: closing the gap below lowers it to the count.
    y->index = static_cast<int32_t>(items.size()) + 1;
    s.SaveEquip(numbered(Const::ITEM, i), *y);
  } else {
    saveBagCount();
  }
  SortData(i);
}

void GameData::takeOffToBag(const ItemPtr& taken) {
  const ItemPtr y = taken;  // `taken` may be the very element erased below
  auto worn = std::find(equips.begin(), equips.end(), y);
  if (worn != equips.end()) equips.erase(worn);
  y->isEquip = false;
  addToBag(y);
  store().DeleteKey(numbered(Const::EQUIP, y->pos));
}

// ---- Collection book

void GameData::add_dict_item(const ItemPtr& item) {
  // The book keeps a record of its own: the item it was given goes on living in the bag (or
  // the shop, or a workshop), where forging and enchanting change it.
  ItemPtr copy = std::make_shared<EquipItem>(*item);
  for (DictData& entry : dict_items) {
    if (entry.name != item->name) continue;
    entry.name = item->name;
    entry.image = item->image;
    entry.desc = item->explain();
    entry.item = std::move(copy);
    return;
  }
  DictData entry;
  entry.name = item->name;
  entry.image = item->image;
  entry.desc = item->explain();
  entry.item = std::move(copy);
  const auto before = static_cast<int32_t>(dict_items.size());
  store().SaveDict(numbered(Const::DICTITEM, before), entry);
  dict_items.push_back(std::move(entry));
  store().SaveInt(Const::DICTITEMCOUNT, before + 1);
}

void GameData::add_dict_enemy(const Battler& battler) {
  for (DictData& entry : dict_enemys) {
    if (entry.name != battler.name) continue;
    entry.name = battler.name;
    entry.image = battler.image;
    entry.desc = battler.desc;
    return;
  }
  DictData entry;
  entry.name = battler.name;
  entry.image = battler.image;
  entry.desc = battler.desc;
  const auto before = static_cast<int32_t>(dict_enemys.size());
  store().SaveDict(numbered(Const::DICTENEMY, before), entry);
  dict_enemys.push_back(std::move(entry));
  store().SaveInt(Const::DICTENEMYCOUNT, before + 1);
}

// ---- Hero sheet

ItemPtr GameData::equip_pos(int32_t slot) const {
  for (const ItemPtr& item : equips)
    if (item && item->pos == slot) return item;
  return nullptr;
}

float GameData::rounder(float x) {
  return std::nearbyint(x * 100.0f) / 100.0f;
}

std::string GameData::explain(int32_t level) const {
  Battler b;
  // The hero is exempt from the mode multiplier; without this the sheet would show the
  // hero's damage, armor and hit points ten to two thousand times too high outside easy mode.
  b.isPlayer = true;
  b.init(equips);
  b.lv = level;

  std::string s;
  // label + P(G(R(v)))
  auto line = [&s](const char* label, float v) { s += label + plainText(rounder(v)) + "\n"; };
  // label + P(G(R(v x 100))) + "％"
  auto percent = [&s](const char* label, float v) {
    s += label + plainText(rounder(v * 100.0f)) + "％\n";
  };
  // label + G(R(v x 100)) + "％"
  auto generalPercent = [&s](const char* label, float v) {
    s += label + generalText(rounder(v * 100.0f)) + "％\n";
  };

  if (b.damage() != 0.0f) line("伤害 ", b.damage());
  if (b.ignorearmor()) s += "攻击无视盾牌\n";
  if (b.ignoreresist()) s += "攻击无视护甲・耐性\n";
  for (int e = 1; e <= 5; ++e)
    if (b.has_element(e)) s += Element::name(e) + "属性攻击\n";
  if (b.hit() != 0.0f) line("命中 ", b.hit());
  if (b.speed() != 0.0f) line("速度 ", b.speed());
  if (b.crit_rate() != 0.0f) percent("暴击率 ", b.crit_rate());
  if (b.crit_dmg_rate() != 3.0f) percent("暴击伤害 ", b.crit_dmg_rate());
  if (b.poison() != 0.0f) percent("追加：毒 ", b.poison());
  if (b.stun() != 0.0f) percent("追加：晕眩 ", b.stun());
  if (b.paralyze() != 0.0f) percent("追加：麻痺 ", b.paralyze());
  if (b.blind() != 0.0f) percent("追加：失明 ", b.blind());
  if (b.fear() != 0.0f) percent("追加：恐惧 ", b.fear());
  if (b.slow() != 0.0f) percent("追加：迟缓 ", b.slow());
  if (b.dmg_break() != 0.0f) line("追加：武器破坏 ", b.dmg_break());
  if (b.armor_break() != 0.0f) line("追加：护甲破坏 ", b.armor_break());
  if (b.speed_break() != 0.0f) line("追加：速度破坏 ", b.speed_break());
  if (b.capture() != 0.0f) generalPercent("捕获 ", b.capture());
  if (b.hp_drain() != 0.0f) line("HP吸收 ", b.hp_drain());
  if (b.hp_defeat() != 0.0f) line("击败时HP回复 ", b.hp_defeat());
  if (b.shield() != 0.0f) line("格挡 ", b.shield());
  if (b.armor() != 0.0f) line("护甲 ", b.armor());
  if (b.dmglimit() != 0) s += "伤害上限 " + ChangeDataToD(std::to_string(b.dmglimit())) + "\n";
  if (b.crit_red() != 0.0f) percent("暴击闪避 ", b.crit_red());
  if (b.avoid() != 0.0f) line("闪避 ", b.avoid());
  if (b.counter() != 0.0f) generalPercent("反击 ", b.counter());
  if (b.spike() != 0.0f) line("伤害反射 ", b.spike());
  if (b.spikerate() != 0.0f) percent("伤害比例反射 ", b.spikerate());
  if (b.hp_max() != 0.0f) s += "最大HP " + plainText(b.hp_max()) + "\n";
  if (b.auto_heal() != 0.0f) line("HP自动回复 ", b.auto_heal());
  if (b.heal_rate() != 0.0f) percent("HP回复率 ", b.heal_rate());
  if (b.exp_rate() != 0.0f) generalPercent("经验值获取率 ", b.exp_rate());
  if (b.gold_rate() != 0.0f) generalPercent("金钱获取率 ", b.gold_rate());
  if (b.drop_rate() != 0.0f) generalPercent("物品掉落率 ", b.drop_rate());
  for (int e = 1; e <= 5; ++e)
    if (b.resist(e) != 0.0f)
      s += Element::name(e) + "耐性 " + plainText(rounder(b.resist(e))) + "\n";
  if (b.resistdebuff() != 0.0f)
    s += "异常状态耐性 " + plainText(rounder(b.resistdebuff() * 100.0f)) + "\n";
  return s;
}

}  // namespace bv
