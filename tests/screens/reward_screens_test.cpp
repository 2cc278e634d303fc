// The reward screens of the town: the daily gift along its schedule and the day-of-month rule,
// free gold that doubles to its ceiling, and the dead hero's equipment won back into the bag;
// the video rewards follow the 10-second rule and go only to a screen that is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "screens/run/adv_equip_panel.h"
#include "screens/run/day_gift_panel.h"
#include "screens/run/free_coin_panel.h"
#include "screens/run/item_des.h"
#include "screens/run/ui_manager.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

// Material name the gift button reports once its claim is used up; the checks compare the button's
// material with it.
constexpr const char* kGray = "Materical/Gray";
constexpr const char* kClick = "AudioManager/click";

// Builds an equipment record with just a name, rank, slot and image; the other fields keep their
// defaults. The image path is derived from the name, so a check can work out the expected sprite
// from the name alone.
EquipItem piece(const std::string& name, int32_t rank, int32_t pos) {
  EquipItem e;
  e.name = name;
  e.rank = rank;
  e.pos = pos;
  e.image = "UI/Item/" + name;
  return e;
}

// A town world on a seeded save (guide passed), started at a chosen time.
class Town {
 public:
  // Writes the save before the world starts, because the start is what reads it. The guide key
  // goes in first, so `fill` can add to the seed or replace it, and Sync puts everything on disk.
  // The clock is set before the start as well, since the permission for the daily gift is decided
  // there.
  explicit Town(const std::function<void(SaveStore&)>& fill = {},
                eng::DateTime now = {2026, 3, 6, 9, 0, 0}) {
    SaveStore s;
    s.open(w.folder());
    s.SaveString(Const::GUIDE, "PASS");
    if (fill) fill(s);
    EXPECT_TRUE(s.Sync());
    w.host().clock.set(now);
    w.start();
  }
  eng::HeadlessHost& h() { return w.host(); }
  GameData& data() { return *GameData::instance; }
  UIManager& ui() { return *UIManager::instance; }
  // Activating a screen is followed by one step of the host, so that the checks read the screen
  // after a frame has run.
  void open(eng::Object* screen) {
    screen->setActive(true);
    h().step();
  }
  size_t clicks() { return h().audio.clipsPlayed(kClick).size(); }
  // The shell's answer `seconds` after the request.
  void answerAfter(int64_t seconds) {
    // The clock must move before the callback. The reward depends on the time between the stamp
    // stored under ADVT at the request and the moment of the answer, so advancing afterwards would
    // make every answer look immediate.
    h().clock.advance(seconds);
    GameManager::instance->AdvCallBack();
    h().step();
  }
  // What was written to the file on disk.
  SaveStore disk() {
    // Opens a second store on the same folder instead of asking GameData. A value that was changed
    // in memory but not flushed does not appear here, so a check through this store also proves
    // the write.
    SaveStore s;
    s.open(w.folder());
    return s;
  }
  // Collects the item cards that are direct children of the UI object. A destroyed card can still
  // be in the child list, so those are skipped and the result holds just the cards that are open.
  std::vector<ItemDes*> cards() {
    std::vector<ItemDes*> out;
    eng::Object& u = ui().object();
    for (size_t i = 0; i < u.childCount(); ++i)
      if (auto* d = u.child(i)->get<ItemDes>(); d && !u.child(i)->destroyed()) out.push_back(d);
    return out;
  }

  // Public because tests also restart the game and switch its language through it.
  GameWorld w;
};

// Seeds a bag whose records are numbered from 1, with ITEMCOUNT matching them. Slots cycle through
// 0 to 4: item 1 gets slot 1 and item 5 gets slot 0. With `items` at 0 only the two counts are
// written, and `items` equal to `capacity` gives a full bag.
void fillBag(SaveStore& s, int items, int capacity) {
  for (int i = 1; i <= items; ++i) {
    EquipItem e = piece("布衣" + std::to_string(i), 1, i % 5);
    e.index = i;
    s.SaveEquip(Const::ITEM + std::to_string(i), e);
  }
  s.SaveInt(Const::ITEMCOUNT, items);
  s.SaveInt(Const::BAGCOUNT, capacity);
}

// ---- Daily gift

DayGiftPanel& gift() {
  // Looks the panel up anew at each call, so the result belongs to the current start of the game.
  // It needs a started Town.
  return *UIManager::instance->dayGiftPanel->get<DayGiftPanel>();
}

// Reads the labels in cell order, so index k is the gift k places into the block of kBlock gifts
// on show.
std::vector<std::string> giftLabels(Town& t) {
  std::vector<std::string> out;
  for (int k = 0; k < DayGiftPanel::kBlock; ++k)
    out.push_back(t.h().text("DayGiftPanel/frame/cells/cell" + std::to_string(k) + "/txtGet" +
                             std::to_string(k)));
  return out;
}

