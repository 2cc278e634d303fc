/*
 * Declares a board whose lines are bound at creation and refilled at each showing.
 */
#pragma once
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace bv {

// The statistics board: eight lifetime counters, each filled into its localized line.
class BulletinboardPanel : public eng::Component {
 public:
  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  void CloseClick();

  // These pointers are null until onCreate binds them. onShow uses them without a check, so
  // onCreate must have run first.
  eng::Button* btnClose = nullptr;
  eng::LocalizedText* playerValue = nullptr;
  eng::LocalizedText* DeadValue = nullptr;
  eng::LocalizedText* EnemyCountValue = nullptr;
  eng::LocalizedText* GetCoinValue = nullptr;
  eng::LocalizedText* GetItemValue = nullptr;
  eng::LocalizedText* SyntheticCountValue = nullptr;
  eng::LocalizedText* ForgingCountValue = nullptr;
  eng::LocalizedText* EnchantCountValue = nullptr;
};

}  // namespace bv
