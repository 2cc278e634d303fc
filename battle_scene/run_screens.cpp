#include "battle_scene/run_screens.h"

namespace bv {

namespace {

// Stands in while no screens are installed: a battle in a bare scene writes nowhere.
class NoScreens final : public RunScreens {
 public:
  void setItemCount(const std::string&) override {}
  void setCoin(const std::string&) override {}
  void setGetCoin(const std::string&) override {}
  void setLevel(const std::string&) override {}
  void playBag() override {}
  void playCoin() override {}
  void unlockSpeed() override {}
  void setBackGold(int32_t) override {}
  void setDeadGold(int32_t) override {}
  void showIfBack() override {}
  void showBack() override {}
  void showDead() override {}
  void showHeroSheet() override {}
  void playAudio(const std::string&) override {}
  void playBG() override {}
};

RunScreens* g_installed = nullptr;

}  // namespace

namespace runscreens {

RunScreens& get() {
  static NoScreens none;
  return g_installed ? *g_installed : none;
}

RunScreens* installed() {
  return g_installed;
}

void install(RunScreens* screens) {
  g_installed = screens;
}

}  // namespace runscreens

}  // namespace bv
