// The stored form of EquipItem: every field by name, exact round trips, readable errors.
#include "equipment/equip_item_json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>

namespace bv {
namespace {

// The stored field names, in the record's declared order.
const char* const kFieldNames[] = {
    "name",         "index",         "image",       "desc",       "mix_num",
    "rank",         "seal",          "runic",       "pos",        "damage",
    "damage_rate",  "shield",        "armor",       "dmglimit",   "spike",
    "spikerate",    "resist1",       "resist2",     "resist3",    "resist4",
    "resist5",      "resistdebuff",  "hit",         "avoid",      "counter",
    "crit_rate",    "crit_dmg_rate", "crit_red",    "element",    "poison",
    "stun",         "paralyze",      "blind",       "fear",       "slow",
    "dmg_break",    "armor_break",   "speed_break", "hp_drain",   "hp_defeat",
    "max_hp",       "max_hp_rate",   "auto_heal",   "capture",    "heal_rate",
    "exp_up",       "gold_up",       "drop_up",     "twohand",    "ignorearmor",
    "ignoreresist", "speed",         "hp_boost",    "dmg_boost",  "armor_boost",
    "debuff_boost", "forcefield",    "startdebuff", "resistturn", "enemyresistturn",
    "abs_init",     "one_rebirth",   "forgerate",   "is_new",     "is_precious",
    "isEquip",
};

// A record whose every field differs from its default and from every other field.
EquipItem everyFieldSet() {
  EquipItem e;
  e.name = "黏糊糊的胃";
  e.index = 17;
  e.image = "UI/Item/Boss/ItemB011";
  e.desc = "说明\n第二行";
  e.mix_num = 12;
  e.rank = 5;
  e.seal = "龙";
  e.runic = "飞翔";
  e.pos = 4;
  e.element = 3;
  // Each value is 1.7 times the one before plus 0.013, so the row climbs 0.1, 0.183, 0.3241 and so
  // on without repeating. Two fields swapped by the writer or the reader would therefore be
  // noticed.
  float v = 0.1f;
  for (float* f : {&e.damage,    &e.damage_rate, &e.shield,        &e.armor,    &e.dmglimit,
                   &e.spike,     &e.spikerate,   &e.resist1,       &e.resist2,  &e.resist3,
                   &e.resist4,   &e.resist5,     &e.resistdebuff,  &e.hit,      &e.avoid,
                   &e.counter,   &e.crit_rate,   &e.crit_dmg_rate, &e.crit_red, &e.poison,
                   &e.stun,      &e.paralyze,    &e.blind,         &e.fear,     &e.slow,
                   &e.dmg_break, &e.armor_break, &e.speed_break,   &e.hp_drain, &e.hp_defeat,
                   &e.max_hp,    &e.max_hp_rate, &e.auto_heal,     &e.capture,  &e.heal_rate,
                   &e.exp_up,    &e.gold_up,     &e.drop_up,       &e.speed,    &e.hp_boost,
                   &e.dmg_boost, &e.armor_boost, &e.debuff_boost,  &e.forgerate}) {
    *f = v;
    v = v * 1.7f + 0.013f;  // values with long binary expansions
  }
  // Values a careless number store loses.
  e.hit = -0.0f;
  // The smallest and the largest positive float. Too few digits, or a detour through fixed
  // decimals, would turn the first into zero or push the second out of range.
  e.avoid = std::numeric_limits<float>::denorm_min();
  e.counter = std::numeric_limits<float>::max();
  e.speed = 1.0f / 3.0f;
  // JSON has no number for infinity, and the library dumps a non-finite number as null. These two
  // fields check that the stored form gets round that with a string such as "Infinity".
  e.hp_boost = std::numeric_limits<float>::infinity();
  e.dmg_boost = -std::numeric_limits<float>::infinity();
  for (bool* b :
       {&e.twohand, &e.ignorearmor, &e.ignoreresist, &e.forcefield, &e.startdebuff, &e.resistturn,
        &e.enemyresistturn, &e.abs_init, &e.one_rebirth, &e.is_new, &e.is_precious, &e.isEquip}) {
    *b = true;
  }
  return e;
}

// Comparing bits is stricter than ==. The values -0.0f and 0.0f are equal under ==, but their bits
// are 0x80000000 and 0, so a lost sign is caught.
uint32_t bitsOf(float f) {
  return std::bit_cast<uint32_t>(f);
}

// The fields are listed by hand, so a new field of the record has to be added here, in kFieldNames
// and in everyFieldSet, or the round trip is not checked for it. The checks are EXPECT rather than
// ASSERT, so one run reports all the fields that differ, each by its name.
void expectSameRecord(const EquipItem& a, const EquipItem& b) {
#define BV_SAME(f) EXPECT_EQ(a.f, b.f) << #f
#define BV_SAME_BITS(f) EXPECT_EQ(bitsOf(a.f), bitsOf(b.f)) << #f
  BV_SAME(name);
  BV_SAME(index);
  BV_SAME(image);
  BV_SAME(desc);
  BV_SAME(mix_num);
  BV_SAME(rank);
  BV_SAME(seal);
  BV_SAME(runic);
  BV_SAME(pos);
  BV_SAME_BITS(damage);
  BV_SAME_BITS(damage_rate);
  BV_SAME_BITS(shield);
  BV_SAME_BITS(armor);
  BV_SAME_BITS(dmglimit);
  BV_SAME_BITS(spike);
  BV_SAME_BITS(spikerate);
  BV_SAME_BITS(resist1);
  BV_SAME_BITS(resist2);
  BV_SAME_BITS(resist3);
  BV_SAME_BITS(resist4);
  BV_SAME_BITS(resist5);
  BV_SAME_BITS(resistdebuff);
  BV_SAME_BITS(hit);
  BV_SAME_BITS(avoid);
  BV_SAME_BITS(counter);
  BV_SAME_BITS(crit_rate);
  BV_SAME_BITS(crit_dmg_rate);
  BV_SAME_BITS(crit_red);
  // Although it stands among the floats, element holds a whole number, so plain equality is
  // enough.
  BV_SAME(element);
  BV_SAME_BITS(poison);
  BV_SAME_BITS(stun);
  BV_SAME_BITS(paralyze);
  BV_SAME_BITS(blind);
  BV_SAME_BITS(fear);
  BV_SAME_BITS(slow);
  BV_SAME_BITS(dmg_break);
  BV_SAME_BITS(armor_break);
  BV_SAME_BITS(speed_break);
  BV_SAME_BITS(hp_drain);
  BV_SAME_BITS(hp_defeat);
  BV_SAME_BITS(max_hp);
  BV_SAME_BITS(max_hp_rate);
  BV_SAME_BITS(auto_heal);
  BV_SAME_BITS(capture);
  BV_SAME_BITS(heal_rate);
  BV_SAME_BITS(exp_up);
  BV_SAME_BITS(gold_up);
  BV_SAME_BITS(drop_up);
  BV_SAME(twohand);
  BV_SAME(ignorearmor);
  BV_SAME(ignoreresist);
  BV_SAME_BITS(speed);
  BV_SAME_BITS(hp_boost);
  BV_SAME_BITS(dmg_boost);
  BV_SAME_BITS(armor_boost);
  BV_SAME_BITS(debuff_boost);
  BV_SAME(forcefield);
  BV_SAME(startdebuff);
  BV_SAME(resistturn);
  BV_SAME(enemyresistturn);
  BV_SAME(abs_init);
  BV_SAME(one_rebirth);
  BV_SAME_BITS(forgerate);
  BV_SAME(is_new);
  BV_SAME(is_precious);
  BV_SAME(isEquip);
#undef BV_SAME
#undef BV_SAME_BITS
}

TEST(EquipItemJson, StoresEveryFieldByName) {
  const nlohmann::json j = equipToJson(everyFieldSet());
  std::set<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.insert(k);
  // Comparing whole sets catches a missing name as well as an extra one. The order of the keys is
  // not checked, as a set sorts them.
  EXPECT_EQ(keys, std::set<std::string>(std::begin(kFieldNames), std::end(kFieldNames)));
  // One sample of each stored kind: string, whole number, boolean, and a float that has to be
  // written as a string.
  EXPECT_EQ(j.at("name"), "黏糊糊的胃");
  EXPECT_EQ(j.at("rank"), 5);
  EXPECT_EQ(j.at("isEquip"), true);
  EXPECT_EQ(j.at("hp_boost"), "Infinity");
}

TEST(EquipItemJson, RoundTripThroughTextIsExact) {
  const EquipItem cases[] = {EquipItem{}, everyFieldSet()};
  for (const auto& original : cases) {
    SCOPED_TRACE(original.name);
    // Going through dump and parse puts the printed digits to the test. Handing the json object
    // straight over would hide any loss in the text.
    const std::string text = equipToJson(original).dump();
    expectSameRecord(equipFromJson(nlohmann::json::parse(text)), original);
  }
}

// NaN has a test of its own because it is unequal even to itself. Only its being NaN is required,
// not the same bit pattern.
TEST(EquipItemJson, NaNReadsBackAsNaN) {
  EquipItem e;
  e.damage = std::numeric_limits<float>::quiet_NaN();
  const EquipItem back = equipFromJson(nlohmann::json::parse(equipToJson(e).dump()));
  EXPECT_TRUE(std::isnan(back.damage));
}

TEST(EquipItemJson, WholeNumbersReadIntoFloatFields) {
  nlohmann::json j = equipToJson(EquipItem{});
  // The assignment stores a JSON integer, not a floating-point number. The reader has to accept
  // both kinds for a float field, since hand-written data may well say 10 instead of 10.0.
  j["damage"] = 10;
  j["speed"] = -25;
  const EquipItem e = equipFromJson(j);
  EXPECT_EQ(e.damage, 10.0f);
  EXPECT_EQ(e.speed, -25.0f);
}

TEST(EquipItemJson, AFieldMissingFromAnOlderRecordTakesTheDefault) {
  // One field of each kind left out, as a record written before the field existed; unknown
  // fields are ignored.
  const char* missing[] = {"rank", "name", "isEquip", "forgerate"};
  const EquipItem full = everyFieldSet();
  const EquipItem fresh;
  for (const char* field : missing) {
    SCOPED_TRACE(field);
    nlohmann::json j = equipToJson(full);
    j.erase(field);
    j["a_field_of_the_future"] = 7;
    nlohmann::json expected = equipToJson(full);
    // The expected record is the full one with just this field put back to what a fresh record
    // stores. A reader that reset neighbouring fields too would fail here.
    expected[field] = equipToJson(fresh)[field];
    // Writing the result out again also shows that the unknown field is dropped, as the expected
    // record does not contain it.
    EXPECT_EQ(equipToJson(equipFromJson(j)), expected);
  }
  // The extreme case: an empty object is a valid record and gives the defaults throughout.
  EXPECT_EQ(equipToJson(equipFromJson(nlohmann::json::object())), equipToJson(fresh));
}

TEST(EquipItemJson, BadFieldsAreNamed) {
  struct Case {
    const char* field;
    nlohmann::json value;
  };
  // The double 0.1 has no exact float, so it is refused rather than rounded, and 1e300 lies beyond
  // the float range. A flag must be a JSON boolean, so 1 will not do. The whole numbers at the end
  // do not fit int32: cut to 32 bits, 4294967296 would quietly become 0 and -2147483649 would
  // become 2147483647.
  const Case cases[] = {
      {"damage", "abc"},
      {"damage", 0.1},
      {"damage", 1e300},
      {"damage", true},
      {"name", 5},
      {"seal", nlohmann::json::array()},
      {"twohand", 1},
      {"mix_num", 1.5},
      {"mix_num", "3"},
      {"index", 4294967296LL},
      {"index", -2147483649LL},
      {"pos", 3000000000ULL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.value.dump());
    nlohmann::json j = equipToJson(everyFieldSet());
    j[c.field] = c.value;
    // The reader must turn its failures into std::runtime_error. The JSON library's own exceptions
    // do not derive from it, so one that leaked through would miss this handler and fail the test.
    try {
      equipFromJson(j);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& err) {
      // The quotes belong to the search, so that a message about a field with a longer name, such
      // as "damage_rate", does not pass for "damage".
      EXPECT_THAT(err.what(), ::testing::HasSubstr(std::string("\"") + c.field + "\""));
    }
  }
}

TEST(EquipItemJson, NotAnObject) {
  // Null is refused as well. It is not taken for an empty record, unlike the empty object, which
  // reads as the defaults.
  for (const auto& j : {nlohmann::json::array(), nlohmann::json(3), nlohmann::json()}) {
    SCOPED_TRACE(j.dump());
    EXPECT_THROW(equipFromJson(j), std::runtime_error);
  }
}

TEST(EquipItemJson, Int32LimitsRoundTrip) {
  EquipItem e;
  // Both ends of the range must be accepted. Together with the refused -2147483649 above, this
  // fixes the lower bound to the exact number.
  e.index = std::numeric_limits<int32_t>::min();
  e.mix_num = std::numeric_limits<int32_t>::max();
  const EquipItem back = equipFromJson(nlohmann::json::parse(equipToJson(e).dump()));
  EXPECT_EQ(back.index, e.index);
  EXPECT_EQ(back.mix_num, e.mix_num);
}

}  // namespace
}  // namespace bv
