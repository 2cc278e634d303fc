#pragma once
// The seam through which the game's rules read the current mode, the random source and the
// two catalogs. The game manager installs itself here at scene load; a test installs its own.
#include <stdexcept>

#include "engine/random.h"

namespace bv {

class ItemCatalog;
class MonsterCatalog;

class RulesContext {
 public:
  virtual ~RulesContext() = default;
  // Mode of the current run, read at the moment a rule needs it: 0 easy, 1 normal,
  // 2 hard, 3 unlimited.
  virtual int hard() const = 0;
  virtual eng::Random& random() = 0;
  // The item catalog and the monster catalog; they throw std::logic_error when not set.
  virtual ItemCatalog& items() = 0;
  virtual MonsterCatalog& monsters() = 0;
};

namespace rules {
// The installed context; throws std::logic_error when none is installed.
RulesContext& context();
inline int hard() {
  return context().hard();
}
inline eng::Random& random() {
  return context().random();
}
void install(RulesContext* ctx);
RulesContext* installed();
}  // namespace rules

// A context a test owns, installed for its lifetime: set `mode`, hand it a random source and,
// where the rule needs them, the catalogs the test built.
class TestRules final : public RulesContext {
 public:
  explicit TestRules(eng::Random& rnd, int mode_ = 0, ItemCatalog* items_ = nullptr,
                     MonsterCatalog* monsters_ = nullptr)
      : mode(mode_), rnd_(&rnd), items_(items_), monsters_(monsters_), prev_(rules::installed()) {
    rules::install(this);
  }
  ~TestRules() override { rules::install(prev_); }
  TestRules(const TestRules&) = delete;
  TestRules& operator=(const TestRules&) = delete;

  int hard() const override { return mode; }
  eng::Random& random() override { return *rnd_; }
  ItemCatalog& items() override {
    if (!items_) throw std::logic_error("TestRules: no item catalog given");
    return *items_;
  }
  MonsterCatalog& monsters() override {
    if (!monsters_) throw std::logic_error("TestRules: no monster catalog given");
    return *monsters_;
  }
  void setRandom(eng::Random& r) { rnd_ = &r; }
  void setItems(ItemCatalog* c) { items_ = c; }
  void setMonsters(MonsterCatalog* c) { monsters_ = c; }

  int mode;

 private:
  eng::Random* rnd_;
  ItemCatalog* items_;
  MonsterCatalog* monsters_;
  RulesContext* prev_;
};

}  // namespace bv
