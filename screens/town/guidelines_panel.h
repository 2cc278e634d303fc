#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"

namespace bv {

// The first-start guide: the hero's name and portrait.
class GuidelinesPanel : public eng::Component {
 public:
  static constexpr const char* kNoName = "无名氏";

  void onCreate() override;
  void onFrame() override;

  void inputNameEnd(const std::string& e);
  void SetNameClick();
  void HeadClick(int32_t b);
  void SetHeadClick();

  eng::Object* imgHeadBorder = nullptr;
  eng::Object* guidelines3 = nullptr;
  eng::Object* guidelines1 = nullptr;
  eng::Object* fuidelines2 = nullptr;
  eng::TextInput* inputName = nullptr;
  eng::Button* btnSetName = nullptr;
  std::vector<eng::Button*> btnHead;
  std::vector<eng::Image*> imgBorder;
  eng::Button* btnSetHead = nullptr;
  int32_t headInd = 0;
  std::optional<std::string> name;

 private:
  void finish();
  // The press count when the last step was shown: a later press closes the guide.
  uint64_t lastStepShownAt_ = 0;
};

}  // namespace bv
