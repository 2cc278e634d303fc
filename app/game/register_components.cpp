/*
 * Ties the names that layout data uses to C++ classes, so that a layout can ask for a component by
 * its name. installGame calls the function before it registers or loads a scene, because the
 * layouts those scenes instantiate may name these types. Nothing is kept here: the whole table
 * goes into the Resources object passed in. A new component needs its header among the includes
 * and a line of its own in the function.
 */
#include "app/game/game.h"
#include "battle_scene/battle.h"
#include "battle_scene/unit.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/rollback/snapshot_keeper.h"
#include "screens/run/adv_equip_panel.h"
#include "screens/run/back_panel.h"
#include "screens/run/bag_panel.h"
#include "screens/run/day_gift_panel.h"
#include "screens/run/dead_oneslf_panel.h"
#include "screens/run/dead_panel.h"
#include "screens/run/equipment_panel.h"
#include "screens/run/free_coin_panel.h"
#include "screens/run/full_bag_panel.h"
#include "screens/run/game_panel.h"
#include "screens/run/game_select_panel.h"
#include "screens/run/if_back_panel.h"
#include "screens/run/item_border.h"
#include "screens/run/item_des.h"
#include "screens/run/save_notice.h"
#include "screens/run/sell_equip_panel.h"
#include "screens/run/ui_manager.h"
#include "screens/run/win_panel.h"
#include "screens/town/audio_manager.h"
#include "screens/town/backup_panel.h"
#include "screens/town/bulletinboard_panel.h"
#include "screens/town/buy_panel.h"
#include "screens/town/cemetery_panel.h"
#include "screens/town/click_appear.h"
#include "screens/town/click_change_sprite.h"
#include "screens/town/data_panel.h"
#include "screens/town/enchant_panel.h"
#include "screens/town/forging_panel.h"
#include "screens/town/guidelines_panel.h"
#include "screens/town/history_panel.h"
#include "screens/town/information_panel.h"
#include "screens/town/library_panel.h"
#include "screens/town/menu_panel.h"
#include "screens/town/mon_des.h"
#include "screens/town/set_panel.h"
#include "screens/town/start_panel.h"
#include "screens/town/synthetic_panel.h"

namespace bv {

// Every component type that layout data may name.
void registerGameComponents(eng::Resources& r) {
  // The string is the name layout data writes, the template argument the class it stands for. The
  // compiler checks the class but not the string, so a misspelt name still builds.
  r.registerComponent<MenuPanel>("MenuPanel");
  r.registerComponent<SaveNotice>("SaveNotice");
  r.registerComponent<GamePanel>("GamePanel");
  r.registerComponent<BagPanel>("BagPanel");
  r.registerComponent<EquipmentPanel>("EquipmentPanel");
  r.registerComponent<BuyPanel>("BuyPanel");
  // kScreenOrder has no entry of this name, so the loop in buildGameScene makes no screen for it.
  r.registerComponent<FreeEquipPanel>("FreeEquipPanel");
  r.registerComponent<SyntheticPanel>("SyntheticPanel");
  r.registerComponent<ForgingPanel>("ForgingPanel");
  r.registerComponent<EnChantPanel>("EnChantPanel");
  r.registerComponent<SellEquipPanel>("SellEquipPanel");
  r.registerComponent<InformationPanel>("InformationPanel");
  r.registerComponent<LibraryPanel>("LibraryPanel");
  r.registerComponent<HistoryPanel>("HistoryPanel");
  r.registerComponent<CemeteryPanel>("CemeteryPanel");
  r.registerComponent<BulletinboardPanel>("BulletinboardPanel");
  r.registerComponent<SetPanel>("SetPanel");
  r.registerComponent<DataPanel>("DataPanel");
  r.registerComponent<BackupPanel>("BackupPanel");
  r.registerComponent<DayGiftPanel>("DayGiftPanel");
  r.registerComponent<FreeCoinPanel>("FreeCoinPanel");
  r.registerComponent<AdvEquipPanel>("AdvEquipPanel");
  r.registerComponent<GameSelectPanel>("GameSelectPanel");
  r.registerComponent<IfBackPanel>("IfBackPanel");
  r.registerComponent<DeadOneslfPanel>("DeadOneslfPanel");
  r.registerComponent<BackPanel>("BackPanel");
  r.registerComponent<DeadPanel>("DeadPanel");
  r.registerComponent<FullBagPanel>("FullBagPanel");
  r.registerComponent<WinPanel>("WinPanel");
  r.registerComponent<GuidelinesPanel>("GuidelinesPanel");
  // buildGameScene instantiates the objects called AudioManager and UIManager by themselves,
  // outside the loop over the screens.
  r.registerComponent<AudioManager>("AudioManager");
  r.registerComponent<UIManager>("UIManager");
  r.registerComponent<ClickAppear>("ClickAppear");
  r.registerComponent<ClickChangeSprite>("ClickChangeSprite");
  r.registerComponent<ItemDes>("ItemDes");
  r.registerComponent<MonDes>("MonDes");
  r.registerComponent<HistoryPre>("HistoryPre");
  // The Start scene instantiates screens/StartPanel directly; kScreenOrder, which fills the Game
  // scene, does not list it.
  r.registerComponent<StartPanel>("StartPanel");
  r.registerComponent<ltemBorder>("ltemBorder");
  r.registerComponent<ItemMoved>("ItemMoved");
  r.registerComponent<ItemCollider>("ItemCollider");
  r.registerComponent<Unit>("Unit");
  r.registerComponent<Character>("Character");
  r.registerComponent<Enemy>("Enemy");
  r.registerComponent<Battle>("Battle");
  // The replay code reaches the open save through this class's static members, instance and file.
  r.registerComponent<GameData>("GameData");
  r.registerComponent<SnapshotKeeper>("SnapshotKeeper");
  r.registerComponent<GameManager>("GameManager");
}

}  // namespace bv
