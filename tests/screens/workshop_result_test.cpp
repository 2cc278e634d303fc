// The note a workshop shows after its work, read from the game's own label tables.
#include "screens/town/workshop_result.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/localization.h"

namespace bv {
namespace {

struct NoteCase {
  // Becomes the suffix of the generated test's name, so it must be unique and hold only letters,
  // digits and underscores.
  const char* name;
  const char* lang;
  // Runs on a copy of the baseline item, so a case sets just the fields that should differ.
  std::function<void(EquipItem&)> work;
  std::string changes;  // the middle line
};

class WorkshopNote : public ::testing::TestWithParam<NoteCase> {};

TEST_P(WorkshopNote, NamesWhatChangedBySignAndUnit) {
  const NoteCase& c = GetParam();
  eng::Localization labels;
  ASSERT_TRUE(
      labels.loadFile(c.lang, BV_SOURCE_DIR "/assets/locale/" + std::string(c.lang) + ".json"));
  labels.setLanguage(c.lang);
  EquipItem before;
  before.damage = 10;
  // With a value below zero the sign must come from the difference: -25 to -20 reads +5, while -25
  // to -27.5 is -2.5, shown rounded as -3.
  before.speed = -25;
  before.crit_rate = 0.1f;
  before.mix_num = 3;
  EquipItem after = before;
  // Every case also goes up from 3 to 4 here, which the note's last line reports even when no
  // attribute changed.
  after.mix_num = 4;
  c.work(after);
  const std::string note = workshopResultText(labels, "result.forging", before, after);
  // Title and level line come from the loaded labels, so rewording those two breaks no case; the
  // middle line is compared literally.
  const std::string title = labels.text("result.forging");
  const std::string level =
      eng::Localization::format(labels.text("result.level"), {{"from", "3"}, {"to", "4"}});
  EXPECT_EQ(note, title + "\n" + c.changes + "\n" + level);
}

INSTANTIATE_TEST_SUITE_P(
    Works, WorkshopNote,
    ::testing::Values(
        NoteCase{"OneRise", "zh", [](EquipItem& e) { e.damage = 22; }, "伤害 +12"},
        NoteCase{"AFallKeepsItsSign", "zh", [](EquipItem& e) { e.speed = -27.5f; }, "速度 -3"},
        NoteCase{"RatesInPercent", "zh", [](EquipItem& e) { e.crit_rate = 0.25f; }, "暴击率 +15%"},
        NoteCase{"TooSmallToShowIsNoChange", "zh", [](EquipItem& e) { e.damage = 10.2f; },
                 "属性没有变化"},
        NoteCase{"MoreThanThreeAreCut", "zh",
                 [](EquipItem& e) {
                   // Five fields change, but only damage, hit and speed are named before the
                   // ellipsis.
                   e.damage = 11;
                   e.hit = 5;
                   e.speed = -20;
                   e.crit_rate = 0.2f;
                   e.armor = 3;
                 },
                 "伤害 +1　命中 +5　速度 +5　…"},
        NoteCase{"Japanese", "ja", [](EquipItem& e) { e.damage = 22; }, "攻撃力 +12"},
        NoteCase{"English", "en", [](EquipItem& e) { e.crit_rate = 0.25f; }, "Crit +15%"},
        NoteCase{"EnglishMoreThanThreeAreCut", "en",
                 [](EquipItem& e) {
                   // Four changes, one over the limit, already bring the ellipsis.
                   e.damage = 11;
                   e.hit = 5;
                   e.speed = -20;
                   e.crit_rate = 0.2f;
                 },
                 "ATK +1 · Hit +5 · SPD +5 · …"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bv
