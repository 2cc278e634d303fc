#pragma once
// The persistent-data object: opens the save store, holds the worn equipment, the bag and the
// collection book, and offers typed accessors, floors, prices and texts over the stored keys.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/const.h"
#include "core/dict_data.h"
#include "core/save_store.h"
#include "engine/clock.h"
#include "engine/object.h"
#include "equipment/equip_item.h"

namespace bv {

class Battler;

// The one persistent-data object of the game, published through `instance`.
class GameData : public eng::Component {
 public:
  // The first one created; cleared when that one goes.
  static GameData* instance;
  // The save store, opened on AppSettings::saveFolder when the first object is created and
  // closed (without a flush: the writer finishes the snapshot handed to it last) when that
  // object goes.
  static std::unique_ptr<SaveStore> file;

  ~GameData() override;
  void onCreate() override;
  // The first activation loads the worn equipment, the bag and the collection book.
  void onShow() override;
  // Every frame: reports what the save's writer has finished (see SaveStore::poll).
  void onFrame() override;

  // Store wrappers. A missing int or long key is saved as 0 and read as 0; a missing text key
  // reads as no text (std::nullopt, not the empty text) and nothing is written.
  static int32_t LoadInt(std::string_view path);
  static int64_t LoadLong(std::string_view path);
  static std::optional<std::string> LoadString(std::string_view path);
  // The stored int, or std::nullopt when the key is absent or cannot be read; never writes.
  // For screens that look through keys a save may or may not hold.
  static std::optional<int32_t> storedInt(std::string_view path);

  // How long leaving the screen (or quitting) waits for the save to reach the disk, two tries
  // in all: a phone gives an app a few seconds in the background, and a dead disk must not
  // hold the exit.
  static constexpr std::chrono::milliseconds kLeavingBound{2000};
  // The longest hero name, in characters (never bytes): the name line shows it whole.
  static constexpr size_t kNameMaxChars = 20;
  // The first kNameMaxChars characters of `name`.
  static std::string limitName(const std::string& name);
  // The largest bag capacity. Rewarded videos add five places each, so no player reaches it,
  // and the bag and workshop grids hold one cell per place up to it.
  static constexpr int32_t kBagCountCeiling = 2000;
  // The highest generation number: one below the int32 end, so the next one still counts.
  static constexpr int32_t kCenturyCeiling = 2147483646;
  // Gold sums and differences, held at the int64 ends instead of overflowing.
  static int64_t goldSum(int64_t a, int64_t b);
  // The earlier generations whose run has a stored ending ("CEBTYRY" n "LIEV" or "DEADLEVEL"
  // n), newest first. Only keys that exist are visited, whatever the generation count says.
  static std::vector<int32_t> pastGenerations();
  // One past the last entry of a counted list prefix + first, prefix + (first + 1), ... that
  // holds `count` entries: never further than the last stored entry, however large the count.
  static int32_t countedEnd(std::string_view prefix, int32_t first, int32_t count);

  // Properties over the stored keys. Setters write in memory only; none flushes.
  static int64_t coin();
  static int64_t getCoin();
  static void set_getCoin(int64_t v);
  static int32_t getItem();
  static void set_getItem(int32_t v);
  // The current generation, at least 1 (a lower stored value is replaced by 1) and at most
  // kCenturyCeiling.
  static int32_t century();
  static void set_century(int32_t v);
  static int32_t deadRole();
  static void set_deadRole(int32_t v);
  static int32_t deadEnemy();
  static void set_deadEnemy(int32_t v);
  static int32_t synthetic();
  static void set_synthetic(int32_t v);
  static int32_t forging();
  static void set_forging(int32_t v);
  static int32_t enchant();
  static void set_enchant(int32_t v);
  // Gold of the next free-gold video, at least 500 (a lower stored value is replaced by 500).
  static int32_t advCoin();
  // Bag capacity: the stored value from 41 up, otherwise 40, held at kBagCountCeiling.
  static int32_t bagCount();
  static void set_bagCount(int32_t v);
  // Whether the free item may be claimed: no claim yet, or more than 15 whole minutes since
  // the last one. Throws SaveError when the stored stamp does not parse.
  static bool isFreeEquip();
  static int32_t allLevel();
  static void set_allLevel(int32_t v);
  static int32_t allNormalLevel();
  static void set_allNormalLevel(int32_t v);
  static int32_t allHeadLevel();
  static void set_allHeadLevel(int32_t v);
  static int32_t UnlimitedLevel();
  static void set_UnlimitedLevel(int32_t v);
  // Workshop levels: the stored value from 2 up, otherwise 1.
  static int32_t level_forge();
  static void set_level_forge(int32_t v);
  static int32_t level_enchant();
  static void set_level_enchant(int32_t v);
  // Costs of raising the workshop levels.
  static int32_t price_forge();
  static int32_t price_enchant();

  // Time stamps (FREEEQUIPT, ADVT, DAY) in the clock's text form.
  // Saves the device's local time now under `key` (in memory).
  static void saveTimeStamp(std::string_view key);
  // Seconds from the stamp under `key` to now (negative when the clock was set back), or
  // std::nullopt when the key is absent. Throws SaveError when the stamp does not parse.
  static std::optional<int64_t> secondsSinceStamp(std::string_view key);
  // The rule every video reward handler applies first: at least 10 whole seconds passed since
  // the request stamped under ADVT. Throws SaveError when ADVT is absent or does not parse,
  // so the handler grants nothing and the engine logs why.
  static bool videoWatchedLongEnough();

