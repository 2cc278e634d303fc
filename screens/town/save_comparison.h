#pragma once
// What taking another save in place of the current one changes, in the player's words: the
// generation, the deepest floor and the gold of each, and what is lost and what is gained.
// The import and the rollback screen ask with it before they overwrite.
#include <string>

#include "core/rollback/save_snapshots.h"
#include "engine/localization.h"

namespace bv {

// Lines of the comparison from the current save `now` to the offered one `then`.
std::string saveComparisonText(const eng::Localization& loc, const snapshots::Summary& now,
                               const snapshots::Summary& then);

// How long ago, in the largest whole unit: just now, minutes, hours or days.
std::string ageText(const eng::Localization& loc, int64_t seconds);

}  // namespace bv
