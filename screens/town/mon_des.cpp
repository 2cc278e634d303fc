/*
 * Shows one dictionary entry on a card that lives for a single reading: Init fills it, and closing
 * destroys the whole object.
 */
#include "screens/town/mon_des.h"

#include "platform/shown_text.h"
#include "screens/run/ui_manager.h"

namespace bv {

void MonDes::onCreate() {
  const eng::Object& card = object();
  btnClose = bindElement<eng::Button>(card, "btnClose");
  txtName = bindElement<eng::Text>(card, "txtName");
  txtDes = bindElement<eng::Text>(card, "txtDes");
  imgHead = bindElement<eng::Image>(card, "imgHead");
  btnClose->addClick([this] { CloseClick(); });
  // A card lies over the collection book: the back key closes the card first.
  object().takesBack = true;
}

void MonDes::onFrame() {
  if (UIManager::backKeyPressed(*this)) CloseClick();
}

// Items and monsters have separate translations, both looked up by the entry's own name, so
// dict.item picks the table. A reader of the untranslated game gets the entry's texts as they are.
void MonDes::Init(const DictData& dict) {
  if (ShownText::translated(engine())) {
    const ShownText& tr = ShownText::of(engine());
    txtName->setText(dict.item ? tr.itemName(dict.name) : tr.monsterName(dict.name));
    txtDes->setText(dict.item ? tr.itemDesc(dict.name, dict.desc)
                              : tr.monsterDesc(dict.name, dict.desc));
  } else {
    txtName->setText(dict.name);
    txtDes->setText(dict.desc);
  }
  imgHead->setSprite(dict.image);
}

void MonDes::CloseClick() {
  object().destroy();
}

}  // namespace bv
