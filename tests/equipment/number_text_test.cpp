// Number texts, generation numerals and the rank sort of item lists.
#include "equipment/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/random.h"
#include "tests/equipment/general_text_cases.h"

namespace bv {
namespace {

TEST(GeneralText, Forms) {
  struct Case {
    float v;
    const char* text;
  };
  const Case cases[] = {
      {12345678.0f, "1.234568E+07"},
      {10000000.0f, "1E+07"},
      {9999999.0f, "9999999"},
      {-9999999.0f, "-9999999"},
      {16777216.0f, "1.677722E+07"},
      {1200.0f, "1200"},
      {-7.0f, "-7"},
      {0.000001f, "1E-06"},
      {0.0001f, "0.0001"},
      {0.00001f, "1E-05"},
      {-2.5f, "-2.5"},
      {10.0f, "10"},
      {0.1f, "0.1"},
      {1.0f / 3.0f, "0.3333333"},
      {123.456f, "123.456"},
      {-0.00012345678f, "-0.0001234568"},
      {1.5e-10f, "1.5E-10"},
      {1e20f, "1E+20"},
      {0.0f, "0"},
      {-0.0f, "0"},
      {std::numeric_limits<float>::infinity(), "Infinity"},
      {-std::numeric_limits<float>::infinity(), "-Infinity"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(generalText(c.v), c.text);
  }
}

// The seventh digit is rounded from the float's exact decimal value, halves away from zero:
// exact ties on either side of the exponent boundaries and of zero, and floats a hair below
// or above a tie (written by their bits, since no decimal literal names them exactly).
TEST(GeneralText, RoundsTheExactValueHalfAwayFromZero) {
  struct Case {
    float v;
    const char* text;
  };
  const auto bits = [](uint32_t b) { return std::bit_cast<float>(b); };
  const Case cases[] = {
      // Exact ties below 1E+07.
      {8998.0625f, "8998.063"},
      {-8998.0625f, "-8998.063"},
      {8294400.5f, "8294401"},
      {-5725890.5f, "-5725891"},
      {1234566.5f, "1234567"},
      {8388606.5f, "8388607"},
      {0.00048828125f, "0.0004882813"},
      {-0.00048828125f, "-0.0004882813"},
      // Exact ties from 1E+07 up, where the text turns to exponent form.
      {11881245.0f, "1.188125E+07"},
      {12345665.0f, "1.234567E+07"},
      {10000005.0f, "1.000001E+07"},
      {-10000005.0f, "-1.000001E+07"},
      {16777205.0f, "1.677721E+07"},
      // The neighbours of a tie are not ties.
      {8998.0615234375f, "8998.062"},
      {8998.0634765625f, "8998.063"},
      {10000004.0f, "1E+07"},
      {10000006.0f, "1.000001E+07"},
      {-10000004.0f, "-1E+07"},
      {9999999.0f, "9999999"},
      {-9999999.0f, "-9999999"},
      // Around 0.0001: the float read as 0.0001 lies just below it, and rounding decides the form.
      {bits(0x38d1b716), "9.999999E-05"},
      {bits(0x38d1b717), "0.0001"},
      {bits(0x38d1b718), "0.0001"},
      {-bits(0x38d1b716), "-9.999999E-05"},
      {-bits(0x38d1b717), "-0.0001"},
      // A hair below and above 0.00012345675 and 1.2345675E-05.
      {bits(0x3901742b), "0.0001234567"},
      {bits(0x3901742c), "0.0001234568"},
      {-bits(0x3901742b), "-0.0001234567"},
      {bits(0x374f2045), "1.234567E-05"},
      {bits(0x374f2046), "1.234568E-05"},
      {-bits(0x374f2046), "-1.234568E-05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(generalText(c.v), c.text);
  }
}

// Whole numbers from 1E+07 up are written from the integer they hold: the text must be the one
// the exact expansion gives, over the whole range of that path (both signs, its two ends and
// the floats just past them) and for random floats anywhere.
TEST(GeneralText, WholeNumbersReadAsTheExactExpansionDoes) {
  const uint32_t from = std::bit_cast<uint32_t>(1e7f) - 2;
  const uint32_t to = std::bit_cast<uint32_t>(18446744073709551616.0f) + 2;
  std::vector<uint32_t> patterns;
  for (uint32_t b = from; b <= to; b += 1237) patterns.push_back(b);
  for (uint32_t b = from; b <= from + 64; ++b) patterns.push_back(b);
  for (uint32_t b = to - 64; b <= to; ++b) patterns.push_back(b);
  eng::SeededRandom rnd(7);
  for (int i = 0; i < 20000; ++i) patterns.push_back(rnd.nextU32());
  for (const uint32_t b : patterns)
    for (const float v : {std::bit_cast<float>(b), -std::bit_cast<float>(b)})
      ASSERT_EQ(generalText(v), generalTextExact(v)) << "bits " << b;
}

// Every binary exponent keeps the text it has always had, by the quick paths and by the exact
// expansion alike: the digits of a float are worked out by hand, and a fault in the long
// multiplication (a carry, a limb's zeros, the point's place) moves some exponent's text.
TEST(GeneralText, EveryExponentKeepsItsText) {
  for (const general_text_cases::Case& c : general_text_cases::kEveryExponent) {
    const float v = std::bit_cast<float>(c.bits);
    SCOPED_TRACE(c.bits);
    EXPECT_EQ(generalText(v), c.text);
    EXPECT_EQ(generalTextExact(v), c.text);
  }
}

TEST(ChangeDataToD, PlainForms) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"1.234568E+07", "12345680"},
      {"1E-06", "0.000001"},
      {"1E+07", "10000000"},
      {"-1.5E-05", "-0.000015"},
      {"1.5E+00", "1.5"},
      {"1.50E+01", "15.0"},
      {" 2.5E+01 ", "25"},
      {"12.5", "12.5"},
      {"10", "10"},
      {"-2.5", "-2.5"},
      {"0.0001", "0.0001"},
      {"+3", "3"},
      {"007", "7"},
      {"-0", "0"},
      {"3.402823E+38", "340282300000000000000000000000000000000"},
      {"1.401298E-45", "0.000000000000000000000000000000000000000000001401298"},
      {"NaN", "NaN"},
      {"Infinity", "Infinity"},
      {"-Infinity", "-Infinity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ChangeDataToD(c.in), c.out);
  }
}

// What the item card shows for a whole-number statistic: the plain form of the general form.
TEST(ChangeDataToD, PlainOfGeneralForm) {
  struct Case {
    float v;
    const char* shown;
  };
  const Case cases[] = {
      {12345678.0f, "12345680"}, {0.000001f, "0.000001"},
      {0.0001f, "0.0001"},       {0.00001f, "0.00001"},
      {-2.5f, "-2.5"},           {10.0f, "10"},
      {11881245.0f, "11881250"}, {-10000005.0f, "-10000010"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(ChangeDataToD(generalText(c.v)), c.shown);
  }
}

// A whole number's decimal text is already plain: it comes back as it is, so the fight's gold,
// heal and poison texts are written from their digits alone.
TEST(ChangeDataToD, LeavesTheTextOfAWholeNumberAsItIs) {
  std::vector<int64_t> values = {0,
                                 1,
                                 -1,
                                 9,
                                 10,
                                 -10,
                                 100,
                                 1000000,
                                 2147483647,
                                 -2147483648LL,
                                 std::numeric_limits<int64_t>::max(),
                                 std::numeric_limits<int64_t>::min()};
  eng::SeededRandom rnd(11);
  for (int i = 0; i < 2000; ++i) {
    const uint64_t bits = (static_cast<uint64_t>(rnd.nextU32()) << 32) | rnd.nextU32();
    values.push_back(static_cast<int64_t>(bits >> (i % 64)));
    values.push_back(-static_cast<int64_t>(bits >> (i % 63 + 1)));
  }
  for (const int64_t v : values) ASSERT_EQ(ChangeDataToD(std::to_string(v)), std::to_string(v));
}

TEST(ChangeDataToD, RejectsTextsThatAreNotNumbers) {
  const char* bad[] = {"",    "   ",   "abc",  "1.2.3", "E5",    "1E",      "1E+",       "12 5",
                       "--1", "1,000", "0x10", "1e-06", "1E+5x", "1E99999", "Infinityx", "."};
  for (const char* b : bad) {
    SCOPED_TRACE(b);
    EXPECT_THROW(ChangeDataToD(b), std::invalid_argument);
  }
}

// The plain form of any float's general text names the same value the general text names.
TEST(ChangeDataToD, KeepsTheValueOfEveryGeneralText) {
  eng::SeededRandom rnd(20240611);
  for (int i = 0; i < 20000; ++i) {
    const float v = std::bit_cast<float>(rnd.nextU32());
    if (!std::isfinite(v)) continue;
    const std::string g = generalText(v);
    const std::string p = ChangeDataToD(g);
    ASSERT_EQ(p.find('E'), std::string::npos) << g;
    ASSERT_EQ(std::strtof(p.c_str(), nullptr), std::strtof(g.c_str(), nullptr)) << g << " " << p;
  }
}

TEST(CenturtTransform, Numerals) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"0", ""},
      {"1", "一"},
      {"3", "三"},
      {"10", "一十"},
      {"12", "一十二"},
      {"20", "二十"},
      {"100", "一百"},
      {"105", "一百零五"},
      {"1000", "一千"},
      {"1001", "一千零一"},
      {"1010", "一千零一十"},
      {"10000", "一万"},
      {"10203", "一万零二百零三"},
      {"12345", "一万二千三百四十五"},
      {"100000", "一万"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(CenturtTransform(c.in), c.out);
  }
}

TEST(CenturtTransform, RejectsTextsThatAreNotDigits) {
  for (const char* b : {"", "12a", "-5", " 5", "1.0"}) {
    SCOPED_TRACE(b);
    EXPECT_THROW(CenturtTransform(b), std::invalid_argument);
  }
}

std::vector<ItemPtr> itemsOfRanks(std::initializer_list<int> ranks) {
  std::vector<ItemPtr> items;
  for (int r : ranks) {
    auto e = std::make_shared<EquipItem>();
    e->rank = r;
    e->index = static_cast<int32_t>(items.size());
    items.push_back(e);
  }
  return items;
}

std::vector<int> ranksOf(const std::vector<ItemPtr>& items) {
  std::vector<int> r;
  for (const auto& e : items) r.push_back(e->rank);
  return r;
}

std::vector<int> indicesOf(const std::vector<ItemPtr>& items) {
  std::vector<int> r;
  for (const auto& e : items) r.push_back(e->index);
  return r;
}

TEST(ItemSort, HighestRankFirstKeepingTheOrderOfEqualRanks) {
  struct Case {
    std::vector<ItemPtr> items;
    std::vector<int> ranks;
    std::vector<int> order;
  };
  Case cases[] = {
      {itemsOfRanks({2, 5, 2, 3}), {5, 3, 2, 2}, {1, 3, 0, 2}},
      {itemsOfRanks({1, 2, 3, 4, 5}), {5, 4, 3, 2, 1}, {4, 3, 2, 1, 0}},
      {itemsOfRanks({3, 3, 3}), {3, 3, 3}, {0, 1, 2}},
      {itemsOfRanks({1, 4, 1, 4, 1}), {4, 4, 1, 1, 1}, {1, 3, 0, 2, 4}},
      {itemsOfRanks({2}), {2}, {0}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.ranks));
    const auto before = c.items;
    std::vector<ItemPtr>& out = ItemSort(c.items);
    EXPECT_EQ(&out, &c.items);
    EXPECT_EQ(ranksOf(c.items), c.ranks);
    EXPECT_EQ(indicesOf(c.items), c.order);
    // The same records, not copies.
    for (size_t i = 0; i < c.items.size(); ++i) {
      EXPECT_EQ(c.items[i], before[static_cast<size_t>(c.order[i])]);
    }
  }
}

TEST(ItemSort, EmptyListAndEmptyEntries) {
  std::vector<ItemPtr> empty;
  EXPECT_TRUE(ItemSort(empty).empty());
  auto withHole = itemsOfRanks({1, 2});
  withHole.push_back(nullptr);
  EXPECT_THROW(ItemSort(withHole), std::invalid_argument);
}

}  // namespace
}  // namespace bv
