#pragma once
// How a picture that is missing from the assets is drawn: every backend paints its stand-in
// from these colours, and the layout checks read them to know what a text sits on.
#include <cstdint>
#include <string_view>

#include "engine/geometry.h"

namespace eng {

// A colour from hue (degrees), saturation and value (0..1).
Color hsvColor(float hue, float s, float v);

// The stable hash (32-bit FNV-1a) a stand-in's look is drawn from, so a missing picture looks
// the same on every run and every backend.
uint32_t standInHash(std::string_view spritePath);

// The hue (0..359) a stand-in takes from its path, so each missing picture keeps its colour.
int standInHue(std::string_view spritePath);

// Whether the stand-in stretches to its rectangle (panels, bars, buttons); item pictures,
// rank frames, monsters and portraits keep a square shape instead.
bool standInStretches(std::string_view spritePath);

// A stretchable stand-in (a panel, a bar, a button) is a rounded rectangle with a thin rim
// and a flat inside.
Color standInPanelRim(std::string_view spritePath);
Color standInPanelFill(std::string_view spritePath);
// A locked picture ("…Lock") is drawn grey instead.
bool standInLocked(std::string_view spritePath);
inline constexpr Color kStandInLockedRim{168, 168, 168, 255};
inline constexpr Color kStandInLockedFill{143, 143, 143, 255};

}  // namespace eng
