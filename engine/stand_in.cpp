/*
 * Turns a picture's path into a repeatable look. The path is hashed, the hash picks a hue, and
 * fixed saturation and value settings make a muted rim and a paler fill from it. Paths ending in
 * "Lock" take fixed greys instead, and a separate prefix test decides the shape. No state is kept
 * between calls, so the same path gives the same answer in any order.
 */
#include "engine/stand_in.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

namespace {
unsigned char unit(float v) {
  // Clamping first keeps the cast within 0..255, and the added half rounds instead of cutting off:
  // 0.5 gives 128.
  return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

uint32_t standInHash(std::string_view s) {
  uint32_t h = 2166136261u;
  for (char c : s) {
    // The cast makes bytes above 127 hash alike whether plain char is signed or not.
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return h;
}

Color hsvColor(float h, float s, float v) {
  // Hue 210 becomes 3.5: sector 3, half way through, so red is lowest, blue is full and green is
  // falling.
  h = std::fmod(h, 360.0f) / 60.0f;
  int i = static_cast<int>(h);
  float f = h - static_cast<float>(i);
  float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  float r = v, g = p, b = q;
  switch (i) {
    case 0:
      r = v, g = t, b = p;
      break;
    case 1:
      r = q, g = v, b = p;
      break;
    case 2:
      r = p, g = v, b = t;
      break;
    case 3:
      r = p, g = q, b = v;
      break;
    case 4:
      r = t, g = p, b = v;
      break;
    // Sector 5 keeps the values set before the switch.
    default:
      break;
  }
  return {unit(r), unit(g), unit(b), 255};
}

int standInHue(std::string_view path) {
  return static_cast<int>(standInHash(path) % 360);
}

bool standInStretches(std::string_view path) {
  static constexpr std::string_view kSquare[] = {
      "UI/Item/Boss/ItemB",
      "UI/Item/item",
      "UI/UI/NewlyIncreasedAt0826/Xing",
      "UI/UI/NewlyIncreasedAt0826/GeneralEquipment",
      "UI/Enemy/Boss/Boss",
      "UI/Enemy/Monster/Enemy",
      "UI/Head/Head",
  };
  for (std::string_view p : kSquare)
    if (path.substr(0, p.size()) == p) return false;
  return true;
}

bool standInLocked(std::string_view path) {
  return path.size() >= 4 && path.substr(path.size() - 4) == "Lock";
}

Color standInPanelRim(std::string_view path) {
  if (standInLocked(path)) return kStandInLockedRim;
  return hsvColor(static_cast<float>(standInHue(path)), 0.32f, 0.66f);
}

Color standInPanelFill(std::string_view path) {
  if (standInLocked(path)) return kStandInLockedFill;
  return hsvColor(static_cast<float>(standInHue(path)), 0.14f, 0.90f);
}

}  // namespace eng
