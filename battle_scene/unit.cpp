#include "battle_scene/unit.h"

#include <algorithm>
#include <stdexcept>

#include "battle_scene/run_screens.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "equipment/number_text.h"
#include "platform/shown_text.h"

namespace bv {

namespace {

template <class T>
T* part(eng::Object& root, const char* path) {
  eng::Object* o = root.findDeep(path);
  if (!o) throw std::runtime_error(root.path() + ": the view has no \"" + std::string(path) + "\"");
  T* c = o->get<T>();
  if (!c) throw std::runtime_error(root.path() + "/" + path + ": missing component");
  return c;
}

// Byte length of the first `count` code points of a UTF-8 text (the whole text when shorter).
size_t codePointPrefix(const std::string& s, size_t count, size_t& total) {
  size_t i = 0;
  size_t n = 0;
  size_t cut = s.size();
  while (i < s.size()) {
    if (n == count) cut = i;
    unsigned char c = static_cast<unsigned char>(s[i]);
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

constexpr const char* kRise = "txtEnemyChange";

// Whether a floating text is still on its way up (written, and its rise not over).
bool stillRising(const eng::Animator* a, const eng::Text* t) {
  return a && t && a->running() && a->current() == kRise && !t->text().empty();
}

// The status marks a combatant can carry, each with the icon that shows it.
struct Mark {
  const char* icon;
  bool (*carried)(const Battler&);
};
const Mark kMarks[] = {
    {"markPoison", [](const Battler& b) { return b.poisoned; }},
    {"markStun", [](const Battler& b) { return b.stuned; }},
    {"markParalysis", [](const Battler& b) { return b.paralysed; }},
    {"markBlind", [](const Battler& b) { return b.blinded; }},
    {"markFear", [](const Battler& b) { return b.feared; }},
    {"markSlow", [](const Battler& b) { return b.slowed; }},
    {"markArmorBreak", [](const Battler& b) { return b.breaked_armor > 0; }},
};
static_assert(std::size(kMarks) == Unit::kMarkCount);

constexpr float kMarkGap = 6.0f;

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
  textHomeY_ = txtReHp->object().rect.y;
  newestRise_ = txtReHp->object().get<eng::Animator>();
  marksRow_ = o.findDeep("marks");
  // The row's icons are part of the view: found once, not by name every frame.
  if (marksRow_)
    for (size_t k = 0; k < std::size(kMarks); ++k) markIcons_[k] = marksRow_->find(kMarks[k].icon);
  refreshMarks();
}

void Unit::onFrame() {}

void Unit::refreshView() {
  dropFinishedTrail();
  refreshMarks();
}

void Unit::refreshMarks() {
  if (!marksRow_) return;
  // Icons fill the row from the left and go on below when the row is full.
  float x = 0.0f;
  float y = 0.0f;
  const double now = engine().realTime();
  for (size_t k = 0; k < std::size(kMarks); ++k) {
    const Mark& m = kMarks[k];
    eng::Object* icon = markIcons_[k].get();
    if (!icon) continue;
    // A mark is shown for at least a moment of the player's own time, however fast the fight
    // runs: a stun lasts only until the stunned side's next blow, a blink at the fastest speed.
    if (battle && m.carried(*battle)) markUntil_[k] = now + kMarkShownAtLeast;
    const bool on = now < markUntil_[k];
    icon->setActive(on);
    if (!on) continue;
    if (x > 0.0f && x + icon->rect.w > marksRow_->rect.w) {
      x = 0.0f;
      y += icon->rect.h + kMarkGap;
    }
    if (icon->rect.x != x || icon->rect.y != y) {
      icon->rect.x = x;
      icon->rect.y = y;
      icon->markDirty();
    }
    x += icon->rect.w + kMarkGap;
  }
}

std::vector<std::string> Unit::shownMarks() const {
  std::vector<std::string> out;
  if (!marksRow_) return out;
  for (const Mark& m : kMarks)
    if (eng::Object* icon = marksRow_->find(m.icon); icon && icon->activeSelf())
      out.push_back(m.icon);
  return out;
}

int Unit::stackCap(float timeScale) {
  return timeScale >= 8.0f ? 3 : 4;
}

float Unit::stackBand(float timeScale, float line) {
  return static_cast<float>(stackCap(timeScale) - 1) * line + 0.2f * line;
}

Unit::Trail Unit::spawnTrail() {
  eng::Object& newest = txtReHp->object();
  eng::Object* parent = newest.parent();
  eng::Object* copy = parent->addChild("txtReHpTrail");
  copy->rect = newest.rect;
  copy->animOffset = newest.animOffset;
  copy->animScale = newest.animScale;
  copy->animAlpha = newest.animAlpha;
  auto* t = copy->add<eng::Text>();
  t->size = txtReHp->size;
  t->color = txtReHp->color;
  t->align = txtReHp->align;
  t->wrap = txtReHp->wrap;
  t->bestFit = txtReHp->bestFit;
  t->minSize = txtReHp->minSize;
  t->outline = txtReHp->outline;
  t->outlineColor = txtReHp->outlineColor;
  t->setText(txtReHp->text());
  auto* a = copy->add<eng::Animator>();
  a->playFrom(kRise, newestRise_ ? newestRise_->elapsed() : 0.0);
  return Trail{copy, t, a};
}

void Unit::dropFinishedTrail() {
  // Kept in place, in order: most frames nothing has finished and nothing moves.
  size_t kept = 0;
  for (Trail& r : trail_) {
    eng::Object* o = r.object.get();
    if (!o) continue;
    if (stillRising(r.rise, r.text)) {
      if (&trail_[kept] != &r) trail_[kept] = std::move(r);
      ++kept;
    } else {
      o->destroy();
    }
  }
  trail_.resize(kept);
}

std::vector<std::string> Unit::risingTexts() const {
  std::vector<std::string> out;
  for (const Trail& r : trail_)
    if (r.object && stillRising(r.rise, r.text)) out.push_back(r.text->text());
  if (stillRising(newestRise_, txtReHp)) out.push_back(txtReHp->text());
  return out;
}

void Unit::refreshHp() {
  if (!battle || battle->hp() <= 0) return;
  const float hp = battle->hp();
  const float max = battle->hp_max();
  // The text is written again only when a number it shows changed (or something else wrote
  // over it): two numbers formatted every frame were a good part of a fight's frame.
  if (hp != shownHp_ || max != shownMax_ || txtHp->text() != shownHpText_) {
    shownHp_ = hp;
    shownMax_ = max;
    shownHpText_ = generalText(hp) + "/" + generalText(max);
    txtHp->setText(shownHpText_);
  }
  imgHp->setFillAmount(hp / max);
}

eng::Color Unit::kindColor(TextKind kind) {
  switch (kind) {
    case TextKind::Damage:
      return {255, 240, 214, 255};  // warm white
    case TextKind::Heal:
      return {112, 240, 128, 255};  // light green
    case TextKind::Poison:
      return {206, 140, 255, 255};  // violet: unlike healing, and unlike a green monster
    case TextKind::Status:
      return {255, 204, 64, 255};  // amber
  }
  return {255, 255, 255, 255};
}

void Unit::clearTexts() {
  for (Trail& r : trail_)
    if (eng::Object* o = r.object.get()) o->destroy();
  trail_.clear();
  txtReHp->setText("");
  txtReHp->object().rect.y = textHomeY_;
  txtReHp->object().markDirty();
}

void Unit::showText(const std::string& said, TextKind kind) {
  const std::string text =
      ShownText::translated(engine()) ? ShownText::of(engine()).term(said) : said;
  dropFinishedTrail();
  eng::Object& newest = txtReHp->object();
  if (stillRising(newestRise_, txtReHp)) trail_.push_back(spawnTrail());
  // Past the cap the two oldest texts become one line, so nothing shown is lost.
  const size_t cap = static_cast<size_t>(stackCap(engine().timeScale()));
  while (trail_.size() + 1 > cap && trail_.size() >= 2) {
    eng::Text* into = trail_[1].text;
    into->setText(trail_[0].text->text() + " " + into->text());
    trail_[0].object->destroy();
    trail_.erase(trail_.begin());
  }
  // The new text starts one line above the highest text still rising.
  const float line = static_cast<float>(txtReHp->size) * 1.3f;
  float y = textHomeY_;
  for (const Trail& r : trail_)
    if (const eng::Object* o = r.object.get()) y = std::min(y, o->rect.y + o->animOffset.y - line);
  // The texts still rising drift up as they go; a stack that would climb past its band is
  // moved down as a whole, in order, so it never covers the screen above the combatant.
  const float top = textHomeY_ - stackBand(engine().timeScale(), line);
  if (y < top) {
    for (const Trail& r : trail_)
      if (eng::Object* o = r.object.get()) {
        o->rect.y += top - y;
        o->markDirty();
      }
    y = top;
  }
  // Moved down, the oldest text never goes below its home, and each newer one stays a line
  // above the one before it: the stack never reaches the health bar under it.
  float limit = textHomeY_;
  for (const Trail& r : trail_) {
    eng::Object* o = r.object.get();
    if (!o) continue;
    const float drawn = o->rect.y + o->animOffset.y;
    if (drawn > limit) {
      o->rect.y -= drawn - limit;
      o->markDirty();
    }
    limit = std::min(drawn, limit) - line;
  }
  y = std::min(y, limit);
  newest.rect.y = y;
  txtReHp->color = kindColor(kind);
  txtReHp->setText(text);
  if (newestRise_) newestRise_->play(kRise);
  newest.markDirty();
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
  if (count <= 6) return stored;
  return stored.substr(0, cut) + "...";
}

void Character::onCreate() {
  Unit::onCreate();
  eng::Object& o = object();
  btnPlayer = part<eng::Button>(o, "btnPlayer");
  imgLevelSlider = part<eng::Image>(o, "imgLevelSlider");
  txtLevel = part<eng::Text>(o, "txtLevel");
  txtLevelPer = part<eng::Text>(o, "txtLevelPer");
  btnPlayer->addClick([this] { PlayerClick(); });

  generation_ = GameData::century();
  const std::string cen = std::to_string(generation_);
  name_ = displayName(GameData::LoadString(Const::NAME + cen).value_or(""));
  o.setName(name_);
  showName();
  imgLevelSlider->setFillAmount(0.0f);
  imgHead->setSprite("UI/Head/" + GameData::LoadString(Const::HEAD + cen).value_or(""));
  imgHp->setFillAmount(1.0f);
  txtReHp->setText("");
}

void Character::onStart() {
  if (!battle) return;
  txtLevel->setText("LV: " + std::to_string(battle->lv));
  battle->isPlayer = true;
  if (GameData::instance)
    for (const ItemPtr& item : GameData::instance->equips) battle->equips.push_back(item);
  battle->set_hp(battle->hp_max());
}

void Character::showName() {
  nameLanguage_ = engine().localization().language();
  txtName->setText(ShownText::generationName(engine(), name_, generation_));
}

void Character::onFrame() {
  if (engine().localization().language() != nameLanguage_) showName();
  refreshView();
  if (!battle || battle->hp() <= 0) return;
  refreshHp();
  imgLevelSlider->setFillAmount(battle->_exp / 100.0f);
}

void Character::PlayerClick() {
  GameManager::currentModel = GameModel::pause;
  runscreens::get().showHeroSheet();
  engine().setTimeScale(0.0f);
}

void Enemy::onCreate() {
  Unit::onCreate();
}

void Enemy::onStart() {
  if (battle) showIdentity();
}

void Enemy::showIdentity() {
  // A new foe: the texts of the one that fell (its killing blow's number) go with it.
  clearTexts();
  imgHead->setSprite(battle->image);
  imgHead->setNativeSize();
  // The picture keeps its own size, centred where the figure stands.
  eng::Object& head = imgHead->object();
  if (eng::Object* frame = head.parent()) {
    head.rect.x = (frame->rect.w - head.rect.w) / 2;
    head.rect.y = (frame->rect.h - head.rect.h) / 2;
  }
  txtName->setText(ShownText::translated(engine())
                       ? ShownText::of(engine()).monsterName(battle->name)
                       : battle->name);
}

void Enemy::onFrame() {
  refreshView();
  refreshHp();
}

}  // namespace bv
