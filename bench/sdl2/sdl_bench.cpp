// Cost of one frame of a busy scene: a few hundred elements and a dozen running routines,
// drawn by the SDL2 backend's software renderer offscreen, against the same frame headless.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "backends/headless/headless.h"
#include "backends/sdl2/sdl_host.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace {

// Changes a counter text and a bar every tenth of a second of game time.
class Ticker : public eng::Component {
 public:
  eng::Text* label = nullptr;
  eng::Image* bar = nullptr;
  void onStart() override { startRoutine(tick(label, bar)); }

 private:
  static eng::Task tick(eng::Text* label, eng::Image* bar) {
    for (int i = 0;; ++i) {
      label->setText("伤害 " + std::to_string(i * 37 % 1000));
      bar->setFillAmount(static_cast<float>(i % 20) / 20.0f);
      co_await eng::wait(0.1);
    }
  }
};

// 30 item cells (frame, item, count), 12 ticking bars with labels, a wrapped paragraph per
// row: about 300 drawn elements.
void buildBusyScene(eng::Engine& e) {
  e.beginBuild();
  eng::Object* root = e.createRoot("Busy");
  root->rect = {0, 0, eng::kRefWidth, eng::kRefHeight};
  root->add<eng::Image>()->setSprite("UI/Panel/bgBagPanel");
  for (int i = 0; i < 90; ++i) {
    eng::Object* cell = root->addChild("cell" + std::to_string(i));
    cell->rect = {10.0f + static_cast<float>(i % 6) * 118.0f,
                  10.0f + static_cast<float>(i / 6) * 56.0f, 52, 52};
    cell->add<eng::Image>()->setSprite("UI/UI/NewlyIncreasedAt0826/Xing" +
                                       std::to_string(i % 5 + 1) + "ZhuangBei");
    eng::Object* item = cell->addChild("item");
    item->rect = {4, 4, 44, 44};
    char path[32];
    std::snprintf(path, sizeof path, "UI/Item/item%03d", i % 16 + 1);
    item->add<eng::Image>()->setSprite(path);
    eng::Object* count = cell->addChild("txtCount");
    count->rect = {52, 0, 60, 52};
    auto* t = count->add<eng::Text>();
    t->setText("×" + std::to_string(i + 1));
    t->size = 20;
  }
  for (int i = 0; i < 12; ++i) {
    eng::Object* row = root->addChild("row" + std::to_string(i));
    row->rect = {20, 860.0f + static_cast<float>(i) * 34.0f, 680, 30};
    auto* bar = row->add<eng::Image>();
    bar->setColor({200, 60, 50, 255});
    eng::Object* lbl = row->addChild("txt");
    lbl->rect = {0, 0, 680, 30};
    auto* t = lbl->add<eng::Text>();
    t->size = 22;
    auto* ticker = row->add<Ticker>();
    ticker->label = t;
    ticker->bar = bar;
  }
  e.endBuild();
}

void BM_SdlSoftwareFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  eng::SdlHost::Options o;
  o.assetsDir = BV_SOURCE_DIR "/assets";
  o.offscreen = true;
  eng::SdlHost host(o);
  host.engine().log().setEcho(false);
  buildBusyScene(host.engine());
  host.step();
  for (auto _ : state) {
    host.step();
    host.drawOffscreen();
  }
  state.SetLabel("frame + software draw at 720x1280");
}
BENCHMARK(BM_SdlSoftwareFrame)->Unit(benchmark::kMicrosecond);

void BM_HeadlessFrame(benchmark::State& state) {
  eng::HeadlessHost host(BV_SOURCE_DIR "/assets");
  buildBusyScene(host.engine());
  host.step();
  for (auto _ : state) host.step();
  state.SetLabel("frame only");
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
