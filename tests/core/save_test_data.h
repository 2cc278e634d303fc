#pragma once
// What the save's tests share: files read and written whole, the files a folder holds by kind,
// a record with every field set, and the scalar values at the edges of their types.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/save_store.h"
#include "equipment/equip_item_json.h"
#include "tests/core/save_folder_fixture.h"

namespace bv::testing {

namespace fs = std::filesystem;
using VT = SaveValueType;

inline std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::vector<fs::path> corruptFiles(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (e.path().filename().string().rfind(SaveStore::kCorruptPrefix, 0) == 0)
      out.push_back(e.path());
  }
  return out;
}

// Files being written (or left unfinished) by Sync.
inline std::vector<fs::path> tempFiles(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (e.path().filename().string().rfind(SaveStore::kTempPrefix, 0) == 0) out.push_back(e.path());
  }
  return out;
}

// A record with every stored field set to a value of its own, built from the stored form so
// that a field added to the record is covered too.
inline EquipItem everyFieldItem(int seed) {
  nlohmann::json j = equipToJson(EquipItem{});
  int n = seed;
  for (auto& [key, v] : j.items()) {
    ++n;
    if (v.is_string()) {
      v = "字段" + key + std::to_string(n);
    } else if (v.is_boolean()) {
      v = (n % 2) == 0;
    } else if (v.is_number_integer()) {
      v = n * 7 - 3;
    } else {
      v = static_cast<double>(static_cast<float>(n) * 1.1f + 0.1f);
    }
  }
  return equipFromJson(j);
}

// A scalar value of each type, many at the edges of their types, under keys of every form.
struct ScalarCase {
  std::string key;
  VT type;
  int64_t whole;  // for Int and Long
  float real;
  std::string text;
};

inline std::vector<ScalarCase> scalarCases() {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  return {
      {"INTMIN", VT::Int, std::numeric_limits<int32_t>::min(), 0, ""},
      {"INTMAX", VT::Int, std::numeric_limits<int32_t>::max(), 0, ""},
      {"0", VT::Int, -1, 0, ""},
      {"LONG2^53+1", VT::Long, (int64_t{1} << 53) + 1, 0, ""},
      {"LONG-2^53-1", VT::Long, -(int64_t{1} << 53) - 1, 0, ""},
      {"LONGMAX", VT::Long, std::numeric_limits<int64_t>::max(), 0, ""},
      {"LONGMIN", VT::Long, std::numeric_limits<int64_t>::min(), 0, ""},
      {"F0.1", VT::Float, 0, 0.1f, ""},
      {"F-0", VT::Float, 0, -0.0f, ""},
      {"FDENORM", VT::Float, 0, std::numeric_limits<float>::denorm_min(), ""},
      {"FMIN", VT::Float, 0, FLT_MIN, ""},
      {"FMAX", VT::Float, 0, FLT_MAX, ""},
      {"F-MAX", VT::Float, 0, -FLT_MAX, ""},
      {"FODD", VT::Float, 0, 16777215.0f, ""},
      {"FINF", VT::Float, 0, inf, ""},
      {"F-INF", VT::Float, 0, -inf, ""},
      {"FNAN", VT::Float, 0, nan, ""},
      {"NAME1", VT::Text, 0, 0, "无名氏"},
      {"T-emoji", VT::Text, 0, 0, "⚔️🗡🐉 dragon"},
      {"T-quotes", VT::Text, 0, 0, "say \"hi\" \\ back / slash"},
      {"T-control", VT::Text, 0, 0, "line\nbreak\ttab\x01\x1f"},
      {"T-empty", VT::Text, 0, 0, ""},
      {"T-fullwidth", VT::Text, 0, 0, "\u3000攻击无视护甲・耐性％"},
      {"T-nul", VT::Text, 0, 0, std::string("a\0b", 3)},
      {"T-not-utf8", VT::Text, 0, 0, "\xff\xfe\xc3 half"},
      {"键名", VT::Text, 0, 0, "a key in Chinese"},
      {"a \"quoted\" \\ key", VT::Int, 7, 0, ""},
      {"tab\tkey\x7f", VT::Int, -7, 0, ""},
      {"", VT::Int, 42, 0, ""},
  };
}

// Saves a case's value under its key, and checks that the key holds it, type and bits.
inline void saveCase(SaveStore& s, const ScalarCase& c) {
  switch (c.type) {
    case VT::Int:
      s.SaveInt(c.key, static_cast<int32_t>(c.whole));
      break;
    case VT::Long:
      s.SaveLong(c.key, c.whole);
      break;
    case VT::Float:
      s.SaveFloat(c.key, c.real);
      break;
    default:
      s.SaveString(c.key, c.text);
      break;
  }
}

inline void expectCase(const SaveStore& s, const ScalarCase& c) {
  VT type{};
  ASSERT_TRUE(s.typeOf(c.key, type));
  EXPECT_EQ(type, c.type);
  switch (c.type) {
    case VT::Int:
      EXPECT_EQ(s.LoadInt(c.key), c.whole);
      break;
    case VT::Long:
      EXPECT_EQ(s.LoadLong(c.key), c.whole);
      break;
    case VT::Float:
      EXPECT_EQ(std::bit_cast<uint32_t>(s.LoadFloat(c.key)), std::bit_cast<uint32_t>(c.real));
      break;
    default:
      EXPECT_EQ(s.LoadString(c.key), c.text);
      break;
  }
}

}  // namespace bv::testing
