#pragma once
// What the player reads in the chosen language. The game's texts are Chinese and stay so in
// the save, the keys and the collection book; when the player picks Japanese or English, the
// names and descriptions of items and monsters and the statistic lines of item and combatant
// texts are shown from that language's tables (assets/locale/<lang>_items.json,
// <lang>_monsters.json, <lang>_terms.json) instead.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_source.h"

namespace eng {
class Engine;
}

namespace bv {

class ShownText {
 public:
  // The tables of the language the player reads now, read once per assets folder and
  // language. Chinese has none: every text shows as the game holds it.
  static const ShownText& of(const eng::Engine& engine);
  // Whether the player reads Japanese now.
  static bool japanese(const eng::Engine& engine);
  // Whether the player reads a language other than the game's own Chinese.
  static bool translated(const eng::Engine& engine);
  // A message the code builds: the Chinese text itself, or in another language its label
  // `key` with the {tokens} filled from `args` (the Chinese text while that label is missing).
  static std::string say(const eng::Engine& engine, const std::string& zh, const std::string& key,
                         const std::map<std::string, std::string>& args = {});
  // A fixed Chinese text shown as it is, or in another language from its terms table.
  static std::string fixed(const eng::Engine& engine, const std::string& zh);
  // The generation name line: the name and the generation in the reader's form, "阿福三世"
  // in Chinese and Japanese, "Aldric III" in English.
  static std::string generationName(const eng::Engine& engine, const std::string& name,
                                    int generation);
  // The English generation: Roman numerals up to 3999 ("III"), an ordinal above ("the 4000th").
  static std::string englishGeneration(int generation);

  // Reads the three tables of `lang` under `assetsDir`/locale; a missing file leaves its
  // table empty.
  explicit ShownText(const std::string& assetsDir, const std::string& lang = "ja",
                     const eng::FileSource& files = eng::plainFiles());

  // A name or description in this language; the Chinese text itself when the table lacks it.
  std::string itemName(const std::string& zh) const;
  std::string itemDesc(const std::string& zhName, const std::string& zhDesc) const;
  std::string monsterName(const std::string& zh) const;
  std::string monsterDesc(const std::string& zhName, const std::string& zhDesc) const;
  // A short word of the game's texts (an element, a seal, a rune, a battle cry).
  std::string term(const std::string& zh) const;
  // A whole item or combatant text, line by line: the statistic labels and fixed lines in
  // this language, the item's name line and description from the tables (`zhName`, `zhDesc`:
  // the item's own, or empty for a combatant).
  std::string statText(const std::string& zh, const std::string& zhName = {},
                       const std::string& zhDesc = {}) const;

  // The lines of an item or combatant text that no table turns into this language (empty lines
  // and lines of numbers alone aside), for the completeness checks.
  std::vector<std::string> untranslated(const std::string& zh, const std::string& zhName = {},
                                        const std::string& zhDesc = {}) const;

  struct Entry {
    std::string name, desc;
  };
  const std::map<std::string, Entry>& items() const { return items_; }
  const std::map<std::string, Entry>& monsters() const { return monsters_; }
  const std::map<std::string, std::string>& terms() const { return terms_; }
  const std::string& language() const { return lang_; }
  // Chinese marks in a text ("％", "　", "【") in the form this language writes them; the
  // text itself in Chinese and Japanese.
  std::string marks(std::string text) const;

 private:
  std::string line(std::string_view zh) const;
  std::string lang_;
  std::map<std::string, Entry> items_;
  std::map<std::string, Entry> monsters_;
  // Chinese word or label -> this language, matched at the start of a line, longest first.
  std::map<std::string, std::string> terms_;
};

}  // namespace bv
