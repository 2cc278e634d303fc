#pragma once
#include <array>
#include <string>
#include <vector>

#include "battle_rules/battler.h"
#include "engine/ui.h"

namespace bv {

// What a floating text tells, which gives it its colour: a player reads the kind at a glance
// whatever the picture under it.
enum class TextKind { Damage, Heal, Poison, Status };

// A combatant's view on the battle screen: name, portrait, hit-point bar and floating text.
class Unit : public eng::Component {
 public:
  // Parts of the view, bound by name from its template.
  eng::Text* txtName = nullptr;
  eng::Text* txtHp = nullptr;
  eng::Text* txtReHp = nullptr;
  eng::Image* imgHp = nullptr;
  eng::Image* imgHead = nullptr;
  // The combatant shown; set by the battle.
  BattlerPtr battle;
  eng::Animator* atk = nullptr;

  void onCreate() override;
  void onFrame() override;

  // Writes the floating text in the colour of its kind, and plays its rise on the text's own
  // animator. Texts still rising keep rising: the new one starts above them, and past the
  // stack's cap the two oldest merge into one line.
  void showText(const std::string& text, TextKind kind);
  // The colour of each kind of floating text; every one reads against the texts' dark rim.
  static eng::Color kindColor(TextKind kind);
  // Takes every floating text off the view at once (a fallen foe's texts go with it).
  void clearTexts();
  // Every floating text still rising on this combatant, oldest first (the newest is txtReHp's).
  std::vector<std::string> risingTexts() const;
  // How many texts one combatant carries at once: fewer at the fastest speed.
  static int stackCap(float timeScale);
  // How far above its home the newest text may start: the cap's lines and a little room.
  static float stackBand(float timeScale, float line);
  // How many status marks a view can show (poison, stun, paralysis, blindness, fear, slowness,
  // armour break).
  static constexpr size_t kMarkCount = 7;
  // Real seconds a mark's icon stays at least, from the last moment the mark was carried.
  static constexpr double kMarkShownAtLeast = 1.0;
  // The status marks shown as icons right now, by icon name in row order.
  std::vector<std::string> shownMarks() const;
  // Plays a state on the figure's animator ("PlayerATK", "BeATK").
  void play(const std::string& state);
  // Tints the portrait with a damage material; the empty material removes the tint.
  void tint(const std::string& material);

 protected:
  // Hit-point text and bar, refreshed only while the combatant stands.
  void refreshHp();
  // The per-frame upkeep every view shares: finished texts go, the status icons follow.
  void refreshView();
  // Shows one icon per status mark the combatant carries, packed from the row's left end.
  void refreshMarks();

 private:
  void dropFinishedTrail();

  // A copy of an older text still rising, with its parts.
  struct Trail {
    eng::ObjectRef object;
    eng::Text* text = nullptr;
    eng::Animator* rise = nullptr;
  };
  // A copy of the newest text that goes on rising from where it is.
  Trail spawnTrail();

  // The older texts still rising, oldest first.
  std::vector<Trail> trail_;
  // The newest text's animator.
  eng::Animator* newestRise_ = nullptr;
  float textHomeY_ = 0.0f;
  // The numbers the hit-point text was last written from, and that text.
  float shownHp_ = 0.0f;
  float shownMax_ = 0.0f;
  std::string shownHpText_;
  eng::Object* marksRow_ = nullptr;
  // The status icons of the row, in the order of the marks.
  std::array<eng::ObjectRef, kMarkCount> markIcons_;
  // The real time until which each icon stays shown.
  std::array<double, kMarkCount> markUntil_{};
};

// The hero's view: adds the level and the experience bar, and opens the hero sheet when tapped.
class Character : public Unit {
 public:
  eng::Button* btnPlayer = nullptr;
  eng::Image* imgLevelSlider = nullptr;
  eng::Text* txtLevel = nullptr;
  eng::Text* txtLevelPer = nullptr;

  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  void PlayerClick();

  // The stored name cut to six characters (code points, never bytes), with "..." when cut.
  static std::string displayName(const std::string& stored);

 private:
  // The name line, written again when the player picks another language mid-run (English
  // writes the generation its own way).
  void showName();
  std::string name_;
  int32_t generation_ = 1;
  std::string nameLanguage_;
};

// The enemy's view.
class Enemy : public Unit {
 public:
  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  // Shows the combatant's name and portrait (at the picture's own size).
  void showIdentity();
};

}  // namespace bv