TEST(DayGift, ANewSaveShowsTheFirstBlockAndItsFirstClaimGivesFiveHundredGold) {
  Town t;
  // Counts the coin events; a claim must raise exactly one, even though it changes both the gold
  // and the gift count.
  int raised = 0;
  GameManager::instance->coinUpdate.add([&] { ++raised; });
  t.open(t.ui().dayGiftPanel);
  EXPECT_TRUE(gift().isCanGet);
  EXPECT_EQ(t.h().material("DayGiftPanel/frame/btnGet"), "");
  // The line names today's gift, the first: never "day 0".
  EXPECT_EQ(t.h().text("DayGiftPanel/frame/txtDay"), "第1天");
  EXPECT_EQ(giftLabels(t),
            (std::vector<std::string>{"500", "20000", "碧玉剑", "50000", "800000", "大师铠"}));
  // The pictures are compared with the panel's own items, which ties cells 2 and 5 to the two
  // equipment gifts without repeating an image path.
  EXPECT_EQ(t.h().sprite("DayGiftPanel/frame/cells/cell2/btnEquip1"), gift().item3->image);
  EXPECT_EQ(t.h().sprite("DayGiftPanel/frame/cells/cell5/btnEquip2"), gift().item6->image);

  // Counted after the screen has opened, so that only a sound made by the claim itself could
  // change the number.
  const size_t clicks = t.clicks();
  ASSERT_TRUE(t.h().tap("DayGiftPanel/frame/btnGet"));
  EXPECT_EQ(t.clicks(), clicks);  // the claim makes no sound
  EXPECT_EQ(GameData::coin(), 500);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(t.h().text("DayGiftPanel/frame/txtDay"), "第1天 · 已领取");
  EXPECT_EQ(t.h().material("DayGiftPanel/frame/btnGet"), kGray);
  // Claimed and flushed: the count and the claim's date are on disk.
  SaveStore disk = t.disk();
  // DAYT counts the claims made so far, so it goes from 0 to 1. The stamp can be compared with the
  // present time because the test has not advanced the clock since the claim.
  EXPECT_EQ(disk.LoadInt(Const::DAYT), 1);
  EXPECT_EQ(disk.LoadString(Const::DAY), t.h().clock.now().toText());
  EXPECT_EQ(disk.LoadLong(Const::COIN), 500);
  // The labels stay until the next start.
  EXPECT_EQ(giftLabels(t)[0], "500");

  // A second tap on the same showing gives nothing more.
  ASSERT_TRUE(t.h().tap("DayGiftPanel/frame/btnGet"));
  EXPECT_EQ(GameData::coin(), 500);
  EXPECT_EQ(GameData::LoadInt(Const::DAYT), 1);
}

TEST(DayGift, ClosingAndReopeningOnTheSameStartKeepsTheClaimUsed) {
  Town t;
  t.open(t.ui().dayGiftPanel);
  ASSERT_TRUE(t.h().tap("DayGiftPanel/frame/btnGet"));
  ASSERT_TRUE(t.h().tap("DayGiftPanel/frame/btnClose"));
  EXPECT_FALSE(t.h().visible("DayGiftPanel"));
  // A day later without a restart: the permission is decided once per start of the game.
  t.h().clock.advance(24 * 3600);
  // The clock now shows 7 March, a day on which a claim would be allowed, yet the gold must stay
  // at 500 because reopening the screen does not decide the permission again.
  t.open(t.ui().dayGiftPanel);
  ASSERT_TRUE(t.h().tap("DayGiftPanel/frame/btnGet"));
  EXPECT_EQ(GameData::coin(), 500);
  // The next start on that later day allows the second claim.
  t.w.restart();
  t.open(t.ui().dayGiftPanel);
  EXPECT_EQ(t.h().text("DayGiftPanel/frame/txtDay"), "第2天");
  ASSERT_TRUE(t.h().tap("DayGiftPanel/frame/btnGet"));
  // The second gift adds to the first: 500 + 20000 = 20500.
  EXPECT_EQ(GameData::coin(), 20500);
}

// One row of the gift schedule. `dayt` is the number of gifts already claimed, so the gift on
// offer is number dayt + 1. The two labels are those of cells 0 and 2 in the block of six that
// holds this gift; for dayt 13 that block covers 12 to 17.
struct ScheduleCase {
  int32_t dayt;
  int64_t gold;      // 0: the claim is an item
  const char* item;  // the item the bag receives
  const char *firstLabel, *thirdLabel;
  bool cards;  // the equipment pictures open their cards
};

// What was claimed is marked on the block shown, and a claim says what it gave, with a sound.
TEST(DayGift, ClaimedGiftsAreMarkedAndAClaimAnnouncesItsReward) {
  // The marked counts are the claimed cells within the block on show, before and after the tap. A
  // null `note` stands for a row where the tap must do nothing, and its `sound` is null too.
  struct Case {
    int32_t dayt;
    bool claimable;
    int markedBefore, markedAfter;
    const char* note;
    const char* sound;
    const char* line;  // the day line before the claim
  };
  // For a claimable row the marks before the tap are dayt modulo 6: with 7 claimed the second
  // block is shown, and 7 % 6 = 1 cell is marked. Claiming the sixth gift marks all six cells, as
  // the block does not change until the next start. A start with 6 already claimed shows the next
  // block with no marks.
  const Case cases[] = {
      {0, true, 0, 1, "获得500金币！", "AudioManager/getCoin", "第1天"},
      {2, true, 2, 3, "获得装备：碧玉剑", "AudioManager/getItem", "第3天"},
      {5, true, 5, 6, "获得装备：大师铠", "AudioManager/getItem", "第6天"},
      {7, true, 1, 2, "获得1500000金币！", "AudioManager/getCoin", "第8天"},
      // Already claimed today: the last gift claimed is named, and nothing more happens.
      {6, false, 0, 0, nullptr, nullptr, "第6天 · 已领取"},
      {4, false, 4, 4, nullptr, nullptr, "第4天 · 已领取"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dayt);
    Town t([&](SaveStore& s) {
      s.SaveInt(Const::DAYT, c.dayt);
      // A claim at 08:00 on the day the town starts at 09:00, which closes the gift for this
      // start.
      if (!c.claimable) s.SaveString(Const::DAY, eng::DateTime{2026, 3, 6, 8, 0, 0}.toText());
    });
    t.open(t.ui().dayGiftPanel);
    // Adds up the cells whose claimed mark is visible. It reads the screen at each call, so the
    // same lambda serves before and after the tap.
    auto marked = [&] {
      int n = 0;
      for (int k = 0; k < DayGiftPanel::kBlock; ++k)
        n += t.h().visible("DayGiftPanel/frame/cells/cell" + std::to_string(k) + "/imgClaimed");
      return n;
    };
    EXPECT_EQ(t.h().text("DayGiftPanel/frame/txtDay"), c.line);
    EXPECT_EQ(marked(), c.markedBefore);
    // Both sound counts are taken after opening and before the tap. The total proves silence when
    // the gift is refused, and the count for one clip proves that the right sound played once.
    const size_t sounds = t.h().effectsPlayed().size();
    const size_t ofKind = c.sound ? t.h().audio.clipsPlayed(c.sound).size() : 0;
    ASSERT_TRUE(t.h().tap("DayGiftPanel/frame/btnGet"));
    EXPECT_EQ(marked(), c.markedAfter);
    if (!c.note) {
      EXPECT_FALSE(t.h().visible(UIManager::kRewardNote));
      EXPECT_EQ(t.h().effectsPlayed().size(), sounds);
      continue;
    }
    ASSERT_TRUE(t.h().visible(UIManager::kRewardNote));
    // Searches for the reward text within the note, so that other words around it do not fail the
    // check; the whole note is printed on failure.
    EXPECT_NE(t.h().text(UIManager::kRewardNote).find(c.note), std::string::npos)
        << t.h().text(UIManager::kRewardNote);
    EXPECT_EQ(t.h().audio.clipsPlayed(c.sound).size(), ofKind + 1) << c.sound;
  }
}

