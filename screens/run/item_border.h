#pragma once
#include "engine/ui.h"

namespace bv {

// An item cell: the item's picture, its rank frame and its lock and red marks.
class ltemBorder : public eng::Component {
 public:
};

// The draggable picture of an item cell.
class ItemMoved : public eng::Component {
 public:
};

// A drop zone for dragged item pictures.
class ItemCollider : public eng::DropZone {
 public:
};

}  // namespace bv
