/*
 * Looks up Chinese game texts in per-language JSON tables and falls back to the Chinese where an
 * entry is lacking. An instance loads its item, monster and term tables in the constructor, and
 * of() keeps one instance per folder and language. For whole item texts, statText cuts the
 * description off the end, sends the name line through the item table and matches the other lines
 * against label prefixes in the terms table.
 */
#include "platform/shown_text.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "equipment/number_text.h"

namespace bv {

namespace {

nlohmann::json readJson(const std::string& path, const eng::FileSource& files) {
  std::string text;
  if (!files.read(path, text)) return nlohmann::json::object();
  try {
    return nlohmann::json::parse(text);
  } catch (const std::exception&) {
    // Malformed JSON gives the same empty object as an unreadable file, so the callers' loops
    // simply find no entries.
    return nlohmann::json::object();
  }
}

void readEntries(const std::string& path, const eng::FileSource& files,
                 std::map<std::string, ShownText::Entry>& out) {
  const nlohmann::json table = readJson(path, files);
  // Values that are not objects are skipped. A missing name or desc is stored as an empty string,
  // which the lookups treat as untranslated.
  for (auto& [zh, v] : table.items())
    if (v.is_object()) out[zh] = {v.value("name", std::string()), v.value("desc", std::string())};
}

bool endsWith(const std::string& s, const std::string& tail) {
  // An empty tail counts as no match, so a text without a description is left whole.
  return !tail.empty() && s.size() >= tail.size() &&
         s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

ShownText::ShownText(const std::string& assetsDir, const std::string& lang,
                     const eng::FileSource& files)
    : lang_(lang) {
  if (lang == "zh") return;  // the game's own texts need no table
  const std::string base = assetsDir + "/locale/" + lang;
  readEntries(base + "_items.json", files, items_);
  readEntries(base + "_monsters.json", files, monsters_);
  const nlohmann::json terms = readJson(base + "_terms.json", files);
  for (auto& [zh, v] : terms.items())
    if (v.is_string()) terms_[zh] = v.get<std::string>();
}

const ShownText& ShownText::of(const eng::Engine& engine) {
  // One set of tables per assets folder and language; tests and the game read the same ones.
  static std::map<std::pair<std::string, std::string>, std::unique_ptr<ShownText>> cache;
  auto& e = const_cast<eng::Engine&>(engine);
  const std::string& dir = e.resources().assetsDir();
  const std::string& lang = e.localization().language();
  // The first request for a pair creates a null slot and fills it below. Slots are not erased, so
  // returned references stay valid, and a later engine with the same folder and language gets
  // these tables without its own files being read.
  auto& slot = cache[{dir, lang}];
  if (!slot) slot = std::make_unique<ShownText>(dir, lang, engine.files());
  return *slot;
}

bool ShownText::japanese(const eng::Engine& engine) {
  return const_cast<eng::Engine&>(engine).localization().language() == "ja";
}

bool ShownText::translated(const eng::Engine& engine) {
  return const_cast<eng::Engine&>(engine).localization().language() != "zh";
}

std::string ShownText::say(const eng::Engine& engine, const std::string& zh, const std::string& key,
                           const std::map<std::string, std::string>& args) {
  if (!translated(engine)) return zh;
  auto& loc = const_cast<eng::Engine&>(engine).localization();
  return loc.has(key) ? eng::Localization::format(loc.text(key), args) : zh;
}

std::string ShownText::fixed(const eng::Engine& engine, const std::string& zh) {
  return translated(engine) ? of(engine).term(zh) : zh;
}

std::string ShownText::englishGeneration(int generation) {
  if (generation >= 1 && generation <= 3999) {
    static constexpr std::pair<int, const char*> kRoman[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    std::string out;
    // Greedy from the largest value down. The subtractive pairs have their own rows, so 1994
    // becomes M, CM, XC, IV.
    for (auto [value, letters] : kRoman)
      for (; generation >= value; generation -= value) out += letters;
    return out;
  }
  // Past what Roman numerals write: 11th, 12th and 13th aside, the last digit picks the end.
  const int last = generation % 10, lastTwo = generation % 100;
  // 4011 ends in 11 and gets "th", while 4021 has last digit 1 and gets "st". Zero also comes this
  // way and gives "the 0th".
  const char* end = (lastTwo >= 11 && lastTwo <= 13) ? "th"
                    : last == 1                      ? "st"
                    : last == 2                      ? "nd"
                    : last == 3                      ? "rd"
                                                     : "th";
  return "the " + std::to_string(generation) + end;
}

std::string ShownText::generationName(const eng::Engine& engine, const std::string& name,
                                      int generation) {
  if (const_cast<eng::Engine&>(engine).localization().language() == "en")
    return name + " " + englishGeneration(generation);
  return name + bv::CenturtTransform(std::to_string(generation)) + "世";
}

std::string ShownText::marks(std::string text) const {
  if (lang_ != "en") return text;
  // English writes the card's marks in their Latin forms.
  static const std::pair<std::string_view, std::string_view> kMarks[] = {
      {"％", "%"}, {"　", " "},   {"：", ": "}, {"，", ", "},
      {"！", "!"}, {" 【", " ("}, {"】", ")"}};
  // Each pair runs over the whole text in table order. The wide space must become a plain one
  // before " 【" is searched, or a bracket after a wide space would not match. Searching resumes
  // behind the inserted text, so a replacement is not scanned again for the same mark.
  for (auto [from, to] : kMarks)
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  return text;
}

std::string ShownText::itemName(const std::string& zh) const {
  auto it = items_.find(zh);
  return it != items_.end() && !it->second.name.empty() ? it->second.name : zh;
}

std::string ShownText::itemDesc(const std::string& zhName, const std::string& zhDesc) const {
  // The key is the item's name; the Chinese description serves only as the fallback.
  auto it = items_.find(zhName);
  return it != items_.end() && !it->second.desc.empty() ? it->second.desc : zhDesc;
}

std::string ShownText::monsterName(const std::string& zh) const {
  auto it = monsters_.find(zh);
  return it != monsters_.end() && !it->second.name.empty() ? it->second.name : zh;
}

std::string ShownText::monsterDesc(const std::string& zhName, const std::string& zhDesc) const {
  auto it = monsters_.find(zhName);
  return it != monsters_.end() && !it->second.desc.empty() ? it->second.desc : zhDesc;
}

std::string ShownText::term(const std::string& zh) const {
  auto it = terms_.find(zh);
  return it != terms_.end() ? it->second : zh;
}

std::string ShownText::line(std::string_view zh) const {
  // The longest label that opens the line: "伤害上限 " before "伤害 ".
  const std::string* best = nullptr;
  // A key must be strictly longer than the best so far, so an empty key cannot win. Lengths are in
  // bytes, and the cut falls right after the matched key.
  size_t bestLen = 0;
  for (auto& [k, v] : terms_)
    if (k.size() > bestLen && zh.substr(0, k.size()) == k) {
      best = &v;
      bestLen = k.size();
    }
  if (!best) return marks(std::string(zh));
  // Only the remainder goes through marks(); the label is used exactly as the table has it.
  return *best + marks(std::string(zh.substr(bestLen)));
}

// Splits the text much as statText does, but collects what would stay Chinese: the description
// first, then the lines in order.
std::vector<std::string> ShownText::untranslated(const std::string& zh, const std::string& zhName,
                                                 const std::string& zhDesc) const {
  std::vector<std::string> out;
  std::string body = zh;
  if (endsWith(body, zhDesc)) {
    body.resize(body.size() - zhDesc.size());
    if (itemDesc(zhName, zhDesc) == zhDesc) out.push_back(zhDesc);
  }
  size_t start = 0;
  bool first = true;
  while (start < body.size()) {
    size_t nl = body.find('\n', start);
    std::string ln = body.substr(start, (nl == std::string::npos ? body.size() : nl) - start);
    start = nl == std::string::npos ? body.size() : nl + 1;
    if (first && !zhName.empty() && ln.compare(0, zhName.size(), zhName) == 0) {
      first = false;
      // For the name line, an entry in the item table is enough; without one the whole line is
      // reported, seal and rune included.
      if (items_.count(zhName) == 0) out.push_back(ln);
      continue;
    }
    first = false;
    // A line such as "+12.5%" has nothing to translate. An empty line also gives npos here and is
    // skipped.
    if (ln.find_first_not_of("0123456789.-+%E ") == std::string::npos) continue;
    bool known = false;
    // One matching prefix is enough, as in line(); the rest of the line is not checked.
    for (auto& [k, v] : terms_) known = known || ln.compare(0, k.size(), k) == 0;
    if (!known) out.push_back(ln);
  }
  return out;
}

std::string ShownText::statText(const std::string& zh, const std::string& zhName,
                                const std::string& zhDesc) const {
  std::string body = zh;
  std::string desc;
  if (endsWith(body, zhDesc)) {
    // Cut before the split, so a description with several lines is replaced as one block instead
    // of being matched line by line.
    body.resize(body.size() - zhDesc.size());
    desc = itemDesc(zhName, zhDesc);
  }
  std::string out;
  size_t start = 0;
  bool first = true;
  while (start <= body.size()) {
    size_t nl = body.find('\n', start);
    std::string_view ln(body.data() + start, (nl == std::string::npos ? body.size() : nl) - start);
    if (first && !zhName.empty() && ln.substr(0, zhName.size()) == zhName) {
      // The name line: the name, then the seal in [..] and the rune in 【..】.
      std::string rest(ln.substr(zhName.size()));
      // Only the word between the brackets is swapped: in " [天] 【飞翔】" first 天, then 飞翔, each
      // through term().
      for (auto [open, close] : {std::pair<std::string, std::string>{" [", "]"}, {" 【", "】"}}) {
        size_t a = rest.find(open);
        size_t b = a == std::string::npos ? a : rest.find(close, a + open.size());
        if (b != std::string::npos) {
          std::string word = rest.substr(a + open.size(), b - a - open.size());
          rest.replace(a + open.size(), word.size(), term(word));
        }
      }
      // marks() has to come after the bracket search, since in English it turns " 【" into " (" and
      // the rune would no longer be found.
      out += itemName(zhName) + marks(rest);
    } else if (!ln.empty()) {
      out += line(ln);
    }
    first = false;
    if (nl == std::string::npos) break;
    // Added only for a break found in the body, so blank lines and a final break before the
    // description survive.
    out += '\n';
    start = nl + 1;
  }
  return out + desc;
}

}  // namespace bv