TEST(DayGift, EachDayOfTheScheduleGivesItsReward) {
  // The first six gifts are fixed amounts and two pieces of equipment. From dayt 6 on, the rows
  // follow 1000000 plus 500000 for each further claim, up to 5000000: dayt 11 gives 1000000 + 5 *
  // 500000 = 3500000, and dayt 18 and 25 stay at the top. Rows 5, 6, 11, 12, 17 and 18 stand at
  // the edges of the blocks.
  const ScheduleCase cases[] = {
      {0, 500, nullptr, "500", "碧玉剑", true},
      {1, 20000, nullptr, "500", "碧玉剑", true},
      {2, 0, "碧玉剑", "500", "碧玉剑", true},
      {3, 50000, nullptr, "500", "碧玉剑", true},
      {4, 800000, nullptr, "500", "碧玉剑", true},
      {5, 0, "大师铠", "500", "碧玉剑", true},
      {6, 1000000, nullptr, "1000000", "2000000", false},
      {11, 3500000, nullptr, "1000000", "2000000", false},
      {12, 4000000, nullptr, "4000000", "5000000", false},
      {13, 4500000, nullptr, "4000000", "5000000", false},
      {17, 5000000, nullptr, "4000000", "5000000", false},
      {18, 5000000, nullptr, "5000000", "5000000", false},
      {25, 5000000, nullptr, "5000000", "5000000", false},
  };
  for (const ScheduleCase& c : cases) {
    SCOPED_TRACE(c.dayt);
    Town t([&](SaveStore& s) {
      s.SaveInt(Const::DAYT, c.dayt);
      // A small starting sum shows that the gift is added and does not replace the gold: the first
      // row must end at 507.
      s.SaveLong(Const::COIN, 7);
    });
    t.open(t.ui().dayGiftPanel);
    EXPECT_EQ(t.h().text("DayGiftPanel/frame/txtDay"), "第" + std::to_string(c.dayt + 1) + "天");
    const std::vector<std::string> labels = giftLabels(t);
    EXPECT_EQ(labels[0], c.firstLabel);
    EXPECT_EQ(labels[2], c.thirdLabel);
    // Read before any tap, so a count above zero means that the picture has something attached to
    // its click. Blocks made of gold alone must have none.
    EXPECT_EQ(gift().btnEquip1->clickCount() > 0, c.cards);
    EXPECT_EQ(gift().btnEquip2->clickCount() > 0, c.cards);

    ASSERT_TRUE(t.h().tap("DayGiftPanel/frame/btnGet"));
    EXPECT_EQ(GameData::coin(), 7 + c.gold);
    EXPECT_EQ(GameData::LoadInt(Const::DAYT), c.dayt + 1);
    EXPECT_EQ(t.h().text("DayGiftPanel/frame/txtDay"),
              "第" + std::to_string(c.dayt + 1) + "天 · 已领取");
    // An item gift leaves the gold at 7, as `gold` is 0 in that row. The bag was empty, so the
    // item takes index 1, and its record must be on disk under that number together with the new
    // count.
    if (c.item) {
      ASSERT_EQ(t.data().items.size(), 1u);
      EXPECT_EQ(t.data().items[0]->name, c.item);
      EXPECT_EQ(t.data().items[0]->index, 1);
      EXPECT_EQ(GameData::getItem(), 1);
      EXPECT_EQ(t.disk().LoadEquip(Const::ITEM + "1")->name, c.item);
      EXPECT_EQ(t.disk().LoadInt(Const::ITEMCOUNT), 1);
    } else {
      EXPECT_TRUE(t.data().items.empty());
    }
  }
}

