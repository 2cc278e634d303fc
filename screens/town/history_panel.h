#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "screens/town/library_panel.h"

namespace bv {

// One row of the history or the cemetery: a past generation's portrait, name line and how far
// it got (and, in the cemetery, by whose hand it died).
class HistoryPre : public eng::Component {
 public:
  void onCreate() override;

  void Init(int i);
  // The label of a run's mode: 0 to 3, empty for any other value.
  static std::string hardLabel(int32_t mode);

  eng::Image* imgHead = nullptr;
  eng::Text* txtName = nullptr;
  eng::Text* txtProgress = nullptr;
  std::string hard;
};

// A list of past generations, newest first, in pages; which ones it lists is up to the screen.
class GenerationListPanel : public eng::Component {
 public:
  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  void CloseClick();

  eng::Button* btnClose = nullptr;
  std::vector<eng::Object*> pre;
  eng::Object* content = nullptr;

  const RecordPager& pages() const { return pages_; }

 protected:
  // The stored ending ("LIEV": 1 went home alive, 0 died) of the generations listed here.
  virtual int32_t listedEnding() const = 0;

 private:
  void destroyRows();
  void turn(int step);
  RecordPager pages_;
};

// The history: the past generations that went home alive.
class HistoryPanel : public GenerationListPanel {
 protected:
  int32_t listedEnding() const override { return 1; }
};

}  // namespace bv
