#include "platform/desktop_video_shell.h"

#include <string>

#include "core/game_manager.h"
#include "engine/ui.h"

namespace bv {

namespace {

eng::Object* addChild(eng::Object* parent, const char* name, eng::Rect rect) {
  eng::Object* o = parent->addChild(name);
  o->rect = rect;
  return o;
}

// A text of the label tables, white on the overlay.
void addLabel(eng::Object* parent, const char* name, eng::Rect rect, const char* key, int size) {
  eng::Object* o = addChild(parent, name, rect);
  auto* text = o->add<eng::Text>();
  text->size = size;
  text->color = {255, 255, 255, 255};
  o->add<eng::LocalizedText>()->setKey(key);
}

void addAnswer(eng::Object* parent, const char* name, eng::Rect rect, const char* key) {
  eng::Object* button = addChild(parent, name, rect);
  button->add<eng::Image>()->setColor({90, 90, 90, 255});
  button->add<eng::Button>();
  addLabel(button, "txtLabel", {0, 0, rect.w, rect.h}, key, 32);
}

}  // namespace

void DesktopVideoShell::showVideo() {
  if (!engine_) return;
  if (engine_->find(kRootName)) return;
  eng::Engine& e = *engine_;
  e.beginBuild();
  eng::Object* root = e.createRoot(kRootName);
  root->rect = {0, 0, eng::kRefWidth, eng::kRefHeight};

  // The full-screen picture is a pointer target, so nothing beneath it can be tapped.
  eng::Object* back = addChild(root, "imgBack", {0, 0, eng::kRefWidth, eng::kRefHeight});
  back->add<eng::Image>()->setColor({0, 0, 0, 230});

  eng::Object* title = addChild(root, "txtTitle", {60, 520, 600, 80});
  auto* titleText = title->add<eng::Text>();
  titleText->setText("VIDEO");
  titleText->size = 48;
  titleText->color = {255, 255, 255, 255};

  eng::Object* count = addChild(root, "txtCount", {60, 620, 600, 120});
  auto* countText = count->add<eng::Text>();
  countText->size = 96;
  countText->color = {255, 255, 255, 255};

  eng::Object* close = addChild(root, "btnClose", {600, 40, 80, 80});
  auto* closeImage = close->add<eng::Image>();
  closeImage->setColor({200, 200, 200, 255});
  closeImage->setMaterial(eng::kGrayMaterial);
  // Locked and grey until play() reaches kClosableAfterSeconds, where it makes the button
  // interactable and drops the grey material.
  close->add<eng::Button>()->interactable = false;
  eng::Object* closeLabel = addChild(close, "txtClose", {0, 0, 80, 80});
  auto* label = closeLabel->add<eng::Text>();
  label->setText("X");
  label->color = {255, 255, 255, 255};

  // Asked when the player closes before the reward is earned.
  eng::Object* ask = addChild(root, "askClose", {60, 780, 600, 400});
  ask->add<eng::Image>()->setColor({40, 40, 40, 250});
  addLabel(ask, "txtAsk", {30, 30, 540, 200}, "video.closeAsk", 34);
  addAnswer(ask, "btnCloseYes", {40, 270, 240, 90}, "video.closeYes");
  addAnswer(ask, "btnCloseNo", {320, 270, 240, 90}, "video.closeNo");
  ask->setActive(false);

  // The overlay lies over every screen and takes the back key from them.
  root->takesBack = true;
  // The buttons must exist under their exact names by the time onCreate runs, because it uses the
  // results of find without a null check.
  root->add<VideoStandInPanel>();
  e.endBuild();
}

void VideoStandInPanel::onCreate() {
  eng::Object* close = object().find("btnClose");
  close->get<eng::Button>()->addClick([this] { CloseClick(); });
  askClose_ = object().find("askClose");
  askClose_->find("btnCloseYes")->get<eng::Button>()->addClick([this] { CloseYesClick(); });
  askClose_->find("btnCloseNo")->get<eng::Button>()->addClick([this] { CloseNoClick(); });
}

void VideoStandInPanel::onFrame() {
  if (!engine().backPressedFor(object())) return;
  // The question on top closes first, as keep watching; otherwise the key is the close
  // button, which does nothing while it is locked.
  if (askClose_->activeSelf()) {
    CloseNoClick();
  } else if (closable()) {
    CloseClick();
  }
}

// Reads the state of the button itself, so the back key and a tap unlock at the same moment.
bool VideoStandInPanel::closable() const {
  return object().find("btnClose")->get<eng::Button>()->interactable;
}

void VideoStandInPanel::onShow() {
  startRoutine(play());
}

eng::Task VideoStandInPanel::play() {
  constexpr int kLength = DesktopVideoShell::kLengthSeconds;
  // Each pass publishes the count and then waits a second: the first shows 15 with played_ at 0,
  // and the pass with elapsed 5 shows 10 and unlocks the button.
  for (int elapsed = 0; elapsed < kLength; ++elapsed) {
    played_ = elapsed;
    left_ = kLength - elapsed;
    showCount();
    if (elapsed == DesktopVideoShell::kClosableAfterSeconds) {
      eng::Object* close = object().find("btnClose");
      close->get<eng::Button>()->interactable = true;
      close->get<eng::Image>()->setMaterial("");
    }
    co_await eng::waitReal(1.0);
  }
  // The loop leaves played_ at 14 and left_ at 1, so the final values are set here.
  played_ = kLength;
  left_ = 0;
  showCount();
  finish();
}

void VideoStandInPanel::showCount() {
  object().find("txtCount")->get<eng::Text>()->setText(std::to_string(left_));
}

void VideoStandInPanel::CloseClick() {
  // played_ holds whole seconds: a close after 9.9 seconds still sees 9 and asks, while one at 10
  // finishes at once. The count goes on behind the question, so the video can also end while it is
  // open.
  if (played_ >= DesktopVideoShell::kRewardAfterSeconds) {
    finish();
    return;
  }
  askClose_->setActive(true);
}

void VideoStandInPanel::CloseYesClick() {
  finish();
}

void VideoStandInPanel::CloseNoClick() {
  askClose_->setActive(false);
}

void VideoStandInPanel::finish() {
  // The flag lets only the first ending through. It is set before the callback, so a call that
  // returns here from inside AdvCallBack does nothing. The game gets the same call for a full
  // video and an early close, and has to judge the reward itself.
  if (answered_) return;
  answered_ = true;
  object().destroy();
  if (GameManager::instance) GameManager::instance->AdvCallBack();
}

}  // namespace bv
