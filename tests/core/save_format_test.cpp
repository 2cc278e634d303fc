// The save's line format: files whose frame or checksum fail, entries kept as written, and
// every value stored to the very bytes the JSON writer gives.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "core/dict_data.h"
#include "engine/random.h"
#include "equipment/equip_item_json.h"
#include "tests/core/save_folder_fixture.h"
#include "tests/core/save_test_data.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
using namespace bv::testing;
using VT = SaveStore::ValueType;

// Builds save files as text and feeds them to SaveStore to see which are refused whole, which keep
// one bad entry as raw text and which load. The later tests go the other way: they save values and
// compare the lines of serialize() with text built separately through nlohmann::json. File checks
// follow one order: open(dir_), save, Sync(), wait(), and only then read the file or open it in a
// second store. Stores made with sink() in one test share logged_, so an empty log at the end
// speaks for all of them.
class SaveFormatTest : public testing::SaveFolderTest {};

// ---- hostile files -------------------------------------------------------------------------

std::string validFile() {
  // No folder is opened here: the store only collects entries and serialize() returns them as one
  // text. The hostile cases search that text for 123456789 and for the version field, so changing
  // either means changing those cases too.
  SaveStore s([](const std::string&) {});
  s.SaveLong("COIN", 123456789);
  s.SaveString("NAME1", "无名氏");
  s.SaveEquip("ITEM1", everyFieldItem(3));
  return s.serialize();
}

// Pastes the value in as raw JSON text, with no quoting or escaping, so that a caller can pass
// malformed values. entry("A", "int", "1.5") gives "A":{"t":"int","v":1.5}; a text value must
// bring its own quotes.
std::string entry(const std::string& key, const std::string& type, const std::string& value) {
  return "\"" + key + "\":{\"t\":\"" + type + "\",\"v\":" + value + "}";
}

// Swaps one field's value in the JSON of a default record by cutting the text from after the colon
// to the next comma or closing brace. The field must exist in equipToJson's output and hold a
// plain value without a comma or brace. Working on text lets the new value be one a typed field
// could not hold, such as 1e300 for a float.
std::string equipWith(const std::string& field, const std::string& value) {
  nlohmann::json j = equipToJson(EquipItem{});
  std::string text = j.dump();
  std::string needle = "\"" + field + "\":";
  auto at = text.find(needle);
  auto end = text.find_first_of(",}", at);
  return text.substr(0, at + needle.size()) + value + text.substr(end);
}

// The bytes come from a function, so a large input such as the 50 MB one is built only when its
// case runs. In the test of whole files it returns the file; in the test of single entries it
// returns just the entry for key A.
struct HostileCase {
  const char* name;
  std::function<std::string()> bytes;
};

