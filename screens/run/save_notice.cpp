#include "screens/run/save_notice.h"

#include "core/game_data.h"
#include "screens/run/ui_manager.h"

namespace bv {

void SaveNotice::onCreate() {
  txtSaveNotice = bindObject(object(), "txtSaveNotice");
  txtSaveNotice->setActive(false);
}

void SaveNotice::onFrame() {
  SaveStore* store = GameData::file.get();
  if (!store) return;
  // What the save's writer found is told before the notice reads it, whichever of the
  // frame's steps runs first.
  store->poll();
  // A save that could not be read is never written over in this session: that line says
  // both. Otherwise the notice stays while syncs fail and goes with the first that succeeds.
  if (!store->lastOpen().unreadable.empty()) {
    show(kUnreadableKey);
  } else {
    show(store->syncFailing() ? kFailedKey : nullptr);
  }
}

void SaveNotice::show(const char* key) {
  if (key == shown_) return;
  shown_ = key;
  txtSaveNotice->setActive(key != nullptr);
  if (!key) return;
  if (auto* label = txtSaveNotice->get<eng::LocalizedText>()) label->setKey(key);
}

}  // namespace bv
