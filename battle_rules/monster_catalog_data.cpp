// The monster catalog's content: every boss and monster with its statistics records, and the
// boss floors of each mode.
#include "battle_rules/monster_catalog.h"

namespace bv::monsters {

namespace {
// Shared by every definition below except boss 1, which has 50, so changing it moves the health of
// all the others at once. make stores it as _hp_max, and equipment, level and mode are applied on
// top. In the stats texts a semicolon starts a further equipment record. A record holds a single
// element, so a monster with several elements needs several records: boss 21 has three, the first
// with all its numbers and element 1, the other two with only elements 3 and 4. A name without a
// value, such as ignorearmor, sets a flag.
constexpr float kBase = 100.0f;

// clang-format off
const std::vector<MonsterDef> kDefinitions = {
  // Bosses.
  {1, true, "发髻之蛇", 3, "damage 10, speed -50, avoid 10, element 1, ignorearmor", 50.0f, "结晶体", false, "第10层的固定BOSS。\n听说见过的人都被咬的面目全非！。"},
  {2, true, "血婴", 4, "damage 10, speed 50, avoid 10, resist1 -20, resist2 20, resist3 20, element 2, poison 0.15", kBase, "朽木之弓", false, "第20层的固定BOSS，听说怀里那个才是老大。"},
  {3, true, "暗影魔术师", 4, "damage 15, max_hp 50, speed -20, hit -25, avoid -25, shield 50, resist1 30, resist2 30, resist3 -30, resist5 30, ignorearmor", kBase, "大地的法衣", false, "守卫第40楼的魔法师，非常难缠。"},
  {4, true, "星座法师", 5, "damage 30, max_hp 100, speed 60, hit 300, avoid 8, shield 30, armor 80, resist1 10, resist2 10, resist3 10, resist4 -50, resist5 10, resistdebuff 0.8, poison 0.5, stun 0.5, fear 0.5, ignorearmor", kBase, "堕天使的胸甲", false, "守卫第50层的谜一般的人物，偶尔还帮人算星座和塔罗牌。"},
  {5, true, "眼魔", 5, "damage 5, max_hp 100, speed 100, hit 50, avoid 10, resist1 -50, resist2 50, resist4 -50, resist5 50, blind 0.1", kBase, "鞭虫", false, "听说是这地下城里，眼神最好的一个。"},
  {6, true, "九尾狐", 5, "damage 50, max_hp 200, speed -75, avoid -50, resist1 25, resist3 -50, resist5 50, element 5, fear 1, ignorearmor", kBase, "魔剑达古拉", false, "女神生下的邪恶的狐狸，自夸力大无比。"},
  {7, true, "钉锤恶魔", 5, "damage 25, max_hp 150, speed 100, avoid 10, shield 100, resist3 50, resistdebuff 0.5, element 3", kBase, "诅咒铠甲", false, "一锤下去，没有几个人活的下去。"},
  {8, true, "魔童", 5, "damage 70, max_hp 200, speed -80, resist1 100, resist2 -50, resist3 100, resist4 100, resist5 100, resistdebuff 0.8, element 4, poison 0.5, paralyze 0.5, blind 0.5, fear 0.5, slow 0.5, ignorearmor", kBase, "恶魔杖", false, "作为魔王的孩子，事事都需要他来安排。"},
  {9, true, "魔王", 5, "damage 75, max_hp 300, speed 75, hit 100, avoid 8, shield 80, armor 30, resist1 100, resist2 100, resist3 100, resist4 -50, resist5 100, resistdebuff 1, stun 0.2, fear 0.1", kBase, "贤者之衣", true, "传说中的魔王，没几个人见过它的真面目。"},
  {10, true, "大斧狼人", 5, "damage 125, max_hp 500, speed 125, hit 300, avoid 10, shield 150, armor 50, resist1 80, resist2 100, resist3 40, resist4 100, resist5 60, resistdebuff 2, poison 0.2, stun 0.2, paralyze 0.2, blind 0.2, fear 0.2, slow 0.2", kBase, "神秘石碑", false, "不知道哪里冒出来的一个狼人，挥舞着一把大斧。"},
  {11, true, "黑龙", 5, "damage 200, max_hp 1000, speed 200, hit 500, avoid 50, shield 200, armor 150, resist1 200, resist2 200, resist3 200, resist4 200, resist5 200, resistdebuff 5, poison 1, stun 1, paralyze 1, blind 1, fear 1, slow 1", kBase, "黏糊糊的胃", false, "虽然名字起得很随意，但是你敢再靠近点么？"},
  {12, true, "鱼人", 5, "damage 5, max_hp 500, speed 50, hit -25, avoid -25, resist1 -50, resist2 50, resist3 -10, resist5 30, dmg_break 25", kBase, "眼球", false, "普通的鱼人族，看起来攻击力一般。"},
  {13, true, "寻宝矮人", 5, "damage 15, max_hp 250, speed 100, hit 100, avoid 15, resist1 50, resist2 50, resist3 -50, resist4 100, resist5 50, counter 0.75", kBase, "妖刀村正", false, "常在宝藏附近出没的矮人。"},
  {14, true, "鬼面战士", 5, "damage 50, max_hp 200, speed -75, avoid -50, spikerate 0.25, resist1 25, resist3 -50, resist5 50, element 4, fear 1, speed_break 50, ignorearmor", kBase, "古琴", false, "带着鬼面的神秘人，不知道因何目的与勇士为敌。"},
  {15, true, "烈火凤凰", 5, "damage 50, max_hp 400, speed 125, hit 250, shield 30, armor 120, resistdebuff 0.5, fear 1, armor_break 50, ignorearmor", kBase, "兽爪", false, "沐浴在火海之中的凤凰，宛如涅槃的神明。"},
  {16, true, "索命骑士团", 5, "damage 70, max_hp 360, speed 75, hit 250, avoid 10, shield 200, armor 120, dmglimit 345, spike 25, resist1 80, resist2 80, resist3 80, resist4 80, resist5 80, resistdebuff 0.5", kBase, "五环之盾", false, "来自地狱的索命骑士团，赶紧跑吧，别发呆了！"},
  {17, true, "银马杀手", 5, "damage 50, max_hp 600, speed 150, avoid 50, resist1 200, resist2 200, resist3 200, resist5 200, resistdebuff 1, speed_break 50", kBase, "红色碎片", false, "骑着银马的杀手，面无表情，冷血无情。"},
  {18, true, "葵妹", 5, "damage 500, max_hp 450, speed 200, crit_rate 1, crit_dmg_rate 7", kBase, "死神之镰", false, "极其危险的灵界杀手，头顶一朵菊花。"},
  {19, true, "天照", 5, "damage 150, max_hp 700, speed 350, hit 400, avoid 10, shield 150, armor 200, resist1 -150, resist2 150, resist3 150, resist4 150, resist5 150, resistdebuff 2.5, poison 2.5, stun 2.5, paralyze 2.5, blind 2.5, fear 2.5, slow 2.5", kBase, "精灵之靴", false, "日本的大神，下手看起来很黑！"},
  {20, true, "蒙面大叔", 5, "damage 200, max_hp 1000, speed 600, hit 500, avoid 25, armor 300, resist1 250, resist2 250, resist4 250, resist5 250, resistdebuff 2.5, element 2, dmg_break 25, armor_break 25, speed_break 25; element 5", kBase, "光辉羽翼", false, "不知道哪来的蒙面大叔，这造型也很奇特，不知道战力如何？"},
  {21, true, "天使", 5, "damage 500, max_hp 2000, speed 800, hit 1000, avoid 50, armor 2000, dmglimit 1000, spikerate 0.25, resist1 350, resist2 350, resist3 350, resist4 350, resistdebuff 5, counter 0.5, crit_rate 1, crit_red 1, element 1; element 3; element 4", kBase, "诅咒之剑", false, "超越所有人站在顶峰的神。"},
  // Ordinary monsters.
  {1, false, "骷髅射手", 1, "damage -5, max_hp -80, speed 50, avoid 5", kBase, nullptr, false, "很弱的小怪，听说射人只射膝盖！"},
  {2, false, "鬼火", 1, "max_hp -75, speed -25, ignorearmor", kBase, nullptr, false, "幽灵一般的鬼火，光看着就心里发咻。"},
  {3, false, "蘑菇兄弟", 1, "max_hp -80, shield 5", kBase, nullptr, false, "看起来有点萌萌的蘑菇兄弟俩。"},
  {4, false, "毒蜂", 1, "damage -8, max_hp -70, speed -30, resist1 -25, resist3 -25, resist5 10, element 5, slow 0.05", kBase, nullptr, false, "通畅都是成群出现，趁还没被发现，赶紧跑吧！"},
  {5, false, "蝮蛇", 1, "damage -10, max_hp -80, speed 30, element 2, poison 0.05", kBase, nullptr, false, "带毒的蛇，对于勇者来说，解毒可能才是关键。"},
  {6, false, "骷髅战士", 2, "max_hp -60, speed 50, avoid 5", kBase, nullptr, false, "用邪恶魔法复苏的骸骨，因为没有血肉，所以变得更残忍了。"},
  {7, false, "傀儡", 2, "damage 20, max_hp -40, speed -50, ignorearmor", kBase, nullptr, false, "被秘术控制的傀儡，么得感情。"},
  {8, false, "螳螂", 2, "damage 5, max_hp -70, speed -10, shield 10, armor 5", kBase, nullptr, false, "变异的螳螂，外壳的防御很坚固。"},
  {9, false, "僵尸", 2, "damage 25, max_hp -70, speed -75, avoid 5, element 5, ignorearmor", kBase, nullptr, false, "听说是来自东方的本土怪。"},
  {10, false, "树精", 2, "max_hp -60, speed 20, shield 15, paralyze 0.1", kBase, nullptr, false, "自从丛林里的树多了之后，便有了树精。"},
  {11, false, "小恶魔", 3, "damage 10, max_hp -50, speed 50, avoid 10, resist3 30, resist4 -50, resist5 -50, element 3", kBase, nullptr, false, "虽说地位卑微，但是个不容小视的对手。"},
  {12, false, "蜥蜴人", 3, "damage 20, max_hp -30, speed -75, hit -50, avoid -50, crit_rate 0.25, ignorearmor", kBase, nullptr, false, "看那皮肤滑滑的样子，就知道这不是什么省油的灯了！"},
  {13, false, "牛头人", 3, "damage 10, max_hp -50, speed -20, shield 50, armor 15, resist1 20, resist3 -50, resist4 -50", kBase, nullptr, false, "拥有不俗实力的战士，对自己强壮的身体很自豪。"},
  {14, false, "菌菇怪", 3, "damage 5, max_hp -50, speed -25, armor 5, resist1 -50, resist2 20, element 2, poison 0.1, paralyze 0.1, blind 0.1", kBase, nullptr, false, "长了一身菌菇的怪物，带有多重攻击状态。"},
  {15, false, "邪恶琴师", 3, "max_hp -45, speed -25, resist4 20, resist5 -50, element 4, hp_drain 10", kBase, nullptr, false, "醉心于自己弹琴的琴师，其回复很难对付。"},
  {16, false, "地精刺客", 3, "damage 10, max_hp -50, speed 200, avoid 15, crit_rate 0.2", kBase, nullptr, false, "经常在黑夜中出没的暗杀者。"},
  {17, false, "鬼火法师", 3, "damage 40, max_hp -30, speed -75, hit 50, avoid 30, resist3 30, resist4 -50, resist5 -50, element 3, paralyze 0.2, ignorearmor", kBase, nullptr, false, "魔界有名的恶魔，操控魔法攻击。"},
  {18, false, "吸血鬼", 3, "damage 15, max_hp -20, speed 20, shield 100, armor 20, resist1 30, resist3 -50, resist5 30, stun 0.1, fear 0.1", kBase, nullptr, false, "白天不敢出门，晚上才会出来吸食人血。"},
  {19, false, "灯神", 3, "max_hp -35, speed -25, shield 50, resist1 -50, resist5 30, element 5, fear 0.3, slow 0.3", kBase, nullptr, false, "擦一擦你面前的灯，他就会从里边跳出来杀了你哦！"},
  {20, false, "无头骑士", 3, "damage 5, max_hp -30, speed 25, resist2 -25, resist4 -50, resist5 30, element 5, poison 0.2, fear 0.2, hp_drain 20", kBase, nullptr, false, "带着别人的头到处冲锋的恶魔骑士！"},
  {21, false, "双头龙", 4, "damage 25, max_hp -20, speed 100, avoid 15, armor 15, resist1 25, resist2 25, resist3 25, resist5 -25, poison 0.15, stun 0.15", kBase, nullptr, false, "虽说双头龙是两兄弟，但他们其实关系很差。"},
  {22, false, "黑暗剑士", 4, "damage 70, max_hp 20, speed -80, resist3 -50, resist4 -50, resist5 40, element 5, blind 1, ignorearmor", kBase, nullptr, false, "黑暗中诞生的剑士。"},
  {23, false, "火凤凰", 4, "damage 15, max_hp -50, speed 25, shield 200, resist1 40, resist2 50, resist5 -100, element 1, auto_heal 100", kBase, nullptr, false, "传说中的不死鸟，重生之后拥有无与伦比的力量。"},
  {24, false, "美杜莎", 4, "max_hp -15, speed -35, resist1 -50, resist5 40, element 2, paralyze 0.8", kBase, nullptr, false, "能让见者变成石头的女人，是个出了名的女人。"},
  {25, false, "魅魔", 4, "damage 5, max_hp -20, speed 30, resist2 -25, resist4 -50, resist5 40, stun 0.25, hp_drain 30", kBase, nullptr, false, "美丽的魅魔，善用各种手段杀人。"},
  {26, false, "索命人", 5, "damage 25, speed 100, avoid 5, resist2 75, resist3 -75, element 4, stun 0.8", kBase, nullptr, false, "不知道提着什么武器，只知道没人想过要直面他。"},
  {27, false, "龙马", 5, "damage 250, speed -85, hit -85, crit_rate 1, ignorearmor", kBase, nullptr, false, "神奇的长有龙尾的马。"},
  {28, false, "荆棘龙", 5, "damage 15, max_hp -50, speed -50, shield 500, spike 15, resist1 50, resist2 -50, resist3 50, resist5 -50, element 1", kBase, nullptr, false, "全身布满荆棘的龙。"},
  {29, false, "狮身人", 5, "max_hp 15, speed -35, resist1 -50, resist2 100, resist4 50, element 4, paralyze 1", kBase, nullptr, false, "把无法解答谜题的人变成沙子的怪兽。"},
  {30, false, "鹿角怪", 5, "damage 5, max_hp 25, speed 10, resist3 -50, resist4 -50, resist5 100, stun 0.8, fear 0.2, hp_drain 50, auto_heal 10", kBase, nullptr, false, "长着鹿角号称自己要支配黑夜的家伙。。"},
  {31, false, "蝙蝠石像", 5, "damage 25, max_hp 50, speed 75, avoid 5, dmglimit 50, resist1 50, resist2 75, resist3 -75, resist5 -50, element 1, ignorearmor", kBase, nullptr, false, "生命力非常顽强，很难被干掉的石像。"},
  {32, false, "麒麟", 5, "damage 5, max_hp 25, speed 50, shield 500, resist3 -50, resist4 -50, resist5 100, dmg_break 15, armor_break 15, speed_break 15, hp_drain 50, auto_heal 10", kBase, nullptr, false, "传说中的生物，纯血极其珍贵。"},
  {33, false, "多头蛇", 5, "damage 50, max_hp 200, speed -50, armor 200, resist1 50, resist2 50, resist3 50, resist5 -50, element 1, ignorearmor; element 2; element 3", kBase, nullptr, false, "有很多头的蛇，吐出多属性毒液。"},
  {34, false, "骨龙", 5, "damage 50, max_hp 150, speed 200, resist2 -75, resist3 75, counter 1", kBase, nullptr, false, "曾经叱咤风云的魔龙死后腐化的怪物。"},
  {35, false, "地狱火魔", 5, "damage 50, max_hp 200, speed 150, shield 200, armor 200, spikerate 0.25, resist1 50, resist2 100, resist3 -50, resist5 50, element 2", kBase, nullptr, false, "地狱的看门者，正在警告你，不要再靠近了！"},
  {36, false, "章鱼海盗", 5, "speed 50, avoid 5, drop_up 100", kBase, nullptr, false, "抢劫过路船只的海盗，打败后必有物品掉落。"},
  {37, false, "富得流油的鸟", 5, "speed 50, avoid 5, gold_up 4", kBase, nullptr, false, "不知道哪里来的非常有钱的一直鸟。"},
  {38, false, "经验书", 5, "speed 50, avoid 5, exp_up 4", kBase, nullptr, false, "好像记载了大量快速升级的技巧，击败可获得大量经验值。"},
};

// Each row gives mode, floor, boss number, level rule, fixed level and whether the boss carries
// its treasure. bossFloor returns the first row that matches mode and floor, so a second row for
// the same pair would never be reached. The fixed level is read only under BossLevel::Fixed, which
// is why the scaled rows hold 0: boss 10 comes at level 15 on floor 20, 30 on floor 40, 45 on
// floor 60 and 60 on floor 80, and boss 11 at level 100 on floor 100. Mode 3 has no rows, and
// get_rand skips the lookup for it.
const std::vector<BossFloor> kBossSchedule = {
  {0, 10, 1, BossLevel::Fixed, 2, true},
  {0, 20, 2, BossLevel::Fixed, 5, true},
  {0, 40, 3, BossLevel::Fixed, 13, true},
  {0, 50, 4, BossLevel::Fixed, 20, true},
  {0, 60, 5, BossLevel::Fixed, 20, true},
  {0, 80, 6, BossLevel::Fixed, 25, true},
  {0, 98, 7, BossLevel::Fixed, 30, true},
  {0, 99, 8, BossLevel::Fixed, 30, true},
  {0, 100, 9, BossLevel::Fixed, 35, true},
  {1, 20, 10, BossLevel::ThreeQuartersOfFloor, 0, true},
  {1, 40, 10, BossLevel::ThreeQuartersOfFloor, 0, true},
  {1, 60, 10, BossLevel::ThreeQuartersOfFloor, 0, true},
  {1, 80, 10, BossLevel::ThreeQuartersOfFloor, 0, true},
  {1, 100, 11, BossLevel::Floor, 0, false},
  {2, 9, 12, BossLevel::Fixed, 5, true},
  {2, 10, 13, BossLevel::Fixed, 10, true},
  {2, 20, 14, BossLevel::Fixed, 15, true},
  {2, 39, 15, BossLevel::Fixed, 20, true},
  {2, 40, 16, BossLevel::Fixed, 25, true},
  {2, 69, 17, BossLevel::Fixed, 35, true},
  {2, 70, 18, BossLevel::Fixed, 40, true},
  {2, 98, 19, BossLevel::Fixed, 50, true},
  {2, 99, 20, BossLevel::Fixed, 60, true},
  {2, 100, 21, BossLevel::Fixed, 70, true},
};
// clang-format on

// Ordinary monster groups by number; group 8 is the lucky group.
constexpr Group kGroups[] = {{1, 5},   {6, 10},  {11, 15}, {16, 20},
                             {21, 25}, {26, 30}, {31, 35}, {36, 38}};
}  // namespace

// The order of the table is part of its meaning, because entries are found by position and not by
// their number field. bossPosition turns boss n into n - 1 and monsterPosition turns monster n
// into 21 + n - 1, so boss 21 sits at 20, monster 1 at 21 and monster 38 at 58. Adding a boss
// therefore shifts every ordinary monster, and the 21 in monsterPosition has to change with it.
// The number field picks the portrait, padded to three digits, so boss 9 uses an image path ending
// in Boss009.
const std::vector<MonsterDef>& definitions() {
  // Callers get a reference to the one table, so get_rand can index it on each call without
  // copying 59 entries. The texts in it are not checked until make reads them: an unknown
  // statistic, or a treasure name absent from the item catalog, throws std::logic_error there.
  // EnemyList makes every entry with its treasure, so one wrong row stops the whole catalog from
  // being built. Names must also stay unique, since FindEnemy returns the first match.
  return kDefinitions;
}
// The row order matters beyond the floor lookup. EnemyList gives each boss the level of the first
// row that names it and then stops looking, so a new row for an existing boss changes its catalog
// level if placed above the present one. Every boss from 1 to 21 has at least one row; a boss
// without any would stay at the level make gives it.
const std::vector<BossFloor>& bossSchedule() {
  // A row's treasure flag affects only the foe made for that floor. Boss 11 has a treasure in its
  // definition, but its row says false, so get_rand makes it without one and rollDrop then neither
  // draws for it nor hands it out. The catalog record of the same boss still carries the treasure,
  // because EnemyList asks for it regardless of the schedule.
  return kBossSchedule;
}
// Both ends of a range are included, so callers loop up to and including last. The ranges follow
// each other without gaps and cover monsters 1 to 38 once. They also follow rank: group 1 is rank
// 1, group 2 rank 2, groups 3 and 4 rank 3, group 5 rank 4, and groups 6 to 8 rank 5. A pool that
// opens higher groups thus also raises the rank that rollDrop passes on for the random item.
Group group(int g) {
  // Groups count from 1 and the array from 0, so group 3 reads index 2 and gives monsters 11 to
  // 15. The index is not checked, so g must be from 1 to 8; buildPool passes the constants 1 to 7
  // and get_rand passes kLuckyGroup. A new group placed before the last one would move the lucky
  // group, and kLuckyGroup would have to move with it.
  return kGroups[g - 1];
}

}  // namespace bv::monsters