TEST_F(SaveFormatTest, FilesWhoseFrameOrChecksumFailOpenEmptyAndAreKeptAside) {
  const HostileCase cases[] = {
      {"empty file", [] { return std::string(); }},
      {"truncated halfway",
       [] {
         std::string f = validFile();
         return f.substr(0, f.size() / 2);
       }},
      {"last byte missing",
       [] {
         std::string f = validFile();
         return f.substr(0, f.size() - 1);
       }},
      {"random bytes",
       [] {
         // The fixed seed gives the same 4096 bytes on each run, so a failure can be repeated.
         eng::SeededRandom r(99);
         std::string f;
         for (int i = 0; i < 4096; ++i) f.push_back(static_cast<char>(r.nextInt(0, 256)));
         return f;
       }},
      {"edited by hand (checksum no longer matches)",
       [] {
         std::string f = validFile();
         // Nine digits replace nine digits: the text keeps its length and stays well-formed, which
         // leaves the checksum to catch the change.
         f.replace(f.find("123456789"), 9, "999999999");
         return f;
       }},
      {"format version 0",
       [] {
         std::string f = validFile();
         f.replace(f.find("\"version\":2"), 11, "\"version\":0");
         return f;
       }},
      {"entries not an object, one line",
       [] {
         std::string f = SaveStore::frame("");
         // Both ends are swapped, the opening brace here and its closing partner below, so the
         // brackets still pair up and entries becomes an array instead of an object.
         f.replace(f.find("\"entries\":{"), 11, "\"entries\":[");
         f.replace(f.rfind("}}"), 2, "]}");
         return f;
       }},
      {"a line that is no entry",
       [] { return SaveStore::frame(entry("A", "int", "1") + ",\nnot an entry"); }},
      {"50 MB file",
       [] {
         // The frame comes from SaveStore::frame and the entry is well-formed; what sets this file
         // apart is its text of 52,428,800 letters.
         return SaveStore::frame(entry("A", "text", "\"" + std::string(50u << 20, 'x') + "\""));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from an empty folder keeps the file moved aside in one case from being counted in
    // the next.
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    const std::string bytes = c.bytes();
    writeBytes(mainFile(), bytes);

    // The same bytes are first given straight to loadBytes, which must refuse them with a reason
    // of its own, apart from anything open() does with files.
    std::string error;
    SaveStore direct(sink());
    EXPECT_FALSE(direct.loadBytes(bytes, error));
    EXPECT_FALSE(error.empty());

    SaveStore s(sink());
    auto report = s.open(dir_);
    EXPECT_EQ(report.source, SaveStore::Source::Nothing);
    EXPECT_EQ(s.size(), 0u);
    // This has to be an ASSERT, since element 0 is read below. The file must have been moved, not
    // copied: the main name is gone and the bytes live on under the reported path.
    ASSERT_EQ(report.moved_aside.size(), 1u);
    EXPECT_FALSE(fs::exists(mainFile()));
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on failure, up to 50
    // MB each.
    EXPECT_TRUE(readBytes(report.moved_aside[0]) == bytes);
    EXPECT_FALSE(logged_.empty());
    logged_.clear();
  }
}

TEST_F(SaveFormatTest, AnEntryThatCannotBeReadCostsOnlyItselfAndIsWrittenBackUnchanged) {
  const HostileCase cases[] = {
      {"text where an int belongs", [] { return entry("A", "int", "\"five\""); }},
      {"fraction where an int belongs", [] { return entry("A", "int", "1.5"); }},
      {"int beyond int32", [] { return entry("A", "int", "2147483648"); }},
      {"long beyond int64", [] { return entry("A", "long", "9223372036854775808"); }},
      {"float beyond float32", [] { return entry("A", "float", "1e300"); }},
      {"float not a float32", [] { return entry("A", "float", "0.1"); }},
      {"huge number", [] { return entry("A", "long", "1e999"); }},
      {"not JSON at all", [] { return entry("A", "text", "\"unterminated"); }},
      {"unknown type", [] { return entry("A", "bool", "true"); }},
      {"entry without a type", [] { return std::string("\"A\":{\"v\":1}"); }},
      {"bad bytes marker", [] { return entry("A", "text", "{\"$bytes\":\"zz\"}"); }},
      {"record field of the wrong kind",
       [] { return entry("A", "equip", equipWith("mix_num", "\"9\"")); }},
      {"record float beyond float32",
       [] { return entry("A", "equip", equipWith("damage", "1e300")); }},
      {"entry whose item is not a record",
       [] {
         // The dict's own fields are fine and only the nested item has the wrong kind; the whole
         // entry still has to stay raw.
         return entry("A", "dict", "{\"name\":\"\",\"image\":\"\",\"desc\":\"\",\"item\":5}");
       }},
      {"100000 nested arrays",
       [] { return entry("A", "int", std::string(100000, '[') + std::string(100000, ']')); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    logged_.clear();
    const std::string bad = c.bytes();
    // The bad entry goes first, so the good ones load only if reading carries on past it. The
    // frame is made around the finished text, so the checksum matches and the fault stays within
    // the entry.
    writeBytes(mainFile(), SaveStore::frame(bad + ",\n" + entry("GOOD", "long", "77") + ",\n" +
                                            entry("ITEM1", "equip", equipWith("rank", "4"))));
    SaveStore s(sink());
    auto report = s.open(dir_);
    ASSERT_EQ(report.source, SaveStore::Source::Main);
    EXPECT_TRUE(report.moved_aside.empty());
    EXPECT_EQ(report.raw_keys, std::vector<std::string>{"A"});
    // A raw entry still counts as an existing key: KeyExists alone does not promise that a load
    // will succeed.
    EXPECT_TRUE(s.isRaw("A"));
    EXPECT_TRUE(s.KeyExists("A"));
    // Loading it is the error of that one load; everything else reads.
    EXPECT_THROW(s.LoadInt("A"), SaveError);
    // The error does not depend on asking for the right type: both the int and the equip load must
    // throw, whatever type the entry claims.
    EXPECT_THROW(s.LoadEquip("A"), SaveError);
    EXPECT_EQ(s.LoadLong("GOOD"), 77);
    EXPECT_EQ(s.LoadEquip("ITEM1")->rank, 4);
    ASSERT_FALSE(logged_.empty());
    EXPECT_NE(logged_.front().find("\"A\""), std::string::npos) << logged_.front();

    // Written back as it was at the next Sync, and still the same after another open.
    s.SaveInt("OTHER", 1);
    // The file is compared only after wait() has returned true, when the write is over. OTHER was
    // added first, so the raw entry has to survive the writing of a store that has changed.
    ASSERT_TRUE(s.Sync());
    ASSERT_TRUE(s.wait());
    const std::string written = readBytes(mainFile());
    EXPECT_NE(written.find(bad), std::string::npos);
    SaveStore again(sink());
    EXPECT_EQ(again.open(dir_).raw_keys, std::vector<std::string>{"A"});
    // Equality of the whole text shows that order, good entries and raw entry all survive a second
    // round.
    EXPECT_EQ(again.serialize(), written);
    // Saving a value over it replaces it for good.
    again.SaveInt("A", 5);
    EXPECT_FALSE(again.isRaw("A"));
    EXPECT_EQ(again.LoadInt("A"), 5);
  }
}

TEST_F(SaveFormatTest, ASaveWhoseLineEndsBecameCrLfIsReadOrRefusedWithItsReason) {
  const std::string good = validFile();
  // Puts a CR before each LF. Line breaks inside values are escaped in JSON, so only the ends of
  // lines change.
  auto crlf = [](const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  };
  // Line ends changed on the way, nothing else: it reads as the file it was.
  {
    writeBytes(mainFile(), crlf(good));
    SaveStore s(sink());
    const SaveStore::OpenReport report = s.open(dir_);
    EXPECT_EQ(report.source, SaveStore::Source::Main);
    EXPECT_TRUE(report.moved_aside.empty());
    EXPECT_EQ(s.LoadLong("COIN"), 123456789);
    // The store gives back the LF form, so the CRs are not kept as part of any entry.
    EXPECT_EQ(s.serialize(), good);
    std::string error;
    SaveStore bytes([](const std::string&) {});
    EXPECT_TRUE(bytes.loadBytes(crlf(good), error)) << error;
  }
  // Line ends changed and a value too: refused, and the reason names both.
  {
    std::string edited = good;
    edited.replace(edited.find("123456789"), 9, "999999999");
    SaveStore s([](const std::string&) {});
    std::string error;
    EXPECT_FALSE(s.loadBytes(crlf(edited), error));
    EXPECT_NE(error.find("checksum"), std::string::npos) << error;
    EXPECT_NE(error.find("CR LF"), std::string::npos) << error;
  }
}

TEST_F(SaveFormatTest, AFramedFileOfValidEntriesLoads) {
  // The counterpart of the hostile cases: the same frame with well-formed entries is accepted,
  // so the rejections above come from the entries, not from the frame.
  const std::string bytes = SaveStore::frame(
      entry("A", "int", "-2147483648") + ",\n" + entry("B", "long", "9223372036854775807") + ",\n" +
      entry("C", "float", "0.5") + ",\n" + entry("D", "text", "{\"$bytes\":\"ff00\"}"));
  SaveStore s(sink());
  std::string error;
  ASSERT_TRUE(s.loadBytes(bytes, error)) << error;
  EXPECT_EQ(s.LoadInt("A"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(s.LoadLong("B"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(s.LoadFloat("C"), 0.5f);
  // The explicit length of 2 is needed because the second byte is zero and would otherwise end the
  // string: the marker ff00 stands for the bytes 0xff and 0x00.
  EXPECT_EQ(s.LoadString("D"), std::string("\xff\0", 2));
}

// The JSON writer's own text for a scalar case's value, markers included.
std::string jsonValueText(const ScalarCase& c) {
  switch (c.type) {
    case VT::Int:
    case VT::Long:
      return nlohmann::json(c.whole).dump();
    case VT::Float:
      // JSON has no number for NaN or the infinities, and the JSON writer would give null for
      // them, so these are expected as quoted words.
      if (std::isnan(c.real)) return "\"NaN\"";
      if (std::isinf(c.real)) return c.real > 0 ? "\"Infinity\"" : "\"-Infinity\"";
      // The float is written with the digits of its double: 0.1f becomes 0.10000000149011612. That
      // is why a plain 0.1 counts among the unreadable float entries above.
      return nlohmann::json(static_cast<double>(c.real)).dump();
    default: {
      nlohmann::json v = c.text;
      std::string hex;
      try {
        // dump() throws on text that is not valid UTF-8, and that exception is what selects the
        // marker form below.
        return v.dump();
      } catch (const nlohmann::json::exception&) {
        // The bytes must be unsigned, or those from 0x80 up could give a negative index. Byte 0xc3
        // gives digits[12] and digits[3], so "c3".
        for (unsigned char b : c.text) {
          static const char* digits = "0123456789abcdef";
          hex += digits[b >> 4];
          hex += digits[b & 15];
        }
        return nlohmann::json{{"$bytes", hex}}.dump();
      }
    }
  }
}

TEST_F(SaveFormatTest, ANumberOrTextIsStoredAsTheJsonWriterWritesIt) {
  std::vector<ScalarCase> cases = scalarCases();
  const float more_floats[] = {1.0f,
                               100.0f,
                               0.5f,
                               1e-7f,
                               123456.789f,
                               1e20f,
                               -2.5f,
                               3.14159f,
                               16777216.0f,
                               1e15f,
                               1e16f,
                               1e-5f,
                               1e-4f,
                               0.0001234f,
                               7e22f,
                               -1e-30f,
                               2e9f,
                               1.1f,
                               std::nextafter(1.0f, 2.0f)};
  // Each push makes the list longer, so its size serves as a number that keeps the added keys
  // distinct.
  for (float f : more_floats)
    cases.push_back({"FX" + std::to_string(cases.size()), VT::Float, 0, f, ""});
  const int64_t more_wholes[] = {0, 9, 10, -10, 1234567, -99999999, 2147483647};
  for (int64_t w : more_wholes) {
    cases.push_back({"IX" + std::to_string(cases.size()), VT::Int, w, 0, ""});
    // The factor takes the larger values out of int32 while staying within int64: 2147483647
    // becomes 2147490089450941.
    cases.push_back({"LX" + std::to_string(cases.size()), VT::Long, w * 1000003, 0, ""});
  }
  cases.push_back({"TDEL", VT::Text, 0, 0, "del\x7f and a / slash"});
  // The bytes e9 80 begin a three-byte character whose last byte is missing, so the whole text
  // goes by the $bytes marker, its valid part included.
  cases.push_back({"TMID", VT::Text, 0, 0, "first 龙 then \xe9\x80 cut"});

  // Looks for the entry right after a line break, so it must start its own line, then loads the
  // value back through expectCase. A right line with a wrong value in memory, or the reverse,
  // fails either way.
  auto expectLine = [](const SaveStore& store, const ScalarCase& c) {
    const char* type = c.type == VT::Int     ? "int"
                       : c.type == VT::Long  ? "long"
                       : c.type == VT::Float ? "float"
                                             : "text";
    const std::string line =
        nlohmann::json(c.key).dump() + ":{\"t\":\"" + type + "\",\"v\":" + jsonValueText(c) + "}";
    EXPECT_NE(store.serialize().find("\n" + line), std::string::npos) << line;
    expectCase(store, c);
  };
  SaveStore s(sink());
  s.open(dir_);
  s.SaveDict("REPLACED", DictData{"剑", "UI/Item/a", "", std::make_shared<EquipItem>()});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    saveCase(s, c);
    expectLine(s, c);
    // Over a record of another type, nothing of the record stays.
    s.SaveDict("REPLACED", DictData{"剑", "UI/Item/a", "", std::make_shared<EquipItem>()});
    saveCase(s, ScalarCase{"REPLACED", c.type, c.whole, c.real, c.text});
    expectCase(s, ScalarCase{"REPLACED", c.type, c.whole, c.real, c.text});
    // The key must have taken the scalar's type; a dict left behind would still load here.
    EXPECT_THROW(s.LoadDict("REPLACED"), SaveError);
  }
  ASSERT_TRUE(s.Sync());
  ASSERT_TRUE(s.wait());
  SaveStore back(sink());
  back.open(dir_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    expectCase(back, c);
  }
  // Saved again, values longer and shorter than the last one under the same key: in the store
  // that wrote the lines, and in one that read them from the file.
  for (SaveStore* store : {&s, &back}) {
    // The search for j wraps past the end and at worst comes back to i, so it stops even for a
    // type with a single case. The last LX case, for instance, passes over TDEL and TMID and goes
    // on from the start of the list.
    for (std::size_t i = 0; i < cases.size(); ++i) {
      // The next case of the same type, round the end.
      std::size_t j = (i + 1) % cases.size();
      while (cases[j].type != cases[i].type) j = (j + 1) % cases.size();
      ScalarCase again = cases[j];
      again.key = cases[i].key;
      SCOPED_TRACE(again.key + " again");
      saveCase(*store, again);
      expectLine(*store, again);
      ScalarCase same_type = again;
      // One key per type, overwritten on each turn, so a single entry takes on values of many
      // lengths one after another.
      same_type.key = std::string("AGAIN-") + (again.type == VT::Text ? "T" : "N") +
                      std::to_string(static_cast<int>(again.type));
      saveCase(*store, same_type);
      expectLine(*store, same_type);
    }
    ASSERT_TRUE(store->Sync());
    ASSERT_TRUE(store->wait());
    // Both stores write the same main file in turn, so each is compared before the other one
    // writes.
    EXPECT_EQ(readBytes(mainFile()), store->serialize());
  }
  EXPECT_TRUE(logged_.empty());
}

TEST_F(SaveFormatTest, ARecordOrAnEntryIsStoredAsTheJsonWriterWritesIt) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct RecordCase {
    const char* name;
    std::function<void(EquipItem&)> change;
  };
  const RecordCase records[] = {
      {"a new record", [](EquipItem&) {}},
      {"every field", [](EquipItem& e) { e = everyFieldItem(0); }},
      {"every field again", [](EquipItem& e) { e = everyFieldItem(5); }},
      {"texts to escape",
       [](EquipItem& e) {
         e.name = "a \"quoted\" \\ name";
         // The zero byte is appended as a char, because inside the literal it would cut the text
         // short.
         e.desc = std::string("line\nbreak\ttab\r\b\f\x01\x1f\x7f / 龙 🐉 end") + '\0';
         e.seal = "\u3000攻击无视护甲・耐性％";
       }},
      {"floats that are not plain",
       [=](EquipItem& e) {
         e.damage = nan;
         e.armor = inf;
         e.shield = -inf;
         e.speed = -0.0f;
         e.hit = std::numeric_limits<float>::denorm_min();
         e.max_hp = FLT_MAX;
         e.crit_rate = 0.1f;
         e.auto_heal = 1e20f;
         e.avoid = 1e-7f;
         e.dmglimit = 16777216.0f;
         e.crit_dmg_rate = 100.0f;
       }},
      {"ints and flags",
       [](EquipItem& e) {
         e.index = std::numeric_limits<int32_t>::min();
         e.mix_num = -1;
         e.rank = std::numeric_limits<int32_t>::max();
         // Negating the flags makes them differ from a new record whatever their defaults are.
         e.twohand = !e.twohand;
         e.isEquip = !e.isEquip;
       }},
  };
  SaveStore s(sink());
  s.open(dir_);
  auto expectLine = [&](const std::string& key, const char* type, const nlohmann::json& value) {
    const std::string line =
        nlohmann::json(key).dump() + ":{\"t\":\"" + type + "\",\"v\":" + value.dump() + "}";
    EXPECT_NE(s.serialize().find("\n" + line), std::string::npos) << line;
  };
  int n = 0;
  for (const auto& c : records) {
    SCOPED_TRACE(c.name);
    EquipItem item;
    c.change(item);
    // ITEM and DICT keys draw on one counter, so the first record uses ITEM1, DICT2 and DICT3 and
    // the next starts at ITEM4.
    const std::string key = "ITEM" + std::to_string(++n);
    s.SaveEquip(key, item);
    // Records are saved in the form of equipToShortJson, while equipWith above builds on
    // equipToJson; LoadEquip has to read both.
    expectLine(key, "equip", equipToShortJson(item));
    const DictData entries[] = {
        {item.name, "UI/Item/a \"b\"", "一把剑\n第二行", nullptr},
        {"龙之剑", item.image, item.desc, std::make_shared<EquipItem>(item)}};
    for (const DictData& entry : entries) {
      const std::string dict_key = "DICT" + std::to_string(++n);
      s.SaveDict(dict_key, entry);
      nlohmann::json expected = dictToJson(entry);
      // The nested record is expected in the short form too, so it replaces whatever dictToJson
      // put there. An entry without an item keeps dictToJson's output as it is.
      if (entry.item) expected["item"] = equipToShortJson(*entry.item);
      expectLine(dict_key, "dict", expected);
    }
  }
  // A text that is not UTF-8 goes by its marker, and reads back byte for byte.
  EquipItem odd;
  odd.name = "\xff\xfe\xc3 half";
  s.SaveEquip("ODD", odd);
  s.SaveDict("ODDDICT", DictData{"龙", "\xc3", "", std::make_shared<EquipItem>(odd)});
  ASSERT_TRUE(s.Sync());
  ASSERT_TRUE(s.wait());
  SaveStore back(sink());
  back.open(dir_);
  // Marker texts inside records must count as readable values, not as entries kept raw; otherwise
  // the loads below would throw.
  EXPECT_TRUE(back.lastOpen().raw_keys.empty());
  EXPECT_EQ(back.LoadEquip("ODD")->name, odd.name);
  EXPECT_EQ(back.LoadDict("ODDDICT").image, "\xc3");
  EXPECT_EQ(back.LoadDict("ODDDICT").item->name, odd.name);
  EXPECT_EQ(back.serialize(), s.serialize());
  EXPECT_TRUE(logged_.empty());
}

}  // namespace
}  // namespace bv
