#pragma once
#include "core/dict_data.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace bv {

// The monster card of the collection book: a met monster's name, portrait and description.
class MonDes : public eng::Component {
 public:
  void onCreate() override;
  void onFrame() override;

  void Init(const DictData& dict);
  void CloseClick();

  eng::Button* btnClose = nullptr;
  eng::Text* txtName = nullptr;
  eng::Text* txtDes = nullptr;
  eng::Image* imgHead = nullptr;
};

}  // namespace bv
