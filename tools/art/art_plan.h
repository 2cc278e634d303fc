#pragma once
// What the art step draws: one job per picture the game asks for, from our mapping tables
// (item name to icon, monster name to icon, and the interface's own pictures) and the game's
// catalogs, which give each picture its resource path, slot, element and whether it is a boss.
#include <string>
#include <vector>

#include "tools/art/compose.h"

namespace bv::art {

struct Job {
  std::string path;  // resource path without ".png", e.g. "UI/Item/item001"
  std::string icon;  // icon name in the set
  Style style = Style::Item;
  Rgb tint;
  Rgb background;
  int size = 96;     // side of the 1x picture; the 2x picture is twice that
  float bold = 0;    // extra stroke width for icons of thin lines, in pixels of a 96-pixel picture
  std::string what;  // the item's or monster's name, for messages
};

// Sides of the 1x pictures: what the layouts draw them at (an item in a bag cell, a monster in
// the collection book's cell, a hero's face on the portrait buttons).
inline constexpr int kItemSide = 96;
inline constexpr int kMonsterSide = 100;

struct Plan {
  std::vector<Job> jobs;
  std::vector<std::string> errors;  // names the tables lack or do not know, bad entries
  // Icons that boss pictures wear over the top edge.
  std::string crownIcon;
  // The app's launcher icon (ui.json's "appIcon": icon, tint, background), when it has one.
  bool hasAppIcon = false;
  Job appIcon;
};

// Reads items.json, monsters.json and ui.json from `tablesDir`.
Plan planPictures(const std::string& tablesDir);

// The background colour of an item: its attack element's when it has one, else its slot's;
// and of a monster: its first element's, else a neutral slate.
Rgb itemBackground(int element, int pos);
Rgb monsterBackground(int element);

}  // namespace bv::art
