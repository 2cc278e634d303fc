#pragma once
// The short note a workshop shows after its work: which statistics changed and by how much,
// and the item's new level (mix_num).
#include <string>

#include "engine/localization.h"
#include "equipment/equip_item.h"

namespace bv {

// At most this many statistics are named; more are summed up as "…".
inline constexpr int kResultStatsShown = 3;

// The note for `after`, which was `before` until the work of the workshop titled by the label
// `titleKey` ("result.synthetic", "result.forging", "result.enchant").
std::string workshopResultText(const eng::Localization& labels, const std::string& titleKey,
                               const EquipItem& before, const EquipItem& after);

}  // namespace bv
