/*
 * Turns three JSON tables into a list of drawing jobs, matching the first two against the game's
 * item and monster catalogs. Each job starts with default colours, style and size taken from its
 * catalog row or the interface defaults, and the table entry then overrides what it names.
 * Problems are collected as messages in the plan and do not stop the work, so a returned plan can
 * hold good jobs and errors side by side. The item catalog has to be built first, because the
 * monster catalog is made from it.
 */
#include "tools/art/art_plan.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "battle_rules/monster_catalog.h"
#include "equipment/item_catalog.h"

namespace bv::art {

namespace {

// Fire, nature, thunder, holy, ghost: the colours the damage numbers use, deepened so a light
// icon stands out on them.
const Rgb kElement[6] = {{0.42f, 0.4f, 0.38f},  {0.78f, 0.22f, 0.14f}, {0.22f, 0.56f, 0.2f},
                         {0.16f, 0.42f, 0.82f}, {0.8f, 0.62f, 0.1f},   {0.45f, 0.24f, 0.66f}};
// Weapon, shield, armour, accessory, carried item: muted earth tones, so an element reads as
// the louder signal.
const Rgb kSlot[5] = {{0.5f, 0.36f, 0.3f},
                      {0.33f, 0.4f, 0.48f},
                      {0.42f, 0.4f, 0.34f},
                      {0.28f, 0.44f, 0.42f},
                      {0.44f, 0.34f, 0.46f}};
const Rgb kIvory{0.97f, 0.94f, 0.87f};
const Rgb kSlate{0.3f, 0.33f, 0.38f};

// A missing or malformed table becomes an empty object plus one error, so the caller can go on
// looking up keys; every catalog row then reports its own missing picture as well.
nlohmann::json readTable(const std::string& path, std::vector<std::string>& errors) {
  std::ifstream in(path);
  if (!in) {
    errors.push_back("no table at " + path);
    return nlohmann::json::object();
  }
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // check catches.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    errors.push_back(path + " is not a JSON object");
    return nlohmann::json::object();
  }
  return j;
}

// An entry is an icon name, or {"icon": name, "tint": "#rrggbb", "bold": pixels}.
bool readEntry(const nlohmann::json& e, Job& job, std::string& error) {
  // These refer into the job, so a refused entry may already have changed it; callers must drop
  // the job when this returns false.
  std::string& icon = job.icon;
  Rgb& tint = job.tint;
  if (e.is_string()) {
    icon = e.get<std::string>();
    return true;
  }
  if (!e.is_object() || !e.contains("icon") || !e["icon"].is_string()) {
    error = "wants an icon name or {\"icon\": …}";
    return false;
  }
  icon = e["icon"].get<std::string>();
  if (e.contains("tint") &&
      (!e["tint"].is_string() || !parseColour(e["tint"].get<std::string>(), tint))) {
    error = "tint is not #rrggbb";
    return false;
  }
  if (e.contains("bold")) {
    // The type is tested first because reading a non-number as a float throws. Both 0 and 4 are
    // accepted.
    if (!e["bold"].is_number() || e["bold"].get<float>() < 0 || e["bold"].get<float>() > 4) {
      error = "bold wants 0 to 4 pixels";
      return false;
    }
    job.bold = e["bold"].get<float>();
  }
  return true;
}

bool isNote(const std::string& key) {
  return !key.empty() && key[0] == '_';
}

}  // namespace

// The element wins over the slot: element 3 in slot 0 takes kElement[3], while element 0 in slot 0
// takes kSlot[0]. A slot outside 0 to 4 falls back to the last slot colour, which keeps the index
// in range.
Rgb itemBackground(int element, int pos) {
  if (element >= 1 && element <= 5) return kElement[element];
  return kSlot[pos >= 0 && pos < 5 ? pos : 4];
}

Rgb monsterBackground(int element) {
  if (element >= 1 && element <= 5) return kElement[element];
  return kSlate;
}

