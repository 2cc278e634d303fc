// Writes the seed corpus of the save-loader fuzzer: files the store itself writes, and damaged
// or hostile variants of them, and the entries of each as seeds of the entries fuzzer.
// Usage: make_save_corpus <corpus folder>   (writes save_load/ and save_entries/ in it)
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>

#include "core/save_store.h"

namespace {

std::filesystem::path g_root;

// Writes a whole file to save_load/ and, when it has the frame, its entries to save_entries/
// (unless the file is bad only for its checksum, as its entries framed anew are good).
void put(const std::string& name, const std::string& bytes, bool entries_too = true) {
  std::ofstream(g_root / "save_load" / name, std::ios::binary | std::ios::trunc) << bytes;
  if (!entries_too) return;
  const auto head_end = bytes.find('\n');
  const std::string tail = "\n}}\n";
  if (head_end == std::string::npos || bytes.size() < head_end + 1 + tail.size() ||
      bytes.compare(bytes.size() - tail.size(), tail.size(), tail) != 0)
    return;
  std::ofstream(g_root / "save_entries" / name, std::ios::binary | std::ios::trunc)
      << bytes.substr(head_end + 1, bytes.size() - tail.size() - head_end - 1);
}

std::string entry(const std::string& key, const std::string& type, const std::string& value) {
  return "\"" + key + "\":{\"t\":\"" + type + "\",\"v\":" + value + "}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_save_corpus <folder>\n";
    return 2;
  }
  g_root = argv[1];
  std::filesystem::create_directories(g_root / "save_load");
  std::filesystem::create_directories(g_root / "save_entries");
  auto quiet = [](const std::string&) {};

  bv::SaveStore empty(quiet);
  put("good-empty.json", empty.serialize());

  bv::SaveStore scalars(quiet);
  scalars.SaveInt("CEBTYRY", 3);
  scalars.SaveInt("ITEMCOUNT", -2147483647 - 1);
  scalars.SaveLong("COIN", 9007199254740993LL);
  scalars.SaveFloat("CHARAHP", 0.1f);
  scalars.SaveFloat("ENEMYHP", -std::numeric_limits<float>::infinity());
  scalars.SaveString("NAME1", "无名氏 \"🐉\"\n");
  scalars.SaveString("ENEMY", "\xff\xfe");
  scalars.SaveString("0", "");
  put("good-scalars.json", scalars.serialize());

  bv::SaveStore records(quiet);
  auto item = std::make_shared<bv::EquipItem>();
  item->name = "铁剑";
  item->index = 1;
  item->mix_num = 4;
  item->rank = 3;
  item->damage = 12.5f;
  item->crit_dmg_rate = std::numeric_limits<float>::quiet_NaN();
  item->twohand = true;
  records.SaveEquip("ITEM1", *item);
  records.SaveDict("DICTITEM0", bv::DictData{"铁剑", "UI/Item/item001", "一把剑", item});
  records.SaveDict("DICTENEMY0", bv::DictData{"史莱姆", "UI/Monster/m01", "", nullptr});
  records.SaveInt("ITEMCOUNT", 1);
  const std::string good = records.serialize();
  put("good-records.json", good);

  // A player in town and a player in a run, for the fuzzer that starts the whole game.
  bv::SaveStore town(quiet);
  town.SaveString("GUIDE", "PASS");
  town.SaveInt("CEBTYRY", 4);
  for (int n = 1; n <= 4; ++n) {
    const std::string g = std::to_string(n);
    town.SaveString("NAME" + g, "勇者");
    town.SaveString("HEAD" + g, "Head" + g);
    if (n < 4) {
      town.SaveInt("CEBTYRY" + g + "LIEV", n % 2);
      town.SaveInt("DEADLEVEL" + g, 10 * n);
      town.SaveInt("HARD" + g, 0);
      town.SaveString("ENEMYNAME" + g, "史莱姆");
    }
  }
  for (int k = 1; k <= 3; ++k) {
    bv::EquipItem e = *item;
    e.index = k;
    e.rank = k;
    town.SaveEquip("ITEM" + std::to_string(k), e);
  }
  town.SaveInt("ITEMCOUNT", 3);
  town.SaveEquip("EQUIP0", *item);
  town.SaveDict("DICTITEM0", bv::DictData{"铁剑", "UI/Item/item001", "一把剑", item});
  town.SaveInt("DICTITEMCOUNT", 1);
  town.SaveLong("COIN", 123456);
  town.SaveInt("BAGCOUNT", 45);
  town.SaveInt("ALLLEVEL", 12);
  put("good-town.json", town.serialize());
  town.SaveInt("GAMING", 1);
  town.SaveInt("LEVEL", 12);
  town.SaveInt("HARD", 0);
  town.SaveInt("DROP", 2);
  town.SaveString("DROPNAME0", "碧玉剑");
  town.SaveString("DROPNAME1", "结晶体");
  town.SaveString("ENEMY", "史莱姆");
  town.SaveFloat("ENEMYHP", 10.0f);
  town.SaveInt("CHARALV", 3);
  put("good-run.json", town.serialize());

  put("bad-truncated.json", good.substr(0, good.size() / 2));
  std::string edited = good;
  edited[edited.find("\"mix_num\":4") + 10] = '5';
  put("bad-edited.json", edited, false);
  put("raw-int-range.json", bv::SaveStore::frame(entry("A", "int", "2147483648")));
  put("raw-float-range.json", bv::SaveStore::frame(entry("A", "float", "1e39")));
  put("raw-huge-number.json", bv::SaveStore::frame(entry("A", "long", "1e999")));
  put("raw-wrong-type.json", bv::SaveStore::frame(entry("A", "text", "5")));
  put("raw-record-field.json", bv::SaveStore::frame(entry("ITEM1", "equip", "{\"name\":1}")));
  put("raw-deep.json",
      bv::SaveStore::frame(entry("A", "int", std::string(3000, '[') + std::string(3000, ']'))));
  put("raw-bytes-marker.json", bv::SaveStore::frame(entry("A", "text", "{\"$bytes\":\"f\"}")));
  // A record written before some of its fields existed: it loads, taking their defaults.
  put("good-stale-record.json",
      bv::SaveStore::frame(entry("ITEM1", "equip", "{\"name\":\"旧剑\",\"rank\":2}") + ",\n" +
                           entry("ITEMCOUNT", "int", "1")));
  put("bad-no-entry-line.json", bv::SaveStore::frame(entry("A", "int", "1") + ",\nnot an entry"));
  return 0;
}
