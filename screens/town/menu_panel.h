#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"

namespace bv {

// The town menu: the hero's name line, gold and the buttons to every town screen.
class MenuPanel : public eng::Component {
 public:
  // Names longer than this many characters are shown cut, with "...".
  static constexpr size_t kNameShown = 6;

  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  void SetClick();
  void BagClick();
  void AddCoinClick();
  void PlayerClick();
  void CemtertyClick();
  void LibrartClick();
  void HistoryClick();
  void EquipmentClick();
  void BulletinboardClick();
  void FightClick();
  void HeroClick();
  void DayGiftclick();
  void AdvEquipClick();

  void UpdateCoin();
  void HeadUp();
  void NameChange();

  // A lockable button is locked while its picture carries the grey material.
  bool locked(const eng::Button* b) const;

  // Characters (UTF-8 code points) in a text: continuation bytes belong to the one before.
  static size_t charCount(const std::string& s);
  // The first `n` characters of a text, never half of one.
  static std::string firstChars(const std::string& s, size_t n);
  // A name cut to kNameShown characters followed by "...", or the name itself when short.
  static std::string shortName(const std::string& s);
  // The name line: name, generation in Chinese numerals, then "世"; in English the name and
  // the generation in Roman numerals.
  static std::string nameLine(const eng::Engine& engine, const std::string& name, int century);

  eng::Button* btnSet = nullptr;
  eng::Button* btnBag = nullptr;
  eng::Button* btnAddCoin = nullptr;
  eng::Button* btnPlayer = nullptr;
  eng::Button* btnCemtery = nullptr;
  eng::Button* btnLibrary = nullptr;
  eng::Button* btnHistory = nullptr;
  eng::Button* btnEquipment = nullptr;
  eng::Button* btnBulletinboard = nullptr;
  eng::Button* btnFighting = nullptr;
  eng::Button* btnDayGift = nullptr;
  eng::Button* btnHero = nullptr;
  eng::Button* btnGetEquip = nullptr;
  eng::Text* txtCoin = nullptr;
  eng::Text* txtName = nullptr;
  eng::Text* txtCemtery = nullptr;
  eng::Text* txtLibrary = nullptr;
  eng::Text* txtHistory = nullptr;
  eng::Text* txtEquipment = nullptr;
  eng::Text* txtBulletinboard = nullptr;
  std::string gray = eng::kGrayMaterial;

 private:
  void unlock(eng::Button* b, eng::Text* label);
  // The town buttons fill the grid's places in their order, a shown button taking the place
  // before a hidden one, so no hole stays where a hidden button would stand.
  void flowGrid();
  std::vector<eng::Object*> grid_;
  std::vector<eng::Vec2> places_;
  // Opens a screen root of the registry, with the click sound.
  void open(eng::Object* screen);
};

}  // namespace bv
