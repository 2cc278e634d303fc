// The persistent-data object: store wrappers, floors, prices, time stamps, bag storage, the
// collection book, the start-up load and the hero statistics text.
#include "core/game_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>

#include "battle_rules/battler.h"
#include "core/app_settings.h"
#include "core/const.h"
#include "tests/core/world_fixture.h"

namespace bv {
namespace {

using VT = SaveStore::ValueType;

// Checks the persistent-data object by comparing three views of a value: what GameData returns,
// what store() holds in memory, and what onDisk() reads back from the save folder. A test that
// needs an existing save writes it with seed() before start(), because the start-up load reads the
// bag, the worn items and the book once. Changes then go to the open store, and reach the disk
// only when something flushes; several tests pin which calls flush and which leave that to the
// caller. restart() closes the loop by loading again what was written. The last test stands apart
// and checks how the save folder is chosen.
ItemPtr makeItem(const std::string& name, int32_t index = 0, const std::string& image = "") {
  auto item = std::make_shared<EquipItem>();
  item->name = name;
  item->index = index;
  // Without an image the path follows from the name, so "剑" gets "UI/Item/剑". Tests that must tell
  // two items of one name apart pass the image themselves.
  item->image = image.empty() ? "UI/Item/" + name : image;
  return item;
}

class GameDataTest : public testing::CoreWorldTest {};

// The texts are the save format, odd spellings included: CENTURY is stored as "CEBTYRY" and ENCHAT
// as "EBCHAT". Correcting one would leave the values already saved under the old text unread, so
// the table compares against literals and not against other constants.
TEST_F(GameDataTest, KeyTextsAreTheSaveFilesOwn) {
  struct Case {
    const std::string& key;
    const char* text;
  };
  const Case cases[] = {
      {Const::NAME, "NAME"},
      {Const::HEAD, "HEAD"},
      {Const::GUIDE, "GUIDE"},
      {Const::MUSIC, "MUSIC"},
      {Const::EFFECT, "EFFECT"},
      {Const::LUANGUAGE, "LUANGUAGE"},
      {Const::COIN, "COIN"},
      {Const::ALLLEVEL, "ALLLEVEL"},
      {Const::ONEPASS, "ONEPASS"},
      {Const::SPEED, "SPEED"},
      {Const::DEADROLE, "DEADROLE"},
      {Const::CENTURY, "CEBTYRY"},
      {Const::DEADENEMY, "DEADENEMY"},
      {Const::ALLGETCOIN, "ALLGETCOIN"},
      {Const::ALLGETITEM, "ALLGETITEM"},
      {Const::SYNTHETIC, "SYNTHETIC"},
      {Const::FORGING, "FORGING"},
      {Const::ENCHAT, "EBCHAT"},
      {Const::ADVCOIN, "ADVCOIN"},
      {Const::BAGCOUNT, "BAGCOUNT"},
      {Const::FREEEQUIPT, "FREEEQUIPT"},
      {Const::LEVELFORGE, "LEVELFORGE"},
      {Const::LEVELENCHANT, "LEVELENCHANT"},
      {Const::ENEMYNAME, "ENEMYNAME"},
      {Const::DEADLEVEL, "DEADLEVEL"},
      {Const::ADVT, "ADVT"},
      {Const::LEVEL, "LEVEL"},
      {Const::HARD, "HARD"},
      {Const::GAMING, "GAMING"},
      {Const::DROP, "DROP"},
      {Const::DROPCOIN, "DROPCOIN"},
      {Const::DROPNAME, "DROPNAME"},
      {Const::CHARAEXE, "CHARAEXE"},
      {Const::CHARALV, "CHARALV"},
      {Const::CHARAHP, "CHARAHP"},
      {Const::ENEMY, "ENEMY"},
      {Const::ENEMYHP, "ENEMYHP"},
      {Const::ITEMCOUNT, "ITEMCOUNT"},
      {Const::EQUIP, "EQUIP"},
      {Const::ITEM, "ITEM"},
      {Const::DICTITEMCOUNT, "DICTITEMCOUNT"},
      {Const::DICTENEMYCOUNT, "DICTENEMYCOUNT"},
      {Const::DICTITEM, "DICTITEM"},
      {Const::DICTENEMY, "DICTENEMY"},
      {Const::DAY, "DAY"},
      {Const::DAYT, "DAYT"},
      {Const::ADVEQUIP, "ADVEQUIP"},
      {Const::SELLLEVEL, ""},
  };
  // The count makes a row dropped from the table fail here; otherwise that key would simply go
  // unchecked.
  EXPECT_EQ(std::size(cases), 48u);  // with BACKLEVEL, which has no text, 49
  for (const Case& c : cases) EXPECT_EQ(c.key, c.text);
  EXPECT_FALSE(Const::BACKLEVEL.has_value());
}

// Rank 3, for example, is stored under "2". The keys carry no prefix, so another value saved under
// a bare digit would land on a filter.
TEST_F(GameDataTest, SellFilterKeysAreBareDigits) {
  start();
  // The filter of rank r is stored under r - 1 alone.
  for (int rank = 1; rank <= 5; ++rank)
    store().SaveInt(Const::SELLLEVEL + std::to_string(rank - 1), 1);
  for (const char* key : {"0", "1", "2", "3", "4"}) EXPECT_EQ(GameData::LoadInt(key), 1) << key;
  EXPECT_FALSE(store().KeyExists("SELLLEVEL0"));
}

// Reading a missing number has a side effect: the key is created. The rows separate what the
// caller gets from what is left in the store, since some floors are written back and others are
// applied to the returned value only. On a fresh save level_forge returns 1 and stores 0, while
// century returns 1 and stores 1.
TEST_F(GameDataTest, FreshStoreReadsDefaultsAndWritesBackOnlyWhatTheRulesSay) {
  start();
  struct Case {
    const char* what;
    std::function<int64_t()> read;
    int64_t value;
    // The "ALLLEVEL3" row binds this reference to a temporary string. Brace initialisation of an
    // aggregate extends its life to that of the table; giving Case a constructor would end that
    // and leave the reference dangling in the loop.
    const std::string& key;
    bool stored;
    VT type;
    int64_t storedValue;
  };
  const Case cases[] = {
      {"century", [] { return GameData::century(); }, 1, Const::CENTURY, true, VT::Int, 1},
      {"level_forge", [] { return GameData::level_forge(); }, 1, Const::LEVELFORGE, true, VT::Int,
       0},
      {"level_enchant", [] { return GameData::level_enchant(); }, 1, Const::LEVELENCHANT, true,
       VT::Int, 0},
      {"bagCount", [] { return GameData::bagCount(); }, 40, Const::BAGCOUNT, true, VT::Int, 0},
      {"advCoin", [] { return GameData::advCoin(); }, 500, Const::ADVCOIN, true, VT::Int, 500},
      {"coin", [] { return GameData::coin(); }, 0, Const::COIN, true, VT::Long, 0},
      {"getCoin", [] { return GameData::getCoin(); }, 0, Const::ALLGETCOIN, true, VT::Long, 0},
      {"getItem", [] { return GameData::getItem(); }, 0, Const::ALLGETITEM, true, VT::Int, 0},
      {"enchant", [] { return GameData::enchant(); }, 0, Const::ENCHAT, true, VT::Int, 0},
      {"UnlimitedLevel", [] { return GameData::UnlimitedLevel(); }, 0, "ALLLEVEL3", true, VT::Int,
       0},
      {"isFreeEquip", [] { return int64_t{GameData::isFreeEquip()}; }, 1, Const::FREEEQUIPT, false,
       VT::Text, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The read has to come before the checks on the key, as it is the read that creates it.
    EXPECT_EQ(c.read(), c.value);
    ASSERT_EQ(store().KeyExists(c.key), c.stored);
    // A row that stores nothing ends here, so the type and stored value in the isFreeEquip row are
    // fillers that are not compared.
    if (!c.stored) continue;
    VT type;
    ASSERT_TRUE(store().typeOf(c.key, type));
    EXPECT_EQ(type, c.type);
    // The loader has to match the recorded type: coin and getCoin are kept as long, the other
    // stored rows as int.
    EXPECT_EQ(type == VT::Long ? store().LoadLong(c.key) : store().LoadInt(c.key), c.storedValue);
  }
  // Texts behave differently from numbers: a missing one reads as nullopt and is not created, so a
  // caller can tell "never stored" from any text that was stored.
  EXPECT_EQ(GameData::LoadString(Const::GUIDE), std::nullopt);
  EXPECT_FALSE(store().KeyExists(Const::GUIDE));
  store().SaveString(Const::GUIDE, "");
  EXPECT_EQ(GameData::LoadString(Const::GUIDE), std::optional<std::string>(""));
}

TEST_F(GameDataTest, WrappersKeepStoredValuesAndRefuseAnotherType) {
  start();
  // Five thousand million is beyond the int32 limit of 2147483647, so a purse cut to 32 bits
  // anywhere on the way would show here.
  store().SaveLong(Const::COIN, 5000000000LL);
  EXPECT_EQ(GameData::coin(), 5000000000LL);
  store().SaveInt(Const::DEADROLE, 7);
  EXPECT_EQ(GameData::LoadInt(Const::DEADROLE), 7);
  // A key written as another type is a fault of the save: the read ends with an error and the
  // value is left as it was.
  store().SaveString(Const::SPEED, "fast");
  EXPECT_THROW(GameData::LoadInt(Const::SPEED), SaveError);
  EXPECT_EQ(store().LoadString(Const::SPEED), "fast");
  // Widening is refused too: an int key read as a long ends with the same error, although the
  // value would fit.
  EXPECT_THROW(GameData::LoadLong(Const::DEADROLE), SaveError);
}

// Two kinds of floor are told apart by the last column. advCoin and century repair the save, so a
// stored 499 comes back as 500 and is 500 in the store afterwards. bagCount and the two workshop
// levels only lift the answer: a stored 12 reads as 40 and stays 12.
TEST_F(GameDataTest, FloorsOfStoredValues) {
  start();
  struct Case {
    const std::string& key;
    int32_t stored;
    std::function<int32_t()> read;
    int32_t value;
    int32_t storedAfter;
  };
  const Case cases[] = {
      {Const::BAGCOUNT, 45, [] { return GameData::bagCount(); }, 45, 45},
      {Const::BAGCOUNT, 41, [] { return GameData::bagCount(); }, 41, 41},
      {Const::BAGCOUNT, 40, [] { return GameData::bagCount(); }, 40, 40},
      {Const::BAGCOUNT, 12, [] { return GameData::bagCount(); }, 40, 12},
      {Const::ADVCOIN, 499, [] { return GameData::advCoin(); }, 500, 500},
      {Const::ADVCOIN, 500, [] { return GameData::advCoin(); }, 500, 500},
      {Const::ADVCOIN, 1200, [] { return GameData::advCoin(); }, 1200, 1200},
      {Const::CENTURY, -3, [] { return GameData::century(); }, 1, 1},
      {Const::CENTURY, 1, [] { return GameData::century(); }, 1, 1},
      {Const::CENTURY, 2, [] { return GameData::century(); }, 2, 2},
      {Const::LEVELFORGE, 0, [] { return GameData::level_forge(); }, 1, 0},
      {Const::LEVELFORGE, 2, [] { return GameData::level_forge(); }, 2, 2},
      {Const::LEVELFORGE, 10, [] { return GameData::level_forge(); }, 10, 10},
      {Const::LEVELENCHANT, -1, [] { return GameData::level_enchant(); }, 1, -1},
      {Const::LEVELENCHANT, 7, [] { return GameData::level_enchant(); }, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " stored " + std::to_string(c.stored));
    // Rows share keys, so each one overwrites what the row before it left, including a floor that
    // was written back.
    store().SaveInt(c.key, c.stored);
    EXPECT_EQ(c.read(), c.value);
    EXPECT_EQ(store().LoadInt(c.key), c.storedAfter);
  }
}

// The keys are spelled out as text here so that a setter writing to a neighbouring key is caught.
// allHeadLevel lives under ALLLEVEL with a 2 added, next to UnlimitedLevel with a 3.
TEST_F(GameDataTest, SettersWriteTheirOwnKeysWithoutFlushing) {
  start();
  GameData::set_century(3);
  GameData::set_enchant(4);
  GameData::set_getCoin(9000000000LL);
  GameData::set_allHeadLevel(55);
  GameData::set_level_forge(6);
  EXPECT_EQ(store().LoadInt("CEBTYRY"), 3);
  EXPECT_EQ(store().LoadInt("EBCHAT"), 4);
  EXPECT_EQ(store().LoadLong("ALLGETCOIN"), 9000000000LL);
  EXPECT_EQ(store().LoadInt("ALLLEVEL2"), 55);
  EXPECT_EQ(GameData::level_forge(), 6);
  // Memory already has the value while the disk does not: a setter alone would not survive the end
  // of the process.
  EXPECT_FALSE(onDisk()->KeyExists("CEBTYRY"));
}

// Both ends of int64 matter because signed overflow is undefined in C++; the sums have to be
// limited before they are formed. Purse and lifetime total are limited separately, so one reaching
// its end does not stop the other.
TEST_F(GameDataTest, GoldOperationsHoldAtTheEndsAndLeaveTheFlushToTheCaller) {
  start();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Case {
    int64_t coin, getCoin, earned, coinAfter, getCoinAfter;
  };
  const Case earned[] = {
      {100, 1000, 50, 150, 1050},
      {kMax - 5, 7, 10, kMax, 17},  // the purse holds at the end, the total counts on
      {3, kMax - 1, 10, 13, kMax},
  };
  for (const Case& c : earned) {
    SCOPED_TRACE(c.earned);
    store().SaveLong(Const::COIN, c.coin);
    GameData::set_getCoin(c.getCoin);
    GameData::earnGold(c.earned);
    EXPECT_EQ(GameData::coin(), c.coinAfter);
    EXPECT_EQ(GameData::getCoin(), c.getCoinAfter);
  }
  store().SaveLong(Const::COIN, 500);
  GameData::set_getCoin(40);
  GameData::spendGold(120);
  EXPECT_EQ(GameData::coin(), 380);
  EXPECT_EQ(GameData::getCoin(), 40);  // spending never lowers what was earned
  // A purse already below zero is not refused. Taking 10 from the minimum plus 3 would pass the
  // lowest int64 by 7, so it holds at the minimum.
  store().SaveLong(Const::COIN, kMin + 3);
  GameData::spendGold(10);
  EXPECT_EQ(GameData::coin(), kMin);
  EXPECT_FALSE(onDisk()->KeyExists(Const::COIN));
  GameData::flush();
  EXPECT_EQ(onDisk()->LoadLong(Const::COIN), kMin);
}

// Covers which operations touch which key and which of them flush. Gold given goes to the purse
// alone, the daily claim raises a counter and stamps the time, and of the calls here only the
// filter switch writes to disk by itself.
TEST_F(GameDataTest, GiftsCountersAndFiltersKeepTheirKeys) {
  start();
  store().SaveLong(Const::COIN, 10);
  GameData::set_getCoin(5);
  GameData::giveGold(300);
  EXPECT_EQ(GameData::coin(), 310);
  EXPECT_EQ(GameData::getCoin(), 5);  // a gift is not gold earned
  GameData::set_advCoin(750);
  EXPECT_EQ(GameData::advCoin(), 750);
  EXPECT_EQ(GameData::dayGiftsClaimed(), 0);
  GameData::claimDayGift();
  GameData::claimDayGift();
  EXPECT_EQ(store().LoadInt(Const::DAYT), 2);
  // Claiming also stamps the time under DAY, a key separate from the counter DAYT; before the
  // first claim this test has stored no stamp there.
  EXPECT_TRUE(GameData::secondsSinceStamp(Const::DAY).has_value());
  EXPECT_FALSE(onDisk()->KeyExists(Const::DAYT));  // the claim leaves the flush to its screen
  // The argument is the digit of the key and not the rank: filter 2 is the key "2", which belongs
  // to rank 3 in the rank loop of the key test above.
  EXPECT_FALSE(GameData::sellFilterOn(2));
  GameData::setSellFilter(2, true);
  EXPECT_TRUE(GameData::sellFilterOn(2));
  EXPECT_EQ(onDisk()->LoadInt("2"), 1);  // a filter change is flushed at once
  GameData::setSellFilter(2, false);
  // Switching off stores a 0 and keeps the key, so a filter once touched stays in the save.
  EXPECT_EQ(onDisk()->LoadInt("2"), 0);
}

// In century 3 the hero's own keys are NAME3 and HEAD3, and the previous generation's are NAME2
// and HEAD2. Name and portrait are decided separately, which the row with only its own portrait
// shows: it takes the old name but keeps Head5.
TEST_F(GameDataTest, AGenerationInheritsThePreviousHeroOnlyWhereItHasNothingOfItsOwn) {
  struct Case {
    const char* name;
    bool ownName, ownHead, prevName, prevHead;
    std::string expectName, expectHead;
  };
  const Case cases[] = {
      {"nothing of its own", false, false, true, true, "Old", "Head2"},
      {"its own name and portrait", true, true, true, true, "New", "Head5"},
      {"its own portrait only", false, true, true, true, "Old", "Head5"},
      {"nothing anywhere", false, false, false, false, "", ""},
  };
  start();
  GameData::set_century(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveStore& s = store();
    // All four keys go first. inheritHero writes what it inherits under the century's own keys, so
    // the "Old" of one row would otherwise pass for the next row's own name.
    for (const char* key : {"NAME3", "HEAD3", "NAME2", "HEAD2"}) s.DeleteKey(key);
    if (c.ownName) s.SaveString("NAME3", "New");
    if (c.ownHead) s.SaveString("HEAD3", "Head5");
    if (c.prevName) s.SaveString("NAME2", "Old");
    if (c.prevHead) s.SaveString("HEAD2", "Head2");
    EXPECT_EQ(GameData::inheritHero(), c.expectName);
    EXPECT_EQ(GameData::LoadString("NAME3").value_or(""), c.expectName);
    EXPECT_EQ(GameData::LoadString("HEAD3").value_or(""), c.expectHead);
    // With no name in either generation, NAME3 is not created, so the hero still counts as unnamed
    // at the next look.
    EXPECT_EQ(store().KeyExists("NAME3"), !c.expectName.empty());
  }
}

// The key without a digit is the pending flag, an int; with a slot digit added it holds the item
// kept for that slot. The test clears the two by separate calls, releaseHeld for the slot and
// setRecoveryPending for the flag.
TEST_F(GameDataTest, EquipmentHeldForRecoveryIsReadAndReleasedBySlot) {
  seed([](SaveStore& s) {
    s.SaveEquip("ADVEQUIP3", *makeItem("盾"));
    s.SaveInt("ADVEQUIP", 1);
  });
  start();
  EXPECT_EQ(GameData::heldForRecovery(0), nullptr);
  ASSERT_NE(GameData::heldForRecovery(3), nullptr);
  EXPECT_EQ(GameData::heldForRecovery(3)->name, "盾");
  EXPECT_FALSE(store().KeyExists("ADVEQUIP0"));  // looking writes nothing
  GameData::releaseHeld(3);
  GameData::setRecoveryPending(false);
  EXPECT_EQ(GameData::heldForRecovery(3), nullptr);
  EXPECT_EQ(store().LoadInt("ADVEQUIP"), 0);
}

// The price has to be taken before the level is raised. From 100000 the two forge levels take
// 10000 and 25000, leaving 65000, and the first enchant level takes 50000, leaving 15000. Raising
// first would charge 25000 for the very first forge level.
TEST_F(GameDataTest, BuyingAWorkshopLevelPaysThePriceOfTheLevelBeforeIt) {
  start();
  store().SaveLong(Const::COIN, 100000);
  GameData::buyForgeLevel();  // level 1 costs 10000
  EXPECT_EQ(GameData::level_forge(), 2);
  GameData::buyForgeLevel();  // level 2 costs 25000
  EXPECT_EQ(GameData::level_forge(), 3);
  EXPECT_EQ(GameData::coin(), 65000);
  GameData::buyEnchantLevel();  // level 1 costs 50000
  EXPECT_EQ(GameData::level_enchant(), 2);
  EXPECT_EQ(GameData::level_forge(), 3);
  EXPECT_EQ(GameData::coin(), 15000);
}

TEST_F(GameDataTest, TipsAndTheHeroAreStoredUnderTheirKeys) {
  start();
  // The century is set before the name and portrait because it becomes the last part of their
  // keys: NAME4 and HEAD4.
  GameData::set_century(4);
  GameData::setHeroName("Ada");
  GameData::setHeroHead("Head7");
  // The second argument false leaves the flush out. Without it, as further down for "BUY", marking
  // a tip flushes the whole store, which is how the hero's name also reaches the disk.
  GameData::markTipShown("FORG", false);
  EXPECT_EQ(store().LoadString("NAME4"), "Ada");
  EXPECT_EQ(store().LoadString("HEAD4"), "Head7");
  EXPECT_EQ(store().LoadInt("GUIDEFORG"), 1);
  EXPECT_FALSE(onDisk()->KeyExists("GUIDEFORG"));
  EXPECT_FALSE(GameData::tipShown("BUY"));
  EXPECT_EQ(store().LoadInt("GUIDEBUY"), 0);  // read once, stored as every int key
  GameData::markTipShown("BUY");
  EXPECT_TRUE(GameData::tipShown("BUY"));
  EXPECT_EQ(onDisk()->LoadInt("GUIDEBUY"), 1);
  EXPECT_EQ(onDisk()->LoadString("NAME4"), "Ada");
}

// Enchanting costs 50000 x 2^(level - 1), forging 50000 x 2^(level - 3) from level 3 on, both held
// at 1000000000. Forge level 17 gives 50000 x 16384 = 819200000, and level 18 would give
// 1638400000, so it is held. Levels 1 and 2 of the forge are set apart, and so is level 10, where
// doubling would give 6400000. Level 0 costs the same as level 1.
TEST_F(GameDataTest, UpgradePrices) {
  start();
  struct Case {
    int32_t level;
    int32_t forge;
    int32_t enchant;
  };
  const Case cases[] = {
      {0, 10000, 50000},
      {1, 10000, 50000},
      {2, 25000, 100000},
      {3, 50000, 200000},
      {4, 100000, 400000},
      {5, 200000, 800000},
      {6, 400000, 1600000},
      {7, 800000, 3200000},
      {8, 1600000, 6400000},
      {9, 3200000, 12800000},
      {10, 1000000000, 25600000},
      {17, 819200000, 1000000000},
      {18, 1000000000, 1000000000},
      {40, 1000000000, 1000000000},
      {2000000000, 1000000000, 1000000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    GameData::set_level_forge(c.level);
    GameData::set_level_enchant(c.level);
    EXPECT_EQ(GameData::price_forge(), c.forge);
    EXPECT_EQ(GameData::price_enchant(), c.enchant);
  }
  // The enchant price follows the enchant level alone.
  GameData::set_level_forge(3);
  // The levels differ on purpose: an enchant price wrongly taken from forge level 3 would come out
  // as 200000.
  GameData::set_level_enchant(7);
  EXPECT_EQ(GameData::price_enchant(), 3200000);
  EXPECT_EQ(GameData::price_forge(), 50000);
}

// Seconds are cut off before the comparison, so 15:59 counts as 15 minutes and still waits, while
// 16:00 is free. The 70 minute row catches a reading of only the minutes part, which would be 10.
// Negative rows stand for a clock set back, and those wait as well.
TEST_F(GameDataTest, FreeEquipmentWaitCountsWholeMinutes) {
  start();
  struct Case {
    int64_t elapsed;
    bool free;
  };
  const Case cases[] = {
      {15 * 60 + 59, false}, {16 * 60, true}, {20 * 60, true}, {70 * 60, true},
      {15 * 60, false},      {0, false},      {-30, false},    {-70 * 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed);
    // The start lies ten minutes before midnight, so the 16 minute row ends at 00:06 on the next
    // day and the date has to take part in the difference.
    host().clock.set({2026, 3, 1, 23, 50, 0});
    GameData::saveTimeStamp(Const::FREEEQUIPT);
    EXPECT_EQ(store().LoadString(Const::FREEEQUIPT), "2026-03-01 23:50:00");
    host().clock.advance(c.elapsed);
    EXPECT_EQ(GameData::isFreeEquip(), c.free);
  }
  // A stamp that cannot be read is an error, and is not treated like a missing one, which counts
  // as free.
  store().SaveString(Const::FREEEQUIPT, "yesterday");
  EXPECT_THROW(GameData::isFreeEquip(), SaveError);
}

// The two worn items are saved in the order 3, 1 to show that loading goes by slot number and not
// by the order of writing. The bag and the books are read as far as their counters say.
TEST_F(GameDataTest, StartUpLoadsWornItemsBagAndBookInStoredOrder) {
  seed([](SaveStore& s) {
    ItemPtr shield = makeItem("盾");
    shield->pos = 3;
    ItemPtr sword = makeItem("剑");
    sword->pos = 1;
    s.SaveEquip("EQUIP3", *shield);
    s.SaveEquip("EQUIP1", *sword);
    for (int k = 1; k <= 3; ++k)
      s.SaveEquip("ITEM" + std::to_string(k), *makeItem("包" + std::to_string(k), k));
    s.SaveInt("ITEMCOUNT", 3);
    DictData entry;
    entry.name = "史莱姆";
    // Book entries are numbered from 0 and bag records from 1: with a count of 1 the entry is
    // DICTENEMY0, while the first bag item is ITEM1.
    s.SaveDict("DICTENEMY0", entry);
    s.SaveInt("DICTENEMYCOUNT", 1);
  });
  start();
  ASSERT_TRUE(data().loaded());
  ASSERT_EQ(data().equips.size(), 2u);
  EXPECT_EQ(data().equips[0]->name, "剑");
  EXPECT_EQ(data().equips[1]->name, "盾");
  ASSERT_EQ(data().items.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(data().items[i]->index, i + 1);
  EXPECT_TRUE(data().dict_items.empty());
  ASSERT_EQ(data().dict_enemys.size(), 1u);
  EXPECT_EQ(data().dict_enemys[0].name, "史莱姆");
  EXPECT_TRUE(store().KeyExists("DICTITEMCOUNT"));  // read through the wrapper
  EXPECT_TRUE(host().platform.awake);
  EXPECT_EQ(data().equip_pos(0), nullptr);
  EXPECT_EQ(data().equip_pos(3), data().equips[1]);
}

// A started world whose bag holds A, B, C and D under ITEM1 to ITEM4. The tests built on it keep
// one rule: an item's index is its place in the vector plus one, and that index names its record.
class BagOfFour : public GameDataTest {
 protected:
  void SetUp() override {
    GameDataTest::SetUp();
    // Seeding has to come before start(), which is what reads the bag. If the assertion at the end
    // fails, GoogleTest does not run the test body, so the bodies may index the four items freely.
    seed([](SaveStore& s) {
      const char* names[] = {"A", "B", "C", "D"};
      for (int k = 1; k <= 4; ++k)
        s.SaveEquip("ITEM" + std::to_string(k), *makeItem(names[k - 1], k));
      s.SaveInt("ITEMCOUNT", 4);
    });
    start();
    ASSERT_EQ(data().items.size(), 4u);
  }
  // Checks names, order and numbering together. The size is asserted first so the loop cannot run
  // past the end; a failure there leaves this helper only, and the calling test goes on.
  void expectBag(const std::vector<std::string>& names) {
    ASSERT_EQ(data().items.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(data().items[i]->name, names[i]);
      EXPECT_EQ(data().items[i]->index, static_cast<int32_t>(i + 1));
    }
  }
};

// SortData is just the middle step of a removal. Given number 2 it moves C from 3 to 2 and D from
// 4 to 3 and saves them, but the vector still holds four items and the count is still 4. Until the
// caller has done its part, the save lists D twice and B not at all.
TEST_F(BagOfFour, SortDataRenumbersSavesAndFlushesThenARestartLoadsThree) {
  ItemPtr taken = data().items[1];
  data().SortData(taken->index);
  EXPECT_EQ(data().items[2]->index, 2);
  EXPECT_EQ(data().items[3]->index, 3);
  EXPECT_EQ(taken->index, 2);  // the taken item itself is not renumbered
  auto disk = onDisk();        // SortData flushed
  EXPECT_EQ(disk->LoadEquip("ITEM2")->name, "C");
  EXPECT_EQ(disk->LoadEquip("ITEM3")->name, "D");
  EXPECT_EQ(disk->LoadEquip("ITEM4")->name, "D");  // beyond the count, never read again
  EXPECT_EQ(disk->LoadInt("ITEMCOUNT"), 4);

  // The caller's part: take it out, save the count, flush.
  data().items.erase(data().items.begin() + 1);
  store().SaveInt(Const::ITEMCOUNT, 3);
  ASSERT_TRUE(store().Sync());
  restart();
  expectBag({"A", "C", "D"});
}

// The whole removal in one call: take out, renumber, save the count and flush. Since records and
// count reach the disk together, the old ITEM4 left behind lies beyond the count of 3.
TEST_F(BagOfFour, RemoveFromBagFlushesTheNewCountWithTheRenumbering) {
  data().removeFromBag(data().items[1]);
  expectBag({"A", "C", "D"});
  EXPECT_EQ(onDisk()->LoadInt("ITEMCOUNT"), 3);
  restart();  // nothing flushed after the helper
  expectBag({"A", "C", "D"});
}

TEST_F(BagOfFour, AddToBagNumbersTheNewItemLast) {
  // The item arrives with index 0 and gets its number from the bag: four items are held, so it
  // becomes 5 and is saved as ITEM5 along with the new count.
  data().addToBag(makeItem("E"));
  EXPECT_EQ(data().items.back()->index, 5);
  EXPECT_EQ(store().LoadEquip("ITEM5")->name, "E");
  EXPECT_EQ(store().LoadInt(Const::ITEMCOUNT), 5);
  ASSERT_TRUE(store().Sync());
  restart();
  expectBag({"A", "B", "C", "D", "E"});
}

// B leaves the bag first, so C and D move up to 2 and 3, and W, which B pushes out of the slot, is
// added last as 4. The bag stays at four items and the slot still holds exactly one.
TEST_F(BagOfFour, WearingFromTheBagSwapsWithTheWornItemAndARestartLoadsBoth) {
  ItemPtr worn = makeItem("W");
  data().wear(worn);
  EXPECT_TRUE(worn->isEquip);
  EXPECT_EQ(store().LoadEquip("EQUIP0")->name, "W");
  data().wearFromBag(data().items[1]);  // "B", also slot 0
  expectBag({"A", "C", "D", "W"});
  EXPECT_FALSE(worn->isEquip);
  ASSERT_EQ(data().equips.size(), 1u);
  EXPECT_EQ(data().equips[0]->name, "B");
  EXPECT_TRUE(onDisk()->LoadEquip("EQUIP0")->isEquip);  // wearing from the bag flushed
  restart();
  expectBag({"A", "C", "D", "W"});
  ASSERT_EQ(data().equips.size(), 1u);
  EXPECT_EQ(data().equips[0]->name, "B");
}

// The slot's key has to go in both cases. If EQUIP0 stayed, the next start would load W as worn
// while the bag also holds it, and the item would be doubled. takeOff differs in that its item
// does not go to the bag.
TEST_F(BagOfFour, TakingOffIntoTheBagAndOutOfTheWornSlotsDeletesTheSlotsKey) {
  ItemPtr a = makeItem("W");
  ItemPtr b = makeItem("S");
  b->pos = 3;
  data().wear(a);
  data().wear(b);
  data().takeOffToBag(a);
  data().takeOff(b);
  expectBag({"A", "B", "C", "D", "W"});
  EXPECT_FALSE(data().items.back()->isEquip);
  EXPECT_TRUE(data().equips.empty());
  EXPECT_FALSE(store().KeyExists("EQUIP0"));
  EXPECT_FALSE(store().KeyExists("EQUIP3"));
  GameData::flush();
  restart();
  expectBag({"A", "B", "C", "D", "W"});
  EXPECT_TRUE(data().equips.empty());
}

TEST_F(BagOfFour, PuttingBackWhatWasTakenOutRestoresTheBagAndItsKeys) {
  const ItemPtr taken = data().items[1];  // "B"
  data().removeFromBag(taken);
  expectBag({"A", "C", "D"});
  // B returns to place 1 with number 2, and C and D go back from 2 and 3 to 3 and 4; their records
  // and the count are saved again. The disk keeps the bag of three until the flush below.
  data().putBackInBag(taken, 1, 2);
  expectBag({"A", "B", "C", "D"});
  EXPECT_EQ(store().LoadEquip("ITEM2")->name, "B");
  EXPECT_EQ(store().LoadEquip("ITEM4")->name, "D");
  EXPECT_EQ(store().LoadInt(Const::ITEMCOUNT), 4);
  EXPECT_EQ(onDisk()->LoadInt(Const::ITEMCOUNT), 3);  // no flush of its own
  GameData::flush();
  restart();
  expectBag({"A", "B", "C", "D"});
}

TEST_F(BagOfFour, RenumberingAfterSeveralLeftSavesEveryRecordAndTheCount) {
  data().items.erase(data().items.begin());      // "A"
  // With A already gone the vector is B, C, D, so place 1 is now C.
  data().items.erase(data().items.begin() + 1);  // "C"
  // Used when several items left at once: it numbers the whole bag afresh, B from 2 to 1 and D
  // from 4 to 2, where SortData closes a single gap.
  data().renumberBag();
  expectBag({"B", "D"});
  EXPECT_EQ(store().LoadEquip("ITEM2")->name, "D");
  EXPECT_EQ(store().LoadInt(Const::ITEMCOUNT), 2);
  data().items[0]->is_precious = true;
  // A change to an item's fields stays in memory until its record is saved. saveHeld gets nothing
  // but the item, so the item's own number must already be right, which is why the renumbering
  // comes first.
  GameData::saveHeld(*data().items[0]);
  GameData::flush();
  restart();
  expectBag({"B", "D"});
  EXPECT_TRUE(data().items[0]->is_precious);
}

// The name is the identity: a second item called "剑" adds neither an entry nor a count. The two
// images differ so that the test can see which item each copy of the entry came from.
TEST_F(GameDataTest, CollectionBookKeepsOneEntryPerName) {
  start();
  data().add_dict_item(makeItem("剑", 0, "UI/Item/item001"));
  ItemPtr again = makeItem("剑", 0, "UI/Item/item002");
  data().add_dict_item(again);
  ASSERT_EQ(data().dict_items.size(), 1u);
  EXPECT_EQ(store().LoadInt(Const::DICTITEMCOUNT), 1);
  // The entry in memory follows the newer item; the stored one is not rewritten.
  EXPECT_EQ(data().dict_items[0].image, "UI/Item/item002");
  // The book holds a copy of its own, which later changes to the item do not reach.
  ASSERT_NE(data().dict_items[0].item, nullptr);
  EXPECT_NE(data().dict_items[0].item, again);
  EXPECT_EQ(data().dict_items[0].item->image, "UI/Item/item002");
  EXPECT_EQ(data().dict_items[0].desc, again->explain());
  again->mix_num = 7;
  EXPECT_EQ(data().dict_items[0].item->mix_num, 0);
  EXPECT_EQ(store().LoadDict("DICTITEM0").image, "UI/Item/item001");

  ItemPtr shield = makeItem("盾");
  data().add_dict_item(shield);
  EXPECT_EQ(store().LoadInt(Const::DICTITEMCOUNT), 2);
  ASSERT_NE(data().dict_items[1].item, nullptr);
  EXPECT_NE(data().dict_items[1].item, shield);
  EXPECT_EQ(data().dict_items[1].item->name, "盾");
  EXPECT_EQ(store().LoadDict("DICTITEM1").name, "盾");

  Battler slime;
  slime.name = "史莱姆";
  slime.image = "UI/Monster/m1";
  slime.desc = "软";
  data().add_dict_enemy(slime);
  // The repeated enemy changes nothing in the count. An enemy entry carries name, image and
  // description but no item, which the null check below confirms.
  data().add_dict_enemy(slime);
  ASSERT_EQ(data().dict_enemys.size(), 1u);
  EXPECT_EQ(store().LoadInt(Const::DICTENEMYCOUNT), 1);
  DictData stored = store().LoadDict("DICTENEMY0");
  EXPECT_EQ(stored.desc, "软");
  EXPECT_EQ(stored.item, nullptr);

  EXPECT_FALSE(onDisk()->KeyExists("DICTITEM0"));  // no flush of its own
  ASSERT_TRUE(store().Sync());
  restart();
  ASSERT_EQ(data().dict_items.size(), 2u);
  EXPECT_EQ(data().dict_items[1].item->name, "盾");
  EXPECT_EQ(data().dict_enemys.size(), 1u);
}

// The store is shared by all objects through a static. If the second object opened the save
// afresh, the unflushed 5 would be lost, because the disk never had it. Its removal must likewise
// leave the store and the published instance to the first.
TEST_F(GameDataTest, SecondObjectSharesTheOpenStoreAndLosesNoWrites) {
  start();
  store().SaveInt(Const::DEADROLE, 5);  // not flushed
  SaveStore* first = GameData::file.get();
  eng::Engine& e = host().engine();
  auto* second = e.createRoot("GameData2")->add<GameData>();
  host().step();
  EXPECT_EQ(GameData::instance, &data());
  EXPECT_EQ(GameData::file.get(), first);
  EXPECT_EQ(GameData::deadRole(), 5);
  e.find("GameData2")->destroy();
  host().step();
  (void)second;
  EXPECT_EQ(GameData::instance, &data());
  EXPECT_EQ(GameData::deadRole(), 5);
}

// Sync only hands the data to a writer, so its success says nothing about the disk. Leaving the
// screen is the exception that waits for the result, as the process may not get another chance to
// write.
TEST_F(GameDataTest, LeavingTheScreenWaitsForTheDiskAndAFailedWriteIsToldAtTheNextFrame) {
  start();
  store().SaveInt("UNFLUSHED", 7);
  host().engine().appEvent(eng::AppEvent::EnterBackground);
  // Written and reported before the app is gone from the screen, not only handed over.
  EXPECT_FALSE(store().dirty());
  EXPECT_EQ(store().writtenThrough(), store().filesWritten());
  EXPECT_TRUE(onDisk()->KeyExists("UNFLUSHED"));
  host().engine().appEvent(eng::AppEvent::EnterForeground);

  // The folder turns into a file under the game: the writer fails, and the frame after it
  // tells the game's thread, where the save notice reads it.
  std::filesystem::remove_all(folder());
  std::ofstream(folder()) << "a file";
  store().SaveInt("UNFLUSHED", 8);
  // True although the write cannot succeed: the hand-over worked. drain() lets the writer finish,
  // and the failure becomes visible to the game only after the next step, hence the two opposite
  // checks around it.
  ASSERT_TRUE(store().Sync());
  store().drain();
  EXPECT_FALSE(store().syncFailing());
  host().step();
  EXPECT_TRUE(store().syncFailing());
  // The folder is put back so that whatever runs after the test finds a directory under that path
  // again.
  std::filesystem::remove(folder());
  std::filesystem::create_directories(folder());
}

// A failed write must leave the data owed to the disk. No value changes after the third failure,
// so a store that considered itself flushed would write nothing on leaving, and the disk would
// lack the 400.
TEST_F(GameDataTest, AFolderThatFailsAndHealsBeforeLeavingLosesNothing) {
  start();
  store().SaveLong(Const::COIN, 100);
  ASSERT_TRUE(store().Sync());
  ASSERT_TRUE(store().wait());
  // The floors of a fight go on while the disk is full: every flush fails, the notice shows.
  std::filesystem::remove_all(folder());
  std::ofstream(folder()) << "a file";
  for (int64_t coin : {200, 300, 400}) {
    store().SaveLong(Const::COIN, coin);
    ASSERT_TRUE(store().Sync());
    store().drain();
    host().step();
  }
  EXPECT_TRUE(store().syncFailing());
  // The disk has room again before the player leaves; nothing is flushed in between.
  std::filesystem::remove(folder());
  std::filesystem::create_directories(folder());
  host().engine().appEvent(eng::AppEvent::EnterBackground);
  // No step is needed here: leaving waits for the write and takes in its result by itself, which
  // also ends the notice.
  EXPECT_FALSE(store().syncFailing());
  EXPECT_EQ(onDisk()->LoadLong(Const::COIN), 400);
}

TEST_F(GameDataTest, WornSlotsAndTwoHandedFlag) {
  start();
  ItemPtr sword = makeItem("剑");
  sword->pos = 0;
  sword->twohand = true;
  ItemPtr ring = makeItem("戒指");
  ring->pos = 3;
  // The ring for slot 3 is placed first in the list, so a look-up by place in the vector instead
  // of by pos would return the wrong item.
  data().equips = {ring, sword};
  EXPECT_EQ(data().equip_pos(0), sword);
  EXPECT_EQ(data().equip_pos(3), ring);
  EXPECT_EQ(data().equip_pos(1), nullptr);
  EXPECT_TRUE(GameData::twohand(sword));
  EXPECT_FALSE(GameData::twohand(ring));
  EXPECT_FALSE(GameData::twohand(nullptr));
}

// Rounds to two decimals. 0.125 and 0.375 are exact in binary and so are true halves: 12.5 goes to
// the even 12, and 37.5 to the even 38. Rounding halves up would give 0.13 for the first.
TEST_F(GameDataTest, RounderSendsHalvesToEven) {
  struct Case {
    float in, out;
  };
  const Case cases[] = {
      {1.005f, 1.0f}, {0.125f, 0.12f}, {0.375f, 0.38f}, {2.0f, 2.0f}, {-1.234f, -1.23f}};
  for (const Case& c : cases) EXPECT_EQ(GameData::rounder(c.in), c.out) << c.in;
}

// The text is built from the level and the worn items. rfind with start 0 matches at the very
// beginning only, so damage has to be the first line.
TEST_F(GameDataTest, HeroTextOfABareHeroAndOfAWornItem) {
  start();
  // A level-1 hero with nothing worn: base damage 10, hit 100, heal, experience, gold and
  // drop rates 1.
  const std::string bare = data().explain(1);
  EXPECT_EQ(bare.rfind("伤害 10\n命中 100\n", 0), 0u) << bare;
  EXPECT_NE(bare.find("经验值获取率 100％\n"), std::string::npos) << bare;

  ItemPtr blade = makeItem("剑");
  // Added to the base damage of 10 this gives 12345680, which seven digits would write as
  // 1.234568E+07.
  blade->damage = 12345670.0f;  // large enough for the exponent form, shown plain
  blade->capture = 0.5f;
  blade->resistdebuff = 0.25f;
  data().equips = {blade};
  const std::string worn = data().explain(1);
  EXPECT_EQ(worn.rfind("伤害 12345680\n", 0), 0u) << worn;
  EXPECT_NE(worn.find("捕获 50％\n"), std::string::npos) << worn;
  EXPECT_NE(worn.find("异常状态耐性 25\n"), std::string::npos) << worn;

  // The level raises the derived damage: (10 + 0) x (0.1 x 3 + 0.9) = 12.
  data().equips.clear();
  EXPECT_EQ(data().explain(3).rfind("伤害 12\n", 0), 0u);
}

// Armour and life are set above zero so that a multiplier applied to them would change the text;
// on a bare hero a zero would stay zero and hide it.
TEST_F(GameDataTest, HeroTextIgnoresTheModeMultiplier) {
  start();
  ItemPtr armor = makeItem("铠甲");
  armor->armor = 20.0f;
  armor->max_hp = 50.0f;
  data().equips = {armor};
  const std::string easy = data().explain(1);
  for (int mode : {1, 2, 3}) {
    manager().set_hard(mode);
    EXPECT_EQ(data().explain(1), easy) << "mode " << mode;
  }
}

// A flag with a value wins, in either spelling; a flag at the end with no value is passed over,
// and the environment decides. Unknown arguments do not disturb the search.
TEST(AppSettingsTest, SaveFolderFromFlagThenEnvironmentThenFallback) {
  struct Case {
    std::vector<const char*> args;
    const char* env;
    const char* expected;
  };
  const Case cases[] = {
      {{"bv", "--save-dir", "/a"}, "/env", "/a"}, {{"bv", "--save-dir=/b"}, nullptr, "/b"},
      {{"bv", "--save-dir"}, "/env", "/env"},     {{"bv"}, "", "/pref"},
      {{"bv", "--other"}, nullptr, "/pref"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // The environment belongs to the whole process, so every row sets or clears the variable
    // itself, and it is cleared again at the end for the tests that follow.
    if (c.env)
      setenv("BV_SAVE_DIR", c.env, 1);
    else
      unsetenv("BV_SAVE_DIR");
    EXPECT_EQ(
        AppSettings::chooseSaveFolder(static_cast<int>(c.args.size()), c.args.data(), "/pref"),
        std::filesystem::path(c.expected));
    // The per-user folder is only looked for (and so created) when it is the one used.
    bool askedForFallback = false;
    // The second overload takes a function for the fallback, so that asking for the folder, which
    // may create it, can be put off. The rows ending in "/pref" must call it and the others must
    // not.
    const std::filesystem::path lazy = AppSettings::chooseSaveFolder(
        static_cast<int>(c.args.size()), c.args.data(), std::function<std::filesystem::path()>([&] {
          askedForFallback = true;
          return std::filesystem::path("/pref");
        }));
    EXPECT_EQ(lazy, std::filesystem::path(c.expected));
    EXPECT_EQ(askedForFallback, std::string(c.expected) == "/pref");
  }
  unsetenv("BV_SAVE_DIR");
}

}  // namespace
}  // namespace bv
