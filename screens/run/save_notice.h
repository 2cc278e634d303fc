#pragma once
// The small notice that tells the player their progress is not reaching the disk: shown over
// every screen while the save cannot be written (or could not be read at start), never in the
// way of a tap, and gone as soon as a save succeeds.
#include "engine/object.h"
#include "engine/ui.h"

namespace bv {

class SaveNotice : public eng::Component {
 public:
  // Label keys of the two notices.
  static constexpr const char* kFailedKey = "save.failed";
  static constexpr const char* kUnreadableKey = "save.unreadable";

  void onCreate() override;
  void onFrame() override;

  // The notice line; hidden while saving works.
  eng::Object* txtSaveNotice = nullptr;

 private:
  void show(const char* key);
  const char* shown_ = nullptr;
};

}  // namespace bv
