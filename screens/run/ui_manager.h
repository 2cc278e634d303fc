#pragma once
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>

#include "engine/object.h"
#include "screens/run/battle_screens.h"

namespace bv {

class BackPanel;
class BagPanel;
class BuyPanel;
class DeadPanel;
class EnChantPanel;
class ForgingPanel;
class FreeCoinPanel;
class FullBagPanel;
class GamePanel;
class LibraryPanel;
class MenuPanel;
class SyntheticPanel;

// The registry of every screen, and what the player sees first: the guide for a new player,
// the in-run screen when a run was interrupted, or else the menu.
class UIManager : public eng::Component {
 public:
  // The first one created; cleared when that one goes.
  static UIManager* instance;

  ~UIManager() override;
  // Layout: each screen field names its root object ({"menuPanel": "MenuPanel", ...}).
  void configure(const nlohmann::json& data) override;
  void onCreate() override;
  void onStart() override;
  void onFrame() override;

  // Whether the phone's back key was pressed this frame for `screen` on a platform that has
  // one (Android, and the desktop, whose Escape key stands for it; an iPhone has none). The
  // key goes to the topmost shown screen or card alone: `screen` hears it only when the
  // screen or card it sits on is the one on top.
  static bool backKeyPressed(const eng::Component& screen);

  // The short note after a video: what it gave, or that it gave nothing. It goes at the next
  // tap or after a few seconds.
  static constexpr const char* kRewardNote = "txtReward";
  static constexpr double kRewardNoteSeconds = 3.0;
  static void showRewardNote(eng::Engine& engine, const std::string& text);
  // The same, from a label with its tokens filled in.
  static void showRewardLabel(eng::Engine& engine, const std::string& key,
                              const std::map<std::string, std::string>& tokens = {});

  // Screen roots, shown and hidden by activating them.
  eng::Object* menuPanel = nullptr;
  eng::Object* bulletinboardPanel = nullptr;
  eng::Object* historyPanel = nullptr;
  eng::Object* backPanel = nullptr;
  eng::Object* libraryPanel = nullptr;
  eng::Object* gamePanel = nullptr;
  eng::Object* guidelinesPanel = nullptr;
  eng::Object* deadPanel = nullptr;
  eng::Object* cemeteryPanel = nullptr;
  eng::Object* informationPanel = nullptr;
  eng::Object* bagPanel = nullptr;
  eng::Object* deadOneselfPanel = nullptr;
  eng::Object* setPanel = nullptr;
  eng::Object* ifBackPanel = nullptr;
  eng::Object* freeCoinPanel = nullptr;
  eng::Object* equipmentPanel = nullptr;
  eng::Object* buyPanel = nullptr;
  eng::Object* syntheticPanel = nullptr;
  eng::Object* forgingPanel = nullptr;
  eng::Object* enchantPanel = nullptr;
  eng::Object* fullBagPanel = nullptr;
  eng::Object* winPanel = nullptr;
  eng::Object* dayGiftPanel = nullptr;
  eng::Object* selectGamePanel = nullptr;
  eng::Object* advEquipPanel = nullptr;
  eng::Object* sellEquipPanel = nullptr;
  eng::Object* txtNoAdv = nullptr;

  // The controllers other screens write into, taken from the roots above at creation.
  FreeCoinPanel* freeCoin = nullptr;
  MenuPanel* menu = nullptr;
  BagPanel* bag = nullptr;
  BuyPanel* buy = nullptr;
  SyntheticPanel* Synthetic = nullptr;
  ForgingPanel* forging = nullptr;
  EnChantPanel* enChant = nullptr;
  GamePanel* game = nullptr;
  FullBagPanel* fullBag = nullptr;
  BackPanel* back = nullptr;
  DeadPanel* dead = nullptr;
  LibraryPanel* library = nullptr;

 private:
  // The screens as the battle sees them, installed while this registry is the one.
  BattleScreens battleScreens_;
  RunScreens* previousScreens_ = nullptr;
  bool installedScreens_ = false;

  struct ScreenField {
    const char* field;
    eng::Object* UIManager::*slot;
  };
  static const ScreenField kScreenFields[27];
  std::string names_[27];
};

// Binding a screen's elements by name: the first descendant of that name, with the component
// the controller needs. A layout that lacks one is an error naming the screen and the element.
template <class T>
T* bindElement(const eng::Object& screen, const std::string& name) {
  eng::Object* o = screen.findDeep(name);
  if (!o) throw std::runtime_error(screen.name() + ": no element \"" + name + "\"");
  T* c = o->get<T>();
  if (!c)
    throw std::runtime_error(screen.name() + ": element \"" + name + "\" lacks its component");
  return c;
}

inline eng::Object* bindObject(const eng::Object& screen, const std::string& name) {
  eng::Object* o = screen.findDeep(name);
  if (!o) throw std::runtime_error(screen.name() + ": no element \"" + name + "\"");
  return o;
}

}  // namespace bv
