/*
 * Binds the battle screen's text, images and animators to a battler and keeps them up to date.
 * onCreate() looks the parts up by path, onStart() reads the battler, and onFrame() refreshes the
 * hit points from it, so the battler has to be attached before onStart() for its name or level to
 * show. The hero's view also loads the hero's stored name and portrait and hands the worn
 * equipment to the battler.
 */
#include "battle/scene/unit.h"

#include <stdexcept>

#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "equipment/number_text.h"
#include "screens/run/ui_manager.h"

namespace bv {

namespace {

template <class T>
T* part(eng::Object& root, const char* path) {
  // A missing object or component throws while the view is being created, which is why the methods
  // below use most of these pointers without a check.
  eng::Object* o = root.findDeep(path);
  if (!o) throw std::runtime_error(root.path() + ": the view has no \"" + std::string(path) + "\"");
  T* c = o->get<T>();
  if (!c) throw std::runtime_error(root.path() + "/" + path + ": missing component");
  return c;
}

// The colour a floating number takes under each damage material.
eng::Color materialColor(const std::string& material) {
  struct Row {
    const char* material;
    eng::Color color;
  };
  static const Row kRows[] = {
      {"Materical/White", {255, 255, 255, 255}}, {"Materical/Red", {235, 64, 52, 255}},
      {"Materical/Green", {80, 200, 90, 255}},   {"Materical/Blue", {70, 140, 240, 255}},
      {"Materical/Yellow", {245, 215, 70, 255}}, {"Materical/Black", {60, 40, 80, 255}},
  };
  for (const Row& r : kRows)
    if (material == r.material) return r.color;
  // An unknown material falls back to white instead of failing.
  return {255, 255, 255, 255};
}

// Byte length of the first `count` code points of a UTF-8 text (the whole text when shorter).
size_t codePointPrefix(const std::string& s, size_t count, size_t& total) {
  size_t i = 0;
  size_t n = 0;
  // Stays at the full length unless the loop reaches code point number `count`.
  size_t cut = s.size();
  while (i < s.size()) {
    // The scan goes on after the cut is noted, because `total` has to cover the whole text. Two
    // three-byte characters followed by seven ASCII letters, with count 6, give a cut at byte 10
    // and a total of 9.
    if (n == count) cut = i;
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the sequence length; a stray continuation byte counts as
    // one code point of its own.
    size_t len = c < 0x80           ? 1
                 : (c >> 5) == 0x6  ? 2
                 : (c >> 4) == 0xE  ? 3
                 : (c >> 3) == 0x1E ? 4
                                    : 1;
    // A broken sequence counts its lead byte alone, so a cut never runs past the text.
    for (size_t k = 1; k < len; ++k)
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) len = 1;
    i += len;
    ++n;
  }
  total = n;
  return n > count ? cut : s.size();
}

}  // namespace

void Unit::onCreate() {
  eng::Object& o = object();
  txtName = part<eng::Text>(o, "txtName");
  txtHp = part<eng::Text>(o, "txtHp");
  txtReHp = part<eng::Text>(o, "txtReHp");
  imgHp = part<eng::Image>(o, "imgHp");
  imgHead = part<eng::Image>(o, "imgHead");
  atk = part<eng::Animator>(o, "figure");
  imgHp->setFillAmount(1.0f);
  txtReHp->setText("");
}

void Unit::onFrame() {}

void Unit::refreshHp() {
  // Once the hit points are gone the view is left as it was last drawn.
  if (!battle || battle->hp() <= 0) return;
  const float max = battle->hp_max();
  txtHp->setText(generalText(battle->hp()) + "/" + generalText(max));
  imgHp->setFillAmount(battle->hp() / max);
}

void Unit::showText(const std::string& text, const std::string& material) {
  txtReHp->color = materialColor(material);
  txtReHp->setText(text);
  // The animation is optional: without an animator the text still changes.
  if (auto* a = txtReHp->object().get<eng::Animator>()) a->play("txtEnemyChange");
}

void Unit::play(const std::string& state) {
  if (atk) atk->play(state);
}

void Unit::tint(const std::string& material) {
  imgHead->setMaterial(material);
}

std::string Character::displayName(const std::string& stored) {
  size_t count = 0;
  size_t cut = codePointPrefix(stored, 6, count);
  // Six code points pass unchanged; a seventh brings the cut and the three dots, so a shortened
  // name shows nine characters.
  if (count <= 6) return stored;
  return stored.substr(0, cut) + "...";
}

void Character::onCreate() {
  // The base class has to run first, since it fills txtName, imgHead and the other shared pointers
  // used below.
  Unit::onCreate();
  eng::Object& o = object();
  btnPlayer = part<eng::Button>(o, "btnPlayer");
  imgLevelSlider = part<eng::Image>(o, "imgLevelSlider");
  txtLevel = part<eng::Text>(o, "txtLevel");
  txtLevelPer = part<eng::Text>(o, "txtLevelPer");
  btnPlayer->addClick([this] { PlayerClick(); });

  const int32_t c = GameData::century();
  // The century number is the suffix of the storage keys, so each century has its own name and
  // portrait; a missing entry reads as an empty text.
  const std::string cen = std::to_string(c);
  const std::string name = displayName(GameData::LoadString(Const::NAME + cen).value_or(""));
  o.setName(name);
  txtName->setText(name + GameManager::CenturtTransform(cen) + "世");
  imgLevelSlider->setFillAmount(0.0f);
  imgHead->setSprite("UI/Head/" + GameData::LoadString(Const::HEAD + cen).value_or(""));
  imgHp->setFillAmount(1.0f);
  txtReHp->setText("");
}

void Character::onStart() {
  if (!battle) return;
  txtLevel->setText("LV: " + std::to_string(battle->lv));
  // Set before the hit points are touched: a battler that is not the player would have its maximum
  // multiplied by the game mode.
  battle->isPlayer = true;
  if (GameData::instance)
    for (const ItemPtr& item : GameData::instance->equips) battle->equips.push_back(item);
  // Comes after the equipment, because the maximum is derived from it and filling up earlier would
  // miss the items' bonus.
  battle->set_hp(battle->hp_max());
}

void Character::onFrame() {
  if (!battle || battle->hp() <= 0) return;
  refreshHp();
  // A level spans 100 experience, so 45 fills the bar to 0.45.
  imgLevelSlider->setFillAmount(battle->_exp / 100.0f);
}

void Character::PlayerClick() {
  GameManager::currentModel = GameModel::pause;
  if (UIManager::instance && UIManager::instance->informationPanel)
    UIManager::instance->informationPanel->setActive(true);
  // Stops scaled time along with the switch to the pause model.
  engine().setTimeScale(0.0f);
}

void Enemy::onCreate() {
  Unit::onCreate();
}

void Enemy::onStart() {
  if (battle) showIdentity();
}

void Enemy::showIdentity() {
  imgHead->setSprite(battle->image);
  // The size has to be settled before the centring below, which reads the picture's width and
  // height.
  imgHead->setNativeSize();
  // The picture keeps its own size, centred where the figure stands.
  eng::Object& head = imgHead->object();
  if (eng::Object* frame = head.parent()) {
    // A 200-wide picture in a 300-wide frame lands at 50; one 400 wide lands at -50 and overhangs
    // both sides alike.
    head.rect.x = (frame->rect.w - head.rect.w) / 2;
    head.rect.y = (frame->rect.h - head.rect.h) / 2;
  }
  txtName->setText(battle->name);
}

void Enemy::onFrame() {
  refreshHp();
}

}  // namespace bv
