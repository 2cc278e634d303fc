#pragma once
// Small pieces the engine tests share: a component that writes its lifecycle calls to a
// journal, a sentinel that counts destroyed coroutine locals, and helpers that place UI
// elements in code.
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/headless.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace enginetest {

using Journal = std::vector<std::string>;

// Writes "<name>:<call>" for every lifecycle call it receives.
class Probe : public eng::Component {
 public:
  Probe(std::shared_ptr<Journal> journal, std::string name)
      : journal_(std::move(journal)), name_(std::move(name)) {}
  void onCreate() override { note("create"); }
  void onShow() override { note("show"); }
  void onStart() override { note("start"); }
  void onFrame() override { note("frame"); }
  void onHide() override { note("hide"); }
  void onDestroy() override { note("destroy"); }
  void note(const std::string& what) { journal_->push_back(name_ + ":" + what); }

 private:
  std::shared_ptr<Journal> journal_;
  std::string name_;
};

// Counts its own destruction, to see that a stopped routine's locals are gone.
struct Sentinel {
  explicit Sentinel(std::shared_ptr<int> count) : count_(std::move(count)) {}
  ~Sentinel() { ++*count_; }
  Sentinel(const Sentinel&) = delete;
  Sentinel& operator=(const Sentinel&) = delete;
  std::shared_ptr<int> count_;
};

// Entries of the journal that end with ":<call>", in order.
inline Journal only(const Journal& j, const std::string& call) {
  Journal out;
  for (auto& e : j)
    if (e.size() > call.size() + 1 && e.compare(e.size() - call.size(), call.size(), call) == 0 &&
        e[e.size() - call.size() - 1] == ':')
      out.push_back(e);
  return out;
}

inline eng::Object* place(eng::Object* parent, const std::string& name, eng::Rect r) {
  eng::Object* o = parent->addChild(name);
  o->rect = r;
  return o;
}

inline eng::Object* image(eng::Object* parent, const std::string& name, eng::Rect r) {
  eng::Object* o = place(parent, name, r);
  o->add<eng::Image>();
  return o;
}

inline eng::Button* button(eng::Object* parent, const std::string& name, eng::Rect r) {
  eng::Object* o = place(parent, name, r);
  o->add<eng::Image>();
  return o->add<eng::Button>();
}

}  // namespace enginetest