TEST(DayGift, AFullBagStillReceivesTheSwordAsARecordOfItsOwn) {
  Town t([](SaveStore& s) {
    fillBag(s, 40, 40);
    s.SaveInt(Const::DAYT, 2);
  });
  // The catalog row and its index are taken before the claim. The saved number is needed because
  // `row` is a shared pointer: if the claim renumbered the row itself, reading it later would show
  // the changed value.
  const ItemPtr row = GameManager::instance->allEquip.at(DayGiftPanel::kItem3Position);
  const int32_t rowIndex = row->index;
  t.open(t.ui().dayGiftPanel);
  ASSERT_TRUE(t.h().tap("DayGiftPanel/frame/btnGet"));
  ASSERT_EQ(t.data().items.size(), 41u);
  const ItemPtr got = t.data().items.back();
  EXPECT_EQ(got->name, "碧玉剑");
  EXPECT_EQ(got->index, 41);
  EXPECT_EQ(GameData::bagCount(), 40);  // the capacity is not tested nor raised
  EXPECT_EQ(GameData::LoadInt(Const::ITEMCOUNT), 41);
  // The catalog's row is not what went into the bag, and keeps its own number.
  EXPECT_NE(got, row);
  EXPECT_EQ(row->index, rowIndex);
  // The claim must also enter the sword in the item book, not just in the bag.
  bool inBook = false;
  for (const DictData& d : t.data().dict_items) inBook = inBook || d.name == "碧玉剑";
  EXPECT_TRUE(inBook);
}

TEST(DayGift, TheEquipmentPicturesOpenTheirCardsWithoutSound) {
  Town t;
  t.open(t.ui().dayGiftPanel);
  const size_t clicks = t.clicks();
  ASSERT_TRUE(t.h().tap("DayGiftPanel/frame/cells/cell5/btnEquip2"));
  t.h().step();
  ASSERT_EQ(t.cards().size(), 1u);
  ItemDes* card = t.cards()[0];
  EXPECT_EQ(card->item->name, "大师铠");
  // A card opened from a gift picture is for looking at only: the item is not owned, so it can be
  // neither sold nor worn from here.
  EXPECT_FALSE(card->btnSold->object().visible());
  EXPECT_FALSE(card->btnEquip->object().visible());
  EXPECT_EQ(t.clicks(), clicks);
}

// One setting of the clock against the last claim. An empty `lastClaim` leaves the key out of the
// save altogether, which is different from a stamp that cannot be read.
struct ClockCase {
  const char* name;
  std::optional<std::string> lastClaim;
  eng::DateTime now;
  bool allowed;
};

TEST(DayGift, AClaimIsAllowedWhenTheDayOfTheMonthDiffers) {
  // Only the day number of the month is compared. 5 March against 5 April is refused although a
  // month has passed, while 4 March against 5 March is allowed although the clock went backwards.
  // A missing or unreadable stamp allows the claim.
  const ClockCase cases[] = {
      {"never claimed", std::nullopt, {2026, 3, 5, 8, 0, 0}, true},
      {"same day later", "2026-03-05 10:00:00", {2026, 3, 5, 23, 59, 59}, false},
      {"next day just after midnight", "2026-03-05 23:59:59", {2026, 3, 6, 0, 0, 1}, true},
      {"same day of the next month", "2026-03-05 10:00:00", {2026, 4, 5, 9, 0, 0}, false},
      {"same day of the next year", "2026-03-05 10:00:00", {2027, 3, 5, 9, 0, 0}, false},
      {"clock set back to an earlier day", "2026-03-05 10:00:00", {2026, 3, 4, 10, 0, 0}, true},
      {"clock set back within the day", "2026-03-05 10:00:00", {2026, 3, 5, 7, 0, 0}, false},
      {"stamp that no longer reads as a date", "三月五日", {2026, 3, 5, 7, 0, 0}, true},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The rule is checked first on its own and then through a whole start of the game, so a
    // failure shows whether the rule or its use by the screen is wrong.
    EXPECT_EQ(DayGiftPanel::claimAllowed(c.lastClaim, c.now), c.allowed);
    Town t(
        [&](SaveStore& s) {
          if (c.lastClaim) s.SaveString(Const::DAY, *c.lastClaim);
          // Three gifts claimed puts the 50000 gold gift on offer, so a granted claim is plain to
          // see in both the gold and the count.
          s.SaveInt(Const::DAYT, 3);
        },
        c.now);
    t.open(t.ui().dayGiftPanel);
    EXPECT_EQ(t.h().material("DayGiftPanel/frame/btnGet"), c.allowed ? "" : kGray);
    ASSERT_TRUE(t.h().tap("DayGiftPanel/frame/btnGet"));
    EXPECT_EQ(GameData::coin(), c.allowed ? 50000 : 0);
    EXPECT_EQ(GameData::LoadInt(Const::DAYT), c.allowed ? 4 : 3);
    // A refused claim must leave the old stamp as it was. Rewriting it would move the date that
    // the next start compares with.
    EXPECT_EQ(GameData::LoadString(Const::DAY), c.allowed ? c.now.toText() : c.lastClaim);
  }
}

// ---- Free gold

