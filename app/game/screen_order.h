#pragma once
// The screens of the game scene, in drawing order (later ones draw on top).
#include <array>
#include <string_view>

namespace bv {

inline constexpr std::array<std::string_view, 28> kScreenOrder = {
    "MenuPanel",     "GamePanel",      "InformationPanel", "BagPanel",           "EquipmentPanel",
    "BuyPanel",      "SyntheticPanel", "ForgingPanel",     "EnChantPanel",       "SellEquipPanel",
    "LibraryPanel",  "HistoryPanel",   "CemeteryPanel",    "BulletinboardPanel", "DayGiftPanel",
    "FreeCoinPanel", "AdvEquipPanel",  "GameSelectPanel",  "IfBackPanel",        "DeadOneslfPanel",
    "BackPanel",     "DeadPanel",      "FullBagPanel",     "WinPanel",           "SetPanel",
    "DataPanel",     "BackupPanel",    "GuidelinesPanel",
};

}  // namespace bv
