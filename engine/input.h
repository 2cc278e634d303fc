#pragma once
// Input events a backend feeds the engine: a single pointer (touch or mouse), the back key
// (Escape on the desktop) and text typed into the focused input.
#include <string>

#include "engine/geometry.h"

namespace eng {

struct InputEvent {
  enum class Type { PointerDown, PointerMove, PointerUp, Back, Text, Backspace, Submit };
  Type type = Type::PointerMove;
  Vec2 pos;          // reference coordinates, for pointer events
  std::string text;  // UTF-8, for Text
};

}  // namespace eng
