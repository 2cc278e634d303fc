#pragma once
// What the player reads in the chosen language. The game's texts are Chinese and stay so in
// the save, the keys and the collection book; when the player picks Japanese, the names and
// descriptions of items and monsters and the statistic lines of item and combatant texts are
// shown from our Japanese tables (assets/locale/ja_items.json, ja_monsters.json,
// ja_terms.json) instead.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Engine;
}

namespace bv {

class ShownText {
 public:
  // The tables of the assets folder, read once.
  static const ShownText& of(const eng::Engine& engine);
  // Whether the player reads Japanese now.
  static bool japanese(const eng::Engine& engine);
  // A message the code builds: the Chinese text itself, or in Japanese the label `key` of
  // the Japanese table with its {tokens} filled from `args`.
  static std::string say(const eng::Engine& engine, const std::string& zh, const std::string& key,
                         const std::map<std::string, std::string>& args = {});
  // A fixed Chinese text shown as it is, or in Japanese from the terms table.
  static std::string fixed(const eng::Engine& engine, const std::string& zh);

  // Reads the three tables under `assetsDir`/locale; a missing file leaves its table empty.
  explicit ShownText(const std::string& assetsDir);

  // A name or description in Japanese; the Chinese text itself when the table lacks it.
  std::string itemName(const std::string& zh) const;
  std::string itemDesc(const std::string& zhName, const std::string& zhDesc) const;
  std::string monsterName(const std::string& zh) const;
  std::string monsterDesc(const std::string& zhName, const std::string& zhDesc) const;
  // A short word of the game's texts (an element, a seal, a rune, a battle cry).
  std::string term(const std::string& zh) const;
  // A whole item or combatant text, line by line: the statistic labels and fixed lines in
  // Japanese, the item's name line and description from the tables (`zhName`, `zhDesc`:
  // the item's own, or empty for a combatant).
  std::string statText(const std::string& zh, const std::string& zhName = {},
                       const std::string& zhDesc = {}) const;

  // The lines of an item or combatant text that no table turns into Japanese (empty lines
  // and lines of numbers alone aside), for the completeness checks.
  std::vector<std::string> untranslated(const std::string& zh, const std::string& zhName = {},
                                        const std::string& zhDesc = {}) const;

  struct Entry {
    std::string name, desc;
  };
  const std::map<std::string, Entry>& items() const { return items_; }
  const std::map<std::string, Entry>& monsters() const { return monsters_; }
  const std::map<std::string, std::string>& terms() const { return terms_; }

 private:
  std::string line(std::string_view zh) const;
  std::map<std::string, Entry> items_;
  std::map<std::string, Entry> monsters_;
  // Chinese word or label -> Japanese, matched at the start of a line, longest first.
  std::map<std::string, std::string> terms_;
};

}  // namespace bv