TEST(FreeCoin, TheVideoPaysTheOfferAndDoublesItUpToTheCeiling) {
  // `stored` is the offer in the save, `offered` what the screen shows and pays, and `next` the
  // offer kept for the following video. Amounts below 500 are raised to 500. An offer below 250000
  // doubles and any other stays, so 249999 becomes 499998, above the usual 256000, while 250000
  // does not move.
  struct Case {
    const char* name;
    std::optional<int32_t> stored;
    int32_t offered, next;
  } cases[] = {
      {"new save", std::nullopt, 500, 1000},
      {"below the floor", 120, 500, 1000},
      {"just below the floor", 499, 500, 1000},
      {"halfway", 128000, 128000, 256000},
      {"last amount that doubles", 249999, 249999, 499998},
      {"first amount that stays", 250000, 250000, 250000},
      {"ceiling", 256000, 256000, 256000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Town t([&](SaveStore& s) {
      if (c.stored) s.SaveInt(Const::ADVCOIN, *c.stored);
      // The purse and the lifetime total start from different sums, so a payment that reached just
      // one of them would be noticed. With 500 offered they must end at 600 and 1500.
      s.SaveLong(Const::COIN, 100);
      s.SaveLong(Const::ALLGETCOIN, 1000);
    });
    int raised = 0;
    GameManager::instance->coinUpdate.add([&] { ++raised; });
    t.open(t.ui().freeCoinPanel);
    EXPECT_EQ(t.h().text("FreeCoinPanel/frame/txtCoin"), std::to_string(c.offered));
    ASSERT_TRUE(t.h().tap("FreeCoinPanel/frame/btnGetCoin"));
    t.answerAfter(10);
    EXPECT_EQ(GameData::coin(), 100 + c.offered);
    EXPECT_EQ(GameData::getCoin(), 1000 + c.offered);
    EXPECT_EQ(GameData::advCoin(), c.next);
    EXPECT_EQ(raised, 1);
    // The label already carries the next offer, although the payment has also closed the screen.
    EXPECT_EQ(t.h().text("FreeCoinPanel/frame/txtCoin"), std::to_string(c.next));
    EXPECT_FALSE(t.h().visible("FreeCoinPanel"));
    SaveStore disk = t.disk();
    EXPECT_EQ(disk.LoadLong(Const::COIN), 100 + c.offered);
    EXPECT_EQ(disk.LoadInt(Const::ADVCOIN), c.next);
  }
}

// Ten seconds is the shortest wait that pays, and four falls short of it. The refusal must give a
// message of its own and not pass in silence.
TEST(FreeCoin, TheVideoSaysHowMuchGoldCameOrThatNoneDid) {
  struct Case {
    int64_t seconds;
    const char* note;
  } cases[] = {{10, "获得500金币！"}, {4, "视频未看完，没有获得奖励。"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    Town t;
    t.open(t.ui().freeCoinPanel);
    ASSERT_TRUE(t.h().tap("FreeCoinPanel/frame/btnGetCoin"));
    t.answerAfter(c.seconds);
    ASSERT_TRUE(t.h().visible("txtReward"));
    EXPECT_EQ(t.h().text("txtReward"), c.note);
  }
}

TEST(FreeCoin, TheNoteReadsInJapaneseToo) {
  Town t;
  // The language is changed before the screen opens and the answer arrives, so the note is made
  // from the Japanese text.
  t.w.engine().localization().setLanguage("ja");
  t.open(t.ui().freeCoinPanel);
  ASSERT_TRUE(t.h().tap("FreeCoinPanel/frame/btnGetCoin"));
  t.answerAfter(10);
  EXPECT_EQ(t.h().text("txtReward"), "500ゴールドを獲得しました！");
}

// Starting at 500, nine doublings reach 256000 at the tenth video, and the last two pay the same
// again. The ten payments come to 511500 and all twelve to 1023500. The screen is opened anew in
// each round because a paid video closes it.
TEST(FreeCoin, VideoAfterVideoThePaymentsDoubleThenStayAt256000) {
  Town t;
  const int32_t expected[] = {500,   1000,  2000,   4000,   8000,   16000,
                              32000, 64000, 128000, 256000, 256000, 256000};
  int64_t total = 0;
  for (int32_t pay : expected) {
    SCOPED_TRACE(pay);
    t.open(t.ui().freeCoinPanel);
    ASSERT_EQ(t.h().text("FreeCoinPanel/frame/txtCoin"), std::to_string(pay));
    ASSERT_TRUE(t.h().tap("FreeCoinPanel/frame/btnGetCoin"));
    t.answerAfter(12);
    total += pay;
    EXPECT_EQ(GameData::coin(), total);
  }
}

TEST(FreeCoin, TheRequestPlaysClickStampsTheTimeAndAsksTheShell) {
  Town t;
  t.open(t.ui().freeCoinPanel);
  const size_t clicks = t.clicks();
  ASSERT_TRUE(t.h().tap("FreeCoinPanel/frame/btnGetCoin"));
  EXPECT_EQ(t.clicks(), clicks + 1);
  // This stamp is what the answer is later measured against, so it has to be written at the
  // request.
  EXPECT_EQ(GameData::LoadString(Const::ADVT), t.h().clock.now().toText());
  EXPECT_EQ(t.h().video.requests, 1);
  EXPECT_TRUE(t.h().visible("FreeCoinPanel"));  // the screen waits for the answer
  t.h().back();
  EXPECT_FALSE(t.h().visible("FreeCoinPanel"));
}

// ---- Equipment recovery

void stash(SaveStore& s, const std::vector<EquipItem>& items) {
  s.SaveInt(Const::ADVEQUIP, 1);
  for (EquipItem e : items) {
    e.isEquip = true;
    s.SaveEquip(Const::ADVEQUIP + std::to_string(e.pos), e);
  }
}

std::string slotPath(int k) {
  return "AdvEquipPanel/frame/slots/btnEquip" + std::to_string(k);
}

TEST(AdvEquip, EachStashedSlotShowsItsItemWithItsRankFrame) {
  Town t([](SaveStore& s) {
    stash(s, {piece("祖传之剑", 3, 0), piece("祖传之盾", 5, 2), piece("祖传之靴", 1, 4)});
  });
  t.open(t.ui().advEquipPanel);
  // The frame sprite carries the rank in its name: rank 3 gives "Xing3ZhuangBei". The three ranks
  // differ, so a frame taken from the wrong slot would show.
  const struct {
    int slot;
    const char* name;
    int rank;
  } shown[] = {{0, "祖传之剑", 3}, {2, "祖传之盾", 5}, {4, "祖传之靴", 1}};
  for (const auto& c : shown) {
    SCOPED_TRACE(c.slot);
    EXPECT_TRUE(t.h().visible(slotPath(c.slot)));
    EXPECT_EQ(t.h().sprite(slotPath(c.slot)), std::string("UI/Item/") + c.name);
    EXPECT_EQ(t.h().sprite(slotPath(c.slot) + "/imgFrame"),
              "UI/UI/NewlyIncreasedAt0826/Xing" + std::to_string(c.rank) + "ZhuangBei");
  }
  EXPECT_FALSE(t.h().visible(slotPath(1)));
  EXPECT_FALSE(t.h().visible(slotPath(3)));

  const size_t clicks = t.clicks();
  ASSERT_TRUE(t.h().tap(slotPath(2)));
  t.h().step();
  // Unlike the pictures of the daily gift, a stash slot does play the click.
  EXPECT_EQ(t.clicks(), clicks + 1);
  ASSERT_EQ(t.cards().size(), 1u);
  EXPECT_EQ(t.cards()[0]->item->name, "祖传之盾");
  EXPECT_FALSE(t.cards()[0]->btnSold->object().visible());
  EXPECT_FALSE(t.cards()[0]->btnEquip->object().visible());
}

TEST(AdvEquip, TheScreenReadsTheStashAgainEachTimeItIsShown) {
  Town t([](SaveStore& s) { stash(s, {piece("祖传之剑", 3, 0)}); });
  t.open(t.ui().advEquipPanel);
  EXPECT_TRUE(t.h().visible(slotPath(0)));
  EXPECT_FALSE(t.h().visible(slotPath(3)));
  ASSERT_TRUE(t.h().tap("AdvEquipPanel/frame/btnClose"));
  // Changes the live store while the screen is closed: slot 3 gains a piece and slot 0 loses its
  // own. A screen that kept what it read at the first showing would still display slot 0.
  GameData::file->SaveEquip(Const::ADVEQUIP + "3", piece("祖传之甲", 2, 3));
  GameData::file->DeleteKey(Const::ADVEQUIP + "0");
  t.open(t.ui().advEquipPanel);
  EXPECT_FALSE(t.h().visible(slotPath(0)));
  EXPECT_TRUE(t.h().visible(slotPath(3)));
  EXPECT_EQ(t.h().sprite(slotPath(3)), "UI/Item/祖传之甲");
}

// The hero already wears something in each stashed slot: the stash goes into the bag.
void wearAll(SaveStore& s) {
  for (int pos : {0, 2, 4}) {
    EquipItem e = piece("新装" + std::to_string(pos), 1, pos);
    e.isEquip = true;
    s.SaveEquip(Const::EQUIP + std::to_string(pos), e);
  }
}

// The capacity grows only by what does not fit. With 38 of 40 places used, two pieces fit and the
// third adds one place, giving 41; with 10 used, all three fit and it stays at 40.
TEST(AdvEquip, TheVideoPutsTheStashIntoTheBagMakingRoomForEachItemWhenTheSlotsAreTaken) {
  struct Case {
    const char* name;
    int bagItems, capacity, capacityAfter;
  } cases[] = {
      {"full bag grows by one per item", 40, 40, 43},
      {"bag with room keeps its capacity", 10, 40, 40},
      {"two short of full grows by the one that does not fit", 38, 40, 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Town t([&](SaveStore& s) {
      fillBag(s, c.bagItems, c.capacity);
      wearAll(s);
      stash(s, {piece("祖传之剑", 3, 0), piece("祖传之盾", 5, 2), piece("祖传之靴", 1, 4)});
    });
    ASSERT_TRUE(t.h().visible("MenuPanel/btnGetEquip"));
    ASSERT_TRUE(t.h().tap("MenuPanel/btnGetEquip"));
    ASSERT_TRUE(t.h().tap("AdvEquipPanel/frame/btnAdv"));
    t.answerAfter(10);

    EXPECT_EQ(GameData::bagCount(), c.capacityAfter);
    ASSERT_EQ(t.data().items.size(), static_cast<size_t>(c.bagItems + 3));
    const char* names[] = {"祖传之剑", "祖传之盾", "祖传之靴"};
    for (int i = 0; i < 3; ++i) {
      // Recovered pieces are added behind the old ones in slot order and their numbers run on:
      // with 10 items in the bag they get 11, 12 and 13. The flag for being worn, which the stash
      // had set, must be cleared.
      const ItemPtr& it = t.data().items[c.bagItems + i];
      EXPECT_EQ(it->name, names[i]);
      EXPECT_FALSE(it->isEquip);
      EXPECT_EQ(it->index, c.bagItems + i + 1);
    }
    ASSERT_EQ(t.data().equips.size(), 3u);  // the hero keeps what he wears
    // The first 6 bytes are the two characters of the prefix, each of which takes 3 bytes in
    // UTF-8; the slot number after them is left out.
    for (const ItemPtr& e : t.data().equips) EXPECT_EQ(e->name.substr(0, 6), "新装");
    EXPECT_EQ(t.h().text("txtReward"), "找回了3件装备：身上已有装备，全部放入背包。");
    EXPECT_FALSE(t.h().visible("AdvEquipPanel"));
    EXPECT_FALSE(t.h().visible("MenuPanel/btnGetEquip"));
    SaveStore disk = t.disk();
    // Both the flag and the records of all five slots must be gone from disk; anything left could
    // be won back a second time after a restart.
    EXPECT_EQ(disk.LoadInt(Const::ADVEQUIP), 0);
    for (int k = 0; k < 5; ++k) EXPECT_FALSE(disk.KeyExists(Const::ADVEQUIP + std::to_string(k)));
    EXPECT_EQ(disk.LoadInt(Const::ITEMCOUNT), c.bagItems + 3);
    EXPECT_EQ(disk.LoadEquip(Const::ITEM + std::to_string(c.bagItems + 2))->name, "祖传之盾");
    EXPECT_FALSE(disk.LoadEquip(Const::ITEM + std::to_string(c.bagItems + 2))->isEquip);

    // The next start finds them in the bag and no recovery waiting.
    t.w.restart();
    EXPECT_EQ(t.data().items.size(), static_cast<size_t>(c.bagItems + 3));
    EXPECT_FALSE(t.h().visible("MenuPanel/btnGetEquip"));
  }
}

TEST(AdvEquip, ADamagedStashRecordHidesItsSlotAndTheOthersAreStillWonBack) {
  Town t([](SaveStore& s) {
    wearAll(s);
    stash(s, {piece("祖传之剑", 3, 0), piece("祖传之靴", 1, 4)});
    // Plain text under the key of slot 2, which does not read as an equipment record. The flag
    // still says that a stash waits, and the recovery must finish and clear it despite this
    // record.
    s.SaveString(Const::ADVEQUIP + "2", "坏掉的记录");
  });
  t.open(t.ui().advEquipPanel);
  EXPECT_TRUE(t.h().visible(slotPath(0)));
  EXPECT_FALSE(t.h().visible(slotPath(2)));
  EXPECT_TRUE(t.h().visible(slotPath(4)));
  ASSERT_TRUE(t.h().tap("AdvEquipPanel/frame/btnAdv"));
  t.answerAfter(10);
  ASSERT_EQ(t.data().items.size(), 2u);
  EXPECT_EQ(t.data().items[0]->name, "祖传之剑");
  EXPECT_EQ(t.data().items[1]->name, "祖传之靴");
  EXPECT_EQ(GameData::LoadInt(Const::ADVEQUIP), 0);
  EXPECT_FALSE(t.h().visible("AdvEquipPanel"));
}

// `wornAfter` is compared with the equips list as it stands after the video: the piece already
// worn comes first and the recovered ones follow. In the second case the armour of slot 2
// therefore precedes the sword of slot 0.
TEST(AdvEquip, PiecesWhoseSlotIsFreeGoBackOnAndTheNoteSaysWhereEachWent) {
  struct Case {
    const char* name;
    std::vector<EquipItem> worn;  // before the video
    std::vector<EquipItem> stashed;
    std::vector<std::string> wornAfter;  // by slot order
    std::vector<std::string> bagAfter;
    const char* note;
    const char* noteJa;
  };
  // Its own slot 0 is free in the last case, but a two-handed weapon cannot share the hero with
  // the shield in slot 1, so it goes to the bag.
  EquipItem twoHanded = piece("祖传巨斧", 4, 0);
  twoHanded.twohand = true;
  const Case cases[] = {
      {"nothing worn: all back on",
       {},
       {piece("祖传之剑", 3, 0), piece("祖传之甲", 5, 2), piece("祖传之靴", 1, 4)},
       {"祖传之剑", "祖传之甲", "祖传之靴"},
       {},
       "找回了3件装备，已重新穿上！",
       "装備を3個取り戻し、装着し直しました！"},
      {"one slot taken: that one to the bag",
       {piece("新甲", 1, 2)},
       {piece("祖传之剑", 3, 0), piece("祖传之甲", 5, 2)},
       {"新甲", "祖传之剑"},
       {"祖传之甲"},
       "找回了2件装备：1件重新穿上，1件放入背包（该部位已有装备）。",
       "装備を2個取り戻しました：1個を装着、1個はバッグへ（その部位は装着中）。"},
      {"a two-handed weapon beside a worn shield goes to the bag",
       {piece("新盾", 1, 1)},
       {twoHanded, piece("祖传之靴", 1, 4)},
       {"新盾", "祖传之靴"},
       {"祖传巨斧"},
       "找回了2件装备：1件重新穿上，1件放入背包（该部位已有装备）。",
       "装備を2個取り戻しました：1個を装着、1個はバッグへ（その部位は装着中）。"},
  };
  // Each case runs in both languages with the same items, so the only expectation that changes is
  // the note.
  for (const bool ja : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (ja ? " (ja)" : ""));
      Town t([&](SaveStore& s) {
        // No items, but a known capacity of 40, which the last check needs to show that putting
        // pieces back on does not enlarge the bag.
        fillBag(s, 0, 40);
        for (EquipItem e : c.worn) {
          e.isEquip = true;
          s.SaveEquip(Const::EQUIP + std::to_string(e.pos), e);
        }
        stash(s, c.stashed);
      });
      if (ja) t.h().engine().localization().setLanguage("ja");
      ASSERT_TRUE(t.h().tap("MenuPanel/btnGetEquip"));
      ASSERT_TRUE(t.h().tap("AdvEquipPanel/frame/btnAdv"));
      t.answerAfter(10);
      std::vector<std::string> worn, bag;
      for (const ItemPtr& e : t.data().equips) {
        worn.push_back(e->name);
        EXPECT_TRUE(e->isEquip);
      }
      for (const ItemPtr& e : t.data().items) {
        bag.push_back(e->name);
        EXPECT_FALSE(e->isEquip);
      }
      EXPECT_EQ(worn, c.wornAfter);
      EXPECT_EQ(bag, c.bagAfter);
      EXPECT_EQ(t.h().text("txtReward"), ja ? c.noteJa : c.note);
      // What the hero wears is on disk under its slot, and survives a restart.
      t.w.restart();
      std::vector<std::string> wornAgain;
      // The pointer is null for a free slot, so only worn pieces are collected. They come by slot
      // here and not in the order of recovery, so both lists are sorted before they are compared.
      for (int p = 0; p < 5; ++p)
        if (ItemPtr e = t.data().equip_pos(p)) wornAgain.push_back(e->name);
      std::vector<std::string> sorted = c.wornAfter;
      std::sort(sorted.begin(), sorted.end());
      std::sort(wornAgain.begin(), wornAgain.end());
      EXPECT_EQ(wornAgain, sorted);
      EXPECT_EQ(t.data().items.size(), c.bagAfter.size());
      EXPECT_FALSE(t.h().visible("MenuPanel/btnGetEquip"));
      EXPECT_EQ(GameData::LoadInt(Const::ADVEQUIP), 0);
      EXPECT_EQ(GameData::bagCount(), 40);
    }
  }
}

// ---- The video rule on both video screens

struct AnswerCase {
  const char* name;
  int64_t seconds;
  bool hiddenFirst;  // closed after the request, before the answer
  bool granted;
};

// Holds no state of its own; it only hands the same cases to both screens' tests, so the two
// cannot drift apart in the rule they follow.
class VideoAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(VideoAnswer, FreeGoldNeedsTenWholeSecondsAndItsScreenShown) {
  const AnswerCase& c = GetParam();
  Town t([](SaveStore& s) { s.SaveInt(Const::ADVCOIN, 4000); });
  t.open(t.ui().freeCoinPanel);
  ASSERT_TRUE(t.h().tap("FreeCoinPanel/frame/btnGetCoin"));
  if (c.hiddenFirst) {
    ASSERT_TRUE(t.h().tap("FreeCoinPanel/frame/btnClose"));
  }
  t.answerAfter(c.seconds);
  EXPECT_EQ(GameData::coin(), c.granted ? 4000 : 0);
  EXPECT_EQ(GameData::advCoin(), c.granted ? 8000 : 4000);
  // After a refused answer the screen stays open so that the player can try again. A payment
  // closes it, and a screen closed beforehand stays closed, so only the nine-second case expects
  // it visible.
  EXPECT_EQ(t.h().visible("FreeCoinPanel"), !c.granted && !c.hiddenFirst);
}

TEST_P(VideoAnswer, RecoveryNeedsTenWholeSecondsAndItsScreenShown) {
  const AnswerCase& c = GetParam();
  Town t([](SaveStore& s) {
    // Two items are in the bag beforehand, and their number must stay 2 whether or not the video
    // counts, because the recovered sword is worn and not bagged.
    fillBag(s, 2, 40);
    stash(s, {piece("祖传之剑", 3, 0)});
  });
  t.open(t.ui().advEquipPanel);
  ASSERT_TRUE(t.h().tap("AdvEquipPanel/frame/btnAdv"));
  if (c.hiddenFirst) {
    ASSERT_TRUE(t.h().tap("AdvEquipPanel/frame/btnClose"));
  }
  t.answerAfter(c.seconds);
  // With the weapon slot free the sword goes back on the hero.
  EXPECT_EQ(t.data().items.size(), 2u);
  EXPECT_EQ(t.data().equip_pos(0) != nullptr, c.granted);
  EXPECT_EQ(GameData::LoadInt(Const::ADVEQUIP), c.granted ? 0 : 1);
  // The slot's record goes only when the piece is handed over, so a refused video leaves the
  // stash, its flag and the menu button for another try.
  EXPECT_EQ(GameData::file->KeyExists(Const::ADVEQUIP + "0"), !c.granted);
  EXPECT_EQ(t.h().visible("MenuPanel/btnGetEquip"), !c.granted);
}

// Nine and ten seconds stand on both sides of the limit, and seventy shows that a longer wait does
// no harm. The hidden case waits 30 seconds, long enough to be paid, so being closed is the only
// reason for its refusal.
INSTANTIATE_TEST_SUITE_P(Rule, VideoAnswer,
                         ::testing::Values(AnswerCase{"NineSeconds", 9, false, false},
                                           AnswerCase{"TenSeconds", 10, false, true},
                                           AnswerCase{"SeventySeconds", 70, false, true},
                                           AnswerCase{"HiddenBeforeTheAnswer", 30, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both video screens are shown once and then closed before the answer comes, as a screen that has
// been shown may go on listening while hidden. The daily gift is then opened, so a screen is on
// show but not one that takes a video reward.
TEST(VideoAnswerOnce, AScreenShownOnceAndHiddenIgnoresLaterAnswers) {
  Town t([](SaveStore& s) {
    stash(s, {piece("祖传之剑", 3, 0)});
    s.SaveInt(Const::ADVCOIN, 1000);
  });
  t.open(t.ui().freeCoinPanel);
  ASSERT_TRUE(t.h().tap("FreeCoinPanel/frame/btnClose"));
  t.open(t.ui().advEquipPanel);
  ASSERT_TRUE(t.h().tap("AdvEquipPanel/frame/btnClose"));
  t.open(t.ui().dayGiftPanel);
  // An answer to a video asked for from elsewhere reaches both hidden screens' handlers.
  GameData::saveTimeStamp(Const::ADVT);
  t.answerAfter(60);
  EXPECT_EQ(GameData::coin(), 0);
  EXPECT_EQ(GameData::advCoin(), 1000);
  EXPECT_EQ(GameData::LoadInt(Const::ADVEQUIP), 1);
  EXPECT_TRUE(t.data().items.empty());
  // With the free-gold screen shown, only it takes the reward.
  t.open(t.ui().freeCoinPanel);
  GameData::saveTimeStamp(Const::ADVT);
  t.answerAfter(60);
  EXPECT_EQ(GameData::coin(), 1000);
  EXPECT_EQ(GameData::LoadInt(Const::ADVEQUIP), 1);
}

}  // namespace
}  // namespace bv
