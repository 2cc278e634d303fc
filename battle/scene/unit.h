#pragma once
#include "engine/ui.h"

namespace bv {

// A combatant's view on the battle screen: name, portrait, hit-point bar and floating text.
class Unit : public eng::Component {
 public:
};

// The hero's view: adds the level and the experience bar.
class Character : public Unit {
 public:
};

// The enemy's view.
class Enemy : public Unit {
 public:
};

}  // namespace bv