  // The player's settings, each stored under its key and flushed at once. Music and effects
  // are stored as the game always has: 0 on, 1 off.
  static void setMusicOn(bool on);
  static void setEffectsOn(bool on);
  // The language as the save stores it (see the settings screen's languageOf); `flush` false
  // leaves it for the next flush (a first start notes the device's language).
  static void setStoredLanguage(int32_t stored, bool flush = true);
  static std::optional<int32_t> storedLanguage();
  static void setReducedMotion(bool calm);
  static bool reducedMotion();
  // Whether the opening guide was passed: a player who has started before.
  static bool guidePassed();
  // The opening guide's steps: the first hero's name and portrait (kept until the guide
  // ends), then the guide passed, flushed with them.
  static void setFirstHeroName(const std::string& name);
  static void setFirstHeroHead(int32_t head);
  static void passGuide();
  // The mode the next runs are played in, flushed at once unless `flush` is false (the menu
  // notes "no run" as part of its showing).
  static void setMode(int32_t mode, bool flush = true);
  // The sell screen's rank filters, rank 1 to 5 as 0 to 4, each change flushed at once.
  static bool sellFilterOn(int32_t rank0);
  static void setSellFilter(int32_t rank0, bool on);

  // Writes what the current action changed to the save: the one flush that ends a player's
  // action. The operations below store in memory only, so an action that changes several
  // things (gold and the bag, say) reaches the disk whole or not at all.
  static void flush();
  // Gold, held at the int64 ends. What is earned also counts toward the gold ever earned; a
  // gift (the daily gift's gold) goes into the purse alone.
  static void earnGold(int64_t amount);
  static void spendGold(int64_t amount);
  static void giveGold(int64_t amount);
  // The gold of the next free-gold video.
  static void set_advCoin(int32_t v);
  // The daily gifts: how many were claimed, and one more claimed now (the count raised and
  // the claim stamped).
  static int32_t dayGiftsClaimed();
  static void claimDayGift();
  // Equipment held for recovery by a video after a death, one piece per slot: the piece held
  // in `slot` (nullptr when none; throws SaveError when its record cannot be read), one piece
  // given back, and whether any is held.
  static ItemPtr heldForRecovery(int32_t slot);
  static void releaseHeld(int32_t slot);
  static void setRecoveryPending(bool pending);
  // A screen's first-visit tip ("GUIDE" + screen): whether it was shown (reading it stores 0
  // when absent, as every int key does), and marking it shown, flushed unless `flush` is false.
  static bool tipShown(std::string_view screen);
  static void markTipShown(std::string_view screen, bool flush = true);
  // The menu's tiles the player has opened, a bit each, for its marks of what is new.
  static void setOpenedTiles(int32_t tiles);
  // Writes the save before the app may go (the back key at the root, the background), the
  // wait bounded by kLeavingBound.
  static void flushForLeaving();
  // The current generation's hero: portrait ("Head" + a number) and name.
  static void setHeroHead(const std::string& head);
  static void setHeroName(const std::string& name);
  // A generation without its own portrait or name takes the previous one's, when that has one;
  // returns the current generation's name (empty when neither has one).
  static std::string inheritHero();
  // Workshop levels: pays the price of the next level and raises the level by one.
  static void buyForgeLevel();
  static void buyEnchantLevel();
  // An item of the bag or of the worn slots saved again under its own key, after a change.
  static void saveHeld(const EquipItem& item);

  // Bag storage: renumbers the bag after the item with this `index` was taken out, saving the
  // moved records under their new keys, then flushes.
  void SortData(int32_t index);
  // Bag storage as every adder does it: append, number, save the record and the new count.
  void addToBag(const ItemPtr& item);
  // Bag storage as every remover does it: SortData, remove, save the new count.
  void removeFromBag(const ItemPtr& item);
  // The inverse of removeFromBag, for undoing a sale: the items from `index` on move up one
  // place, each saved under its new key, and `item` goes back at list position `listPos` as
  // number `index`; the count is saved. No flush.
  void putBackInBag(const ItemPtr& item, size_t listPos, int32_t index);
  // Saves the bag's count as it is now.
  void saveBagCount() const;
  // Numbers the whole bag 1, 2, ... in list order, saving every record and the count; for a
  // screen that took several items out at once.
  void renumberBag();
  // Worn equipment. Wearing saves the record as worn under its slot's key; taking off removes
  // it from the worn list and deletes that key.
  void wear(const ItemPtr& item);
  void takeOff(const ItemPtr& item);
  // A bag item put on: what was worn in its slot (if anything) takes its place in the bag, and
  // the bag is renumbered and flushed (SortData).
  void wearFromBag(const ItemPtr& item);
  // A worn item taken off into the bag's next place.
  void takeOffToBag(const ItemPtr& item);

  // Collection book. An item entered is copied: the book never shares a record with the bag.
  void add_dict_item(const ItemPtr& item);
  void add_dict_enemy(const Battler& battler);

  // The first worn record in slot `slot`, or nullptr.
  ItemPtr equip_pos(int32_t slot) const;
  static bool twohand(const ItemPtr& item) { return item && item->twohand; }
  // The hero statistics text of the hero sheet, for a hero of `level` wearing `equips`.
  std::string explain(int32_t level) const;
  // Two decimals, halves to the even neighbour (as EquipItem's rounding).
  static float rounder(float x);

  bool loaded() const { return loaded_; }

  std::vector<ItemPtr> equips;
  std::vector<ItemPtr> items;
  std::vector<DictData> dict_items;
  std::vector<DictData> dict_enemys;

 private:
  static SaveStore& store();
  static eng::Clock& clock();
  void loadSaved();
  void warn(const std::string& message);
  bool loaded_ = false;
  int appListener_ = 0;
};

}  // namespace bv