Plan planPictures(const std::string& dir) {
  Plan plan;
  nlohmann::json items = readTable(dir + "/items.json", plan.errors);
  nlohmann::json monsters = readTable(dir + "/monsters.json", plan.errors);
  nlohmann::json ui = readTable(dir + "/ui.json", plan.errors);

  ItemCatalog catalog = ItemList();
  std::set<std::string> known;
  // Rows that share a name share one table entry, but each still gets a job for its own image
  // path.
  for (const ItemPtr& it : catalog.rows) {
    known.insert(it->name);
    if (!items.contains(it->name)) {
      plan.errors.push_back("items.json has no picture for \"" + it->name + "\"");
      continue;
    }
    Job j;
    j.path = it->image;
    j.what = it->name;
    j.style = it->image.find("/Boss/") != std::string::npos ? Style::Treasure : Style::Item;
    // Set before the entry is read, since an entry without a tint leaves this one standing.
    j.tint = kIvory;
    j.background = itemBackground(it->element, it->pos);
    j.size = kItemSide;
    std::string err;
    if (!readEntry(items[it->name], j, err))
      plan.errors.push_back("items.json, \"" + it->name + "\": " + err);
    else
      plan.jobs.push_back(j);
  }
  // The check the other way round: a misspelt or outdated key would otherwise go unnoticed.
  for (auto& [name, v] : items.items())
    if (!isNote(name) && !known.count(name))
      plan.errors.push_back("items.json names \"" + name + "\", which no catalog row is");

  // Emptied so that an item's name cannot excuse an unknown key among the monsters.
  known.clear();
  MonsterCatalog bestiary = EnemyList(catalog);
  for (const BattlerPtr& m : bestiary.rows) {
    known.insert(m->name);
    if (!monsters.contains(m->name)) {
      plan.errors.push_back("monsters.json has no picture for \"" + m->name + "\"");
      continue;
    }
    Job j;
    j.path = m->image;
    j.what = m->name;
    j.style = m->boss ? Style::Boss : Style::Monster;
    j.background = monsterBackground(m->element());
    // Light icons, warmed towards the element so monsters of one element look akin.
    j.tint = m->boss ? Rgb{1.0f, 0.88f, 0.78f} : Rgb{0.93f, 0.93f, 0.9f};
    j.size = kMonsterSide;
    std::string err;
    if (!readEntry(monsters[m->name], j, err))
      plan.errors.push_back("monsters.json, \"" + m->name + "\": " + err);
    else
      plan.jobs.push_back(j);
  }
  for (auto& [name, v] : monsters.items())
    if (!isNote(name) && !known.count(name))
      plan.errors.push_back("monsters.json names \"" + name + "\", which no monster is");

  // The interface's pictures, by resource path: {"icon", "style", "size", "tint",
  // "background"}.
  static const std::map<std::string, Style> kStyles = {
      {"plain", Style::Plain}, {"portrait", Style::Portrait}, {"item", Style::Item}};
  for (auto& [path, e] : ui.items()) {
    if (isNote(path)) continue;
    if (path == "crown") {
      if (e.is_string()) plan.crownIcon = e.get<std::string>();
      continue;
    }
    Job j;
    j.path = path;
    j.what = path;
    j.tint = kIvory;
    j.background = kSlate;
    std::string err;
    if (!readEntry(e, j, err)) {
      plan.errors.push_back("ui.json, \"" + path + "\": " + err);
      continue;
    }
    // Handled ahead of the style and size checks, so this entry needs neither.
    if (path == "appIcon") {
      // Drawn into the files of every launcher (app_icon.h), not at a resource path.
      if (e.contains("background") &&
          (!e["background"].is_string() ||
           !parseColour(e["background"].get<std::string>(), j.background))) {
        plan.errors.push_back("ui.json, \"appIcon\": background is not #rrggbb");
        continue;
      }
      j.what = "the app's icon";
      plan.appIcon = j;
      plan.hasAppIcon = true;
      continue;
    }
    auto style = kStyles.find(e.value("style", "plain"));
    if (style == kStyles.end()) {
      plan.errors.push_back("ui.json, \"" + path + "\": unknown style");
      continue;
    }
    j.style = style->second;
    j.size = e.value("size", 0);
    // An entry without a size reads as 0 and is refused here, so every picture that gets this far
    // must state one.
    if (j.size < 8 || j.size > 1024) {
      plan.errors.push_back("ui.json, \"" + path + "\": size wants 8 to 1024 pixels");
      continue;
    }
    if (e.contains("background") &&
        (!e["background"].is_string() ||
         !parseColour(e["background"].get<std::string>(), j.background))) {
      plan.errors.push_back("ui.json, \"" + path + "\": background is not #rrggbb");
      continue;
    }
    plan.jobs.push_back(j);
  }
  return plan;
}

}  // namespace bv::art
