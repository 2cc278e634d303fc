// The 107 rows of the item catalog, one line per item.
#include <iterator>
#include <memory>

#include "equipment/item_catalog.h"

namespace bv {
namespace {

// These numbers go into EquipItem::pos and must keep matching the order of the slot lines in
// explain(), which uses pos as an index: 0 prints "武器". They are also stored in records under
// "pos", so renumbering them would move already stored items to another slot.
constexpr int kWeapon = 0;
// Prints "盾牌". The slot does not decide the statistics: "珍珠戒指" is an accessory and still sets
// shield.
constexpr int kShield = 1;
// Prints "防具" and covers body armour only; gloves, boots and helmets are listed as accessories.
constexpr int kArmour = 2;
// Prints "装饰". Rings can stand here or among the carried items: "金戒指" is an accessory, "铜戒指" is
// carried.
constexpr int kAccessory = 3;
// Prints "携带". explain() also knows a slot 5, "材料", which no catalog row uses.
constexpr int kCarried = 4;

// One catalog line: identity, then the statistics the item sets, then its description.
struct CatalogRow {
  // Works as a key as well as a label. FindEquip compares it exactly, and get_rand matches it
  // against its list of doubled items and against "黏糊糊的胃". Renaming a doubled row here alone
  // halves its weight in the draw; renaming "黏糊糊的胃" alone makes get_rand throw when it tries to
  // hand that item out.
  const char* name;
  // One of the slot constants above. Whether a weapon takes both hands is not part of the slot;
  // the statistics function sets twohand separately.
  int pos;
  // The draw tier, 1 to 5, and also a factor in the prices: a new rank 5 item sells for 25 * 2.236
  // * 10, cut to 559, and costs 25 * 5 = 125 in a synthesis. The boss treasures carry rank 5 too,
  // yet stay out of the tier 5 draw because addTier stops after the first 86 rows.
  int rank;
  // A resource path kept as text; nothing is loaded here. Its number is not the row number: row
  // 17, "宽剑", uses item019, because the image numbers have gaps between ranks.
  const char* image;
  // A plain function pointer, so a row's lambda can convert to it only while it captures nothing.
  // It receives a record that already has its defaults and identity, and sets just the statistics
  // the item has. Units differ by field: rates such as crit_rate, resistdebuff and gold_up are
  // fractions, where 0.1f means 10%, while damage, speed and resist1 to resist5 are plain numbers.
  // Negative values are penalties, as in the speed of -25 on "手斧".
  void (*stats)(EquipItem&);
  // Closes the item card: explain() adds it after a blank line, with no line break behind it.
  const char* desc;
};

using E = EquipItem;

// clang-format off
const CatalogRow kRows[] = {
  // Rank 1
  {"短剑", kWeapon, 1, "UI/Item/item001", [](E& e) { e.damage = 10; }, "最基本的武器。"},
  {"长枪", kWeapon, 1, "UI/Item/item002", [](E& e) { e.damage = 10; e.speed = 25; e.twohand = true; }, "长长的枪，能在敌人靠近之前先发制人。"},
  {"手斧", kWeapon, 1, "UI/Item/item003", [](E& e) { e.damage = 20; e.speed = -25; e.twohand = true; e.ignorearmor = true; }, "砍柴用的斧子，双手握着挥起来格外有力。"},
  {"锤子", kWeapon, 1, "UI/Item/item004", [](E& e) { e.speed = -5; e.ignorearmor = true; }, "敲钉子用的锤子，意外地能砸穿盾牌。"},
  {"匕首", kWeapon, 1, "UI/Item/item005", [](E& e) { e.crit_rate = 0.05f; e.speed = 50; }, "轻巧的小刀，出手比谁都快。"},
  {"小圆盾", kShield, 1, "UI/Item/item006", [](E& e) { e.shield = 10; }, "木制的小圆盾，聊胜于无。"},
  {"风筝盾牌", kShield, 1, "UI/Item/item007", [](E& e) { e.shield = 25; e.speed = -20; }, "形状像风筝的盾牌，能挡住大半个身子。"},
  {"布制护甲", kArmour, 1, "UI/Item/item008", [](E& e) { e.armor = 5; e.resist3 = 25; e.speed = -10; }, "勇者们日常使用的布制护甲。"},
  {"长袍", kArmour, 1, "UI/Item/item009", [](E& e) { e.resist5 = 25; e.resistdebuff = 0.1f; e.avoid = 5; }, "看起来没啥防御力的一件宽松的外套。"},
  {"皮制手套", kAccessory, 1, "UI/Item/item010", [](E& e) { e.hit = 20; e.crit_rate = 0.01f; }, "皮革缝制的手套，握武器时不容易打滑。"},
  {"皮靴", kAccessory, 1, "UI/Item/item011", [](E& e) { e.resist2 = 25; e.resistdebuff = 0.05f; e.speed = 5; }, "结实的皮靴，走远路也不会磨脚。"},
  {"头盔", kAccessory, 1, "UI/Item/item012", [](E& e) { e.resist3 = 25; e.resistdebuff = 0.05f; e.max_hp = 10; }, "普通的铁头盔，戴上之后脑袋安心多了。"},
  {"披风", kAccessory, 1, "UI/Item/item013", [](E& e) { e.resist1 = 25; e.resistdebuff = 0.05f; e.avoid = 5; }, "随风飘扬的披风，看起来很有勇者的样子。"},
  {"药草", kCarried, 1, "UI/Item/item014", [](E& e) { e.hp_defeat = 5; }, "路边采来的药草，打倒敌人后嚼一嚼能恢复体力。"},
  {"蓝宝石", kCarried, 1, "UI/Item/item015", [](E& e) { e.resistdebuff = 0.1f; e.heal_rate = 0.2f; }, "清澈的蓝色宝石，据说能让伤口愈合得更快。"},
  {"幸运币", kCarried, 1, "UI/Item/item016", [](E& e) { e.resist4 = 25; e.gold_up = 0.1f; }, "一枚古老的硬币，带在身上钱包总是鼓鼓的。"},
  // Rank 2
  {"宽剑", kWeapon, 2, "UI/Item/item019", [](E& e) { e.damage = 15; e.speed = -5; }, "刀刃很宽的剑，切起来的感觉很好。"},
  {"毒杖", kWeapon, 2, "UI/Item/item020", [](E& e) { e.damage = 20; e.element = 1; e.speed = -50; e.ignorearmor = true; }, "杖头燃着紫色毒火的法杖，能烧穿敌人的盾牌。"},
  {"绿杖", kWeapon, 2, "UI/Item/item021", [](E& e) { e.damage = 20; e.element = 5; e.stun = 0.05f; e.speed = -30; }, "镶着绿色宝珠的法杖，蕴含着幽灵的力量。"},
  {"短柄斧", kWeapon, 2, "UI/Item/item022", [](E& e) { e.damage = 10; e.shield = 3; e.speed = 15; e.twohand = true; }, "柄很短的斧头，用起来意外地灵活。"},
  {"战斧", kWeapon, 2, "UI/Item/item023", [](E& e) { e.damage = 25; e.speed = -35; e.twohand = true; e.ignorearmor = true; }, "战场上使用的大斧，一击就能劈开盾牌。"},
  {"毒匕首", kWeapon, 2, "UI/Item/item024", [](E& e) { e.damage = 5; e.crit_rate = 0.02f; e.poison = 0.1f; e.speed = 40; }, "刀刃上涂了毒的匕首，小心别划到自己。"},
  {"弓", kWeapon, 2, "UI/Item/item025", [](E& e) { e.damage = 10; e.crit_rate = 0.08f; e.speed = 20; }, "普通的木弓，瞄准要害就能造成致命一击。"},
  {"旋风盾", kShield, 2, "UI/Item/item026", [](E& e) { e.shield = 12; e.avoid = 5; }, "边缘呈旋涡状的盾牌，能卸掉敌人的力道。"},
  {"塔盾", kShield, 2, "UI/Item/item027", [](E& e) { e.shield = 50; e.speed = -50; }, "像一座小塔一样的巨盾，背着它走路都费劲。"},
  {"胸甲", kArmour, 2, "UI/Item/item028", [](E& e) { e.armor = 10; e.max_hp = 10; e.speed = -25; }, "铁制的护胸，可以保护要害不受伤害。"},
  {"火焰袍", kArmour, 2, "UI/Item/item029", [](E& e) { e.spike = 1; e.resist1 = 25; e.resist5 = 25; e.resistdebuff = 0.2f; e.avoid = 5; }, "用火鼠毛织成的长袍，不怕火烧。"},
  {"金属手套", kAccessory, 2, "UI/Item/item030", [](E& e) { e.shield = 3; e.armor = 3; e.resistdebuff = 0.1f; e.hit = 10; e.crit_rate = 0.01f; }, "铁制的手套，保护手心。"},
  {"金属护具", kAccessory, 2, "UI/Item/item031", [](E& e) { e.armor = 5; e.resistdebuff = 0.1f; e.speed = 5; }, "铁片打造的护膝，跑起来叮当作响。"},
  {"铁盔", kAccessory, 2, "UI/Item/item032", [](E& e) { e.resistdebuff = 0.1f; e.hit = -20; e.max_hp = 20; }, "厚重的铁盔，视线有点被挡住了。"},
  {"项链", kAccessory, 2, "UI/Item/item033", [](E& e) { e.resist4 = 20; e.resist5 = 20; e.resistdebuff = 0.3f; e.heal_rate = 0.25f; }, "挂着圣物的项链，能驱散邪恶的气息。"},
  {"治愈药水", kCarried, 2, "UI/Item/item034", [](E& e) { e.hp_defeat = 10; }, "装在小瓶里的药水，胜利之后喝一口最是畅快。"},
  {"铜戒指", kCarried, 2, "UI/Item/item035", [](E& e) { e.hit = 10; e.avoid = 10; e.blind = 0.05f; }, "朴素的铜戒指，戴上后眼睛似乎更亮了。"},
  {"修炼之书", kCarried, 2, "UI/Item/item036", [](E& e) { e.exp_up = 0.1f; }, "记载着修炼心得的书，读了之后成长更快。"},
  // Rank 3
  {"断玉剑", kWeapon, 3, "UI/Item/item039", [](E& e) { e.damage = 20; e.element = 4; e.blind = 0.05f; }, "刀身放射耀眼光芒的剑。"},
  {"腾蛟剑", kWeapon, 3, "UI/Item/item040", [](E& e) { e.damage = 10; e.hit = 25; e.element = 2; e.speed = 25; }, "剑身刻着蛟龙的宝剑，挥舞时带起阵阵清风。"},
  {"大斧", kWeapon, 3, "UI/Item/item041", [](E& e) { e.damage = 15; e.hit = 50; e.element = 3; e.speed = 25; e.twohand = true; }, "巨大的斧头，劈下时伴着雷鸣。"},
  {"巨锤", kWeapon, 3, "UI/Item/item042", [](E& e) { e.damage = 100; e.hit = -25; e.avoid = -25; e.crit_rate = 0.1f; e.speed = -80; e.twohand = true; e.ignorearmor = true; }, "重得要命的大锤，砸中谁都受不了，就是很难砸中。"},
  {"铁锤", kWeapon, 3, "UI/Item/item043", [](E& e) { e.damage = 5; e.crit_rate = 0.05f; e.speed = 100; }, "小巧的铁锤，敲起来快如疾风。"},
  {"太刀", kWeapon, 3, "UI/Item/item044", [](E& e) { e.damage = 15; e.crit_rate = 0.2f; }, "来自东方的长刀，锋利无比。"},
  {"法师盾", kShield, 3, "UI/Item/item045", [](E& e) { e.shield = 15; e.resist1 = 10; e.resist2 = 10; e.resist3 = 10; e.resistdebuff = 0.2f; }, "刻满符文的盾牌，能抵挡各种元素的侵袭。"},
  {"方盾", kShield, 3, "UI/Item/item046", [](E& e) { e.shield = 100; e.avoid = -10; e.speed = -80; }, "四四方方的铁盾，稳如城墙，只是重了点。"},
  {"皮甲", kArmour, 3, "UI/Item/item047", [](E& e) { e.armor = 25; e.max_hp = 25; e.speed = -50; }, "保护全身的盔甲，且行动自如。"},
  {"斗篷", kArmour, 3, "UI/Item/item048", [](E& e) { e.resist3 = 25; e.resist5 = 25; e.resistdebuff = 0.3f; e.avoid = 12; }, "听说是一件可以隐身的斗篷！当然是假的。"},
  {"盗贼手套", kAccessory, 3, "UI/Item/item049", [](E& e) { e.hit = 35; }, "盗贼们爱用的手套，出手又快又准。"},
  {"盗贼靴子", kAccessory, 3, "UI/Item/item050", [](E& e) { e.resistdebuff = 0.3f; e.drop_up = 0.1f; e.speed = 5; }, "走路没有声音的靴子，常能在角落里找到好东西。"},
  {"羽盔", kAccessory, 3, "UI/Item/item051", [](E& e) { e.resist2 = 15; e.resistdebuff = 0.1f; e.max_hp = 15; e.speed = 5; }, "插着羽毛的头盔，又轻又结实。"},
  {"吸血鬼披风", kAccessory, 3, "UI/Item/item052", [](E& e) { e.resist4 = -25; e.avoid = 10; e.hp_drain = 3; }, "吸血鬼留下的披风，能从敌人身上吸取生命。"},
  {"牛角", kCarried, 3, "UI/Item/item053", [](E& e) { e.auto_heal = 1; }, "粗大的牛角，带在身上体力会慢慢恢复。"},
  {"麻醉剂", kCarried, 3, "UI/Item/item054", [](E& e) { e.paralyze = 0.05f; }, "一小瓶麻醉剂，抹在武器上能让敌人动弹不得。"},
  {"幸运石", kCarried, 3, "UI/Item/item055", [](E& e) { e.exp_up = 0.1f; e.gold_up = 0.1f; e.drop_up = 0.1f; }, "据说能带来好运的石头，捡到的人都这么说。"},
  // Rank 4
  {"重剑", kWeapon, 4, "UI/Item/item058", [](E& e) { e.damage = 25; e.spike = 3; e.hit = 10; e.element = 1; }, "号称是陨铁打造的兵器，臂力不够的话很难操控。"},
  {"玄铁剑", kWeapon, 4, "UI/Item/item059", [](E& e) { e.damage = -15; e.element = 4; e.hp_drain = 10; e.speed = -25; }, "玄铁铸成的钝剑，伤不了人却能吸取生命。"},
  {"风神枪", kWeapon, 4, "UI/Item/item060", [](E& e) { e.damage = 10; e.hit = 25; e.avoid = 15; e.crit_rate = 0.1f; e.element = 2; e.speed = 100; e.twohand = true; }, "风神使用过的长枪，快得让人看不清。"},
  {"泰坦尼克", kWeapon, 4, "UI/Item/item061", [](E& e) { e.damage = 50; e.stun = 0.2f; e.max_hp = 25; e.speed = -50; e.twohand = true; e.ignorearmor = true; }, "巨人用的大剑，能把敌人砸晕过去。"},
  {"刺客匕首", kWeapon, 4, "UI/Item/item062", [](E& e) { e.damage = 10; e.hit = 25; e.crit_rate = 0.5f; e.blind = 0.1f; e.speed = 75; }, "刺客专用的匕首，专挑要害下手。"},
  {"连枷", kWeapon, 4, "UI/Item/item063", [](E& e) { e.damage = 15; e.hit = 15; e.crit_rate = 0.25f; e.ignorearmor = true; }, "带铁链的锤子，甩起来让人防不胜防。"},
  {"斧盾", kShield, 4, "UI/Item/item064", [](E& e) { e.damage = 10; e.shield = 15; e.spike = 5; e.crit_rate = 0.05f; }, "边缘磨得锋利的盾牌，既能防守也能砍人。"},
  {"圣盾", kShield, 4, "UI/Item/item065", [](E& e) { e.shield = 50; e.resist4 = 100; e.resist5 = 100; e.resistdebuff = 0.3f; e.speed = -25; }, "受过神圣祝福的盾牌，能抵御神圣和灵气之力。"},
  {"白银铠", kArmour, 4, "UI/Item/item066", [](E& e) { e.armor = 25; e.resist2 = 50; e.resist3 = 50; e.resistdebuff = 0.15f; e.speed = 25; }, "犹如看见战斗姿态的铠甲，很轻且质量好。"},
  {"黑铁铠", kArmour, 4, "UI/Item/item067", [](E& e) { e.resist1 = 50; e.resist5 = 50; e.resistdebuff = 0.1f; e.avoid = 12; e.heal_rate = 0.5f; e.gold_up = 0.2f; }, "用价值不菲的黑铁制作的外套。"},
  {"食人魔手套", kAccessory, 4, "UI/Item/item068", [](E& e) { e.damage = 15; e.hit = 25; e.crit_rate = 0.2f; e.fear = 0.1f; }, "食人魔戴过的巨大手套，光看着就让人害怕。"},
  {"食人魔靴子", kAccessory, 4, "UI/Item/item069", [](E& e) { e.armor = 5; e.resist5 = 50; e.resistdebuff = 0.2f; e.exp_up = 0.15f; e.speed = 15; }, "食人魔穿过的靴子，意外地合脚。"},
  {"哥特帽", kAccessory, 4, "UI/Item/item070", [](E& e) { e.avoid = 5; e.hp_defeat = 3; e.gold_up = 0.1f; e.drop_up = 0.5f; }, "造型奇特的帽子，戴上之后总能捡到东西。"},
  {"金戒指", kAccessory, 4, "UI/Item/item071", [](E& e) { e.resistdebuff = 0.2f; e.auto_heal = 2; e.heal_rate = 1; }, "闪闪发光的金戒指，能让伤口飞快愈合。"},
  {"行囊", kCarried, 4, "UI/Item/item072", [](E& e) { e.hp_defeat = 8; e.max_hp = 30; }, "装满干粮的行囊，走再远的路也不怕。"},
  {"毒液", kCarried, 4, "UI/Item/item073", [](E& e) { e.stun = 0.1f; e.slow = 0.1f; }, "从怪物身上提取的毒液，能让敌人头晕眼花。"},
  {"蓝皮书", kCarried, 4, "UI/Item/item074", [](E& e) { e.gold_up = 2; }, "一本蓝色封皮的理财秘籍，读完就能发大财。"},
  // Rank 5
  {"月神斧", kWeapon, 5, "UI/Item/item080", [](E& e) { e.damage = 15; e.resist2 = 50; e.poison = 0.2f; e.stun = 0.2f; e.paralyze = 0.2f; e.blind = 0.2f; e.fear = 0.2f; e.slow = 0.2f; }, "承载了月神祝福的斧子！想必神力惊人。"},
  {"金刚爪", kWeapon, 5, "UI/Item/item081", [](E& e) { e.damage = 200; e.crit_rate = 0.5f; e.element = 5; e.speed = -100; e.ignorearmor = true; }, "坚不可摧的利爪，一爪下去能撕碎一切。"},
  {"大镰刀", kWeapon, 5, "UI/Item/item082", [](E& e) { e.damage = 25; e.resist3 = 50; e.hit = 100; e.crit_rate = 0.1f; e.hp_defeat = 25; e.speed = 100; e.twohand = true; e.ignorearmor = true; }, "死神般的大镰刀，收割敌人之后还能恢复体力。"},
  {"尖头锤", kWeapon, 5, "UI/Item/item083", [](E& e) { e.damage = 70; e.resist4 = -50; e.resist5 = 50; e.hit = -20; e.fear = 0.15f; e.hp_drain = 20; e.speed = -30; e.twohand = true; e.ignorearmor = true; }, "布满尖刺的大锤，砸中敌人时会吸取鲜血。"},
  {"碧玉剑", kWeapon, 5, "UI/Item/item084", [](E& e) { e.damage = 20; e.hit = 25; e.crit_rate = 0.2f; e.paralyze = 0.7f; e.speed = 70; }, "亵渎的旧神的召唤仪式中使用到的短剑。"},
  {"十字剑", kWeapon, 5, "UI/Item/item085", [](E& e) { e.damage = 25; e.shield = 70; e.hit = 25; e.avoid = 10; e.crit_rate = 0.3f; e.speed = 25; e.ignorearmor = true; }, "护手呈十字形的圣剑，攻守兼备。"},
  {"宙斯盾", kShield, 5, "UI/Item/item086", [](E& e) { e.shield = 75; e.armor = 20; e.avoid = 10; e.auto_heal = 5; e.heal_rate = 0.5f; }, "天神宙斯使用的盾牌，散发着治愈的光芒。"},
  {"能量盾", kShield, 5, "UI/Item/item087", [](E& e) { e.resist1 = 100; e.resist2 = 100; e.resist3 = 100; e.resist4 = 100; e.resist5 = 100; e.resistdebuff = 0.5f; }, "由纯粹能量构成的盾牌，任何元素都无法穿透。"},
  {"大师铠", kArmour, 5, "UI/Item/item088", [](E& e) { e.armor = 40; e.resistdebuff = 0.5f; e.avoid = 10; e.blind = 0.2f; e.auto_heal = 5; e.speed = 25; }, "真正的大师才可穿戴的铠甲。"},
  {"霸王铠", kArmour, 5, "UI/Item/item089", [](E& e) { e.armor = 25; e.resist1 = 50; e.resist2 = 50; e.resist3 = 50; e.resist4 = 50; e.resist5 = 50; e.avoid = 15; e.crit_rate = 0.2f; e.hp_defeat = 10; e.heal_rate = 1; e.exp_up = 0.5f; }, "相传是西楚霸王穿过的战袍。"},
  {"圣人之手", kAccessory, 5, "UI/Item/item090", [](E& e) { e.damage = 25; e.armor = 30; e.hit = 30; e.crit_rate = 0.2f; e.element = 4; e.slow = 0.1f; e.ignorearmor = true; }, "圣人遗留的护手，能让攻击带上神圣之力。"},
  {"白银靴", kAccessory, 5, "UI/Item/item091", [](E& e) { e.resist2 = 50; e.resist3 = 50; e.avoid = 5; e.speed = 75; }, "白银打造的靴子，穿上之后健步如飞。"},
  {"铁头面具", kAccessory, 5, "UI/Item/item092", [](E& e) { e.resist2 = 50; e.resist4 = 50; e.resistdebuff = 0.3f; e.hp_defeat = 10; e.heal_rate = 2; }, "铁铸的面具，戴着它每打倒一个敌人都精神百倍。"},
  {"鬼面", kAccessory, 5, "UI/Item/item093", [](E& e) { e.damage = 25; e.resist1 = 50; e.resist5 = 50; e.resistdebuff = 0.2f; e.crit_rate = 0.2f; e.hp_drain = 20; }, "狰狞的鬼面具，戴上的人会变得嗜血。"},
  {"珍珠戒指", kAccessory, 5, "UI/Item/item094", [](E& e) { e.shield = 50; e.spike = 5; e.resistdebuff = 1; }, "镶着珍珠的戒指，能守护主人不受异常侵扰。"},
  {"神秘药丸", kCarried, 5, "UI/Item/item095", [](E& e) { e.hp_defeat = 100; }, "来历不明的药丸，吃下之后每次胜利都能恢复大量体力。"},
  {"秘制药水", kCarried, 5, "UI/Item/item096", [](E& e) { e.heal_rate = 1; e.gold_up = 1; e.drop_up = 1; }, "祖传秘方熬制的药水，喝了之后好运连连。"},
  {"十字旗", kCarried, 5, "UI/Item/item097", [](E& e) { e.damage = 30; e.shield = 30; e.armor = 10; e.spike = 5; e.resistdebuff = 0.25f; e.hit = 20; e.avoid = 5; e.element = 1; }, "绣着十字的战旗，举起它勇气倍增。"},
  // Boss treasures
  {"结晶体", kCarried, 5, "UI/Item/Boss/ItemB001", [](E& e) { e.resist4 = -20; e.resist5 = 20; e.avoid = 10; }, "第10层的BOSS固定掉落。看着有点像胆结石。"},
  {"朽木之弓", kWeapon, 5, "UI/Item/Boss/ItemB002", [](E& e) { e.resist1 = -100; e.resist2 = 100; e.damage = 10; e.hit = 200; e.speed = 20; e.stun = 0.2f; e.twohand = true; }, "地下20层的BOSS固定掉落，拉起弓弦的时候，仿佛能听到风唰唰唰吹过的声音。"},
  {"大地的法衣", kArmour, 5, "UI/Item/Boss/ItemB003", [](E& e) { e.resist2 = -100; e.resist3 = 100; e.armor = 5; e.avoid = 45; e.speed = -75; }, "地下40层的BOSS固定掉落，能得到坚硬无比的力量。"},
  {"堕天使的胸甲", kArmour, 5, "UI/Item/Boss/ItemB004", [](E& e) { e.resist4 = -100; e.resist5 = 100; e.resistdebuff = 1; e.spike = 50; }, "地下50层的BOSS固定掉落，可获得天使的力量。"},
  {"鞭虫", kCarried, 5, "UI/Item/Boss/ItemB005", [](E& e) { e.resist4 = -100; e.resist5 = 100; e.poison = 0.1f; e.stun = 0.3f; e.blind = 0.2f; }, "地下60层的BOSS固定掉落，这名字和长相都很奇怪啊……"},
  {"魔剑达古拉", kWeapon, 5, "UI/Item/Boss/ItemB006", [](E& e) { e.resist1 = 100; e.resist3 = -100; e.damage = 40; e.max_hp = 20; e.twohand = true; e.ignorearmor = true; e.fear = 0.8f; }, "地下80层的BOSS固定掉落，是魔王专门用来对付英雄的武器。"},
  {"诅咒铠甲", kArmour, 5, "UI/Item/Boss/ItemB007", [](E& e) { e.resist5 = -50; e.shield = 25; e.armor = 50; e.avoid = -25; e.spike = 10; e.resist1 = -50; e.resist2 = -50; e.resist3 = -50; e.resist4 = -100; e.stun = 0.25f; e.heal_rate = -0.5f; }, "地下98层的BOSS固定掉落，被诅咒的铠甲。"},
  {"恶魔杖", kWeapon, 5, "UI/Item/Boss/ItemB008", [](E& e) { e.resist5 = 25; e.damage = 50; e.hp_drain = 20; e.paralyze = 0.25f; e.resist1 = 25; e.resist2 = 25; e.resist3 = 25; e.resist4 = 25; e.twohand = true; e.ignorearmor = true; }, "地下99层的BOSS固定掉落，常被用来照明用。"},
  {"贤者之衣", kArmour, 5, "UI/Item/Boss/ItemB009", [](E& e) { e.shield = 50; e.armor = 25; e.hp_drain = 20; e.auto_heal = 0.5f; e.resistdebuff = 0.75f; e.ignorearmor = true; }, "地下100层的BOSS固定掉落，神奇的聚集着贤者之气，也许是前任勇者的遗物。"},
  {"神秘石碑", kCarried, 5, "UI/Item/Boss/ItemB010", [](E& e) { e.exp_up = 2; e.auto_heal = 25; e.heal_rate = 1; }, "一块神秘的石碑，估计记录着什么了不得的秘密。"},
  {"黏糊糊的胃", kCarried, 5, "UI/Item/Boss/ItemB011", [](E& e) { e.damage = 100; e.max_hp = 100; e.speed = 100; e.resistdebuff = 2; e.ignorearmor = true; }, "有点恶心的黏糊糊的胃，不知道是谁的！"},
  {"眼球", kCarried, 5, "UI/Item/Boss/ItemB012", [](E& e) { e.resist1 = -50; e.resist2 = 30; e.dmg_break = 25; e.heal_rate = 0.25f; e.hp_defeat = 3; }, "随机掉落，最适合用来监视别人。"},
  {"妖刀村正", kWeapon, 5, "UI/Item/Boss/ItemB013", [](E& e) { e.damage = 5; e.element = 4; e.speed = 70; e.hit = 50; e.exp_up = 0.25f; e.blind = 0.1f; e.counter = 0.1f; e.twohand = true; }, "传说来自日本的妖刀村正"},
  {"古琴", kCarried, 5, "UI/Item/Boss/ItemB014", [](E& e) { e.spikerate = 0.25f; e.shield = 20; e.crit_rate = 0.1f; }, "看着只是不起眼的古琴，但是可以反射伤害！"},
  {"兽爪", kCarried, 5, "UI/Item/Boss/ItemB015", [](E& e) { e.damage = 40; e.armor_break = 30; e.crit_rate = 0.2f; e.crit_dmg_rate = 0.25f; e.spike = 10; }, "锋利的兽爪，能打碎一切铠甲。"},
  {"五环之盾", kShield, 5, "UI/Item/Boss/ItemB016", [](E& e) { e.shield = 40; e.dmglimit = 30; e.spike = 30; e.avoid = 5; e.resist5 = 25; }, "这。。。是来自五环的装备？？？"},
  {"红色碎片", kCarried, 5, "UI/Item/Boss/ItemB017", [](E& e) { e.speed_break = 50; e.poison = 1; e.blind = 1; e.paralyze = 1; }, "不知道是什么东西的碎片，似乎蕴含着了不得的能量。"},
  {"死神之镰", kWeapon, 5, "UI/Item/Boss/ItemB018", [](E& e) { e.damage = 50; e.speed = 15; e.crit_rate = 0.5f; e.crit_dmg_rate = 1; e.armor_break = 10; e.twohand = true; e.ignorearmor = true; }, "一把收割生命的镰刀。"},
  {"精灵之靴", kAccessory, 5, "UI/Item/Boss/ItemB019", [](E& e) { e.armor = 20; e.resistdebuff = -0.5f; e.dmg_break = 50; e.armor_break = 50; e.speed_break = 50; }, "精灵族的遗留之靴。"},
  {"光辉羽翼", kCarried, 5, "UI/Item/Boss/ItemB020", [](E& e) { e.crit_red = 1; e.resistdebuff = 1; e.exp_up = 2; e.gold_up = 1; e.blind = 1; }, "光辉族的羽翼，可带来灵力。"},
  {"诅咒之剑", kWeapon, 5, "UI/Item/Boss/ItemB021", [](E& e) { e.damage = 100; e.hit = 100; e.crit_rate = 1; e.crit_dmg_rate = 1; e.ignoreresist = true; e.twohand = true; e.ignorearmor = true; }, "坊间传说，这是世间最强的剑。"},
};
// clang-format on

static_assert(std::size(kRows) == ItemCatalog::kRowCount);

}  // namespace

// Each call makes its own set of records, so a change to a row of one catalog does not show in
// another catalog built by a second call. Copying a finished catalog is different: that copies the
// shared pointers, and both copies then refer to the same records.
ItemCatalog ItemList() {
  ItemCatalog catalog;
  // The final size is known, so the vector allocates once and does not move its pointers while it
  // grows.
  catalog.rows.reserve(std::size(kRows));
  // Table order becomes catalog order, and positions carry meaning: 0 to 85 are the ordinary rows,
  // and position 86, "结晶体", is the first boss treasure. A new ordinary row has to go before that
  // point, with both kOrdinaryCount and kRowCount raised by one. The compile-time check covers
  // only the total, so a row on the wrong side of the boundary still builds. It would then be left
  // out of the random draw, or push the last ordinary row out of it.
  for (const CatalogRow& row : kRows) {
    // A separate record per row, starting from the defaults in the class: mix_num 0, no seal,
    // every statistic zero and every flag false. What neither the row nor its statistics function
    // sets stays that way. That includes index, which is 0 for all rows, so it cannot be used to
    // find an item's place in the catalog.
    auto item = std::make_shared<EquipItem>();
    // Copies the literal into the record's own string, so later changes to the record cannot reach
    // the table.
    item->name = row.name;
    item->pos = row.pos;
    // Replaces the default rank of 1. addTier compares this value with the tier number, so a rank
    // outside 1 to 5 would never be drawn. Within a tier each row counts once and the two doubled
    // ones twice: tier 1 has 16 rows and gives 18 entries, so with that tier alone "长袍" comes up
    // in 2 of 18 picks.
    item->rank = row.rank;
    item->image = row.image;
    item->desc = row.desc;
    // Runs after the identity fields, so anything it assigned there would win over the row. For
    // "长枪" it sets damage 10, speed 25 and twohand; the card then shows "双持", a damage line and a
    // speed line, and the statistics left at zero get none. For "毒杖" it sets element 1, which the
    // card prints as "火焰属性攻击".
    row.stats(*item);
    // Hands over the only reference instead of sharing it, which leaves item empty, so nothing may
    // use it after this line. Each entry added here is non-null.
    catalog.rows.push_back(std::move(item));
  }
  // Only the vector of pointers leaves the function; the records stay where they were allocated
  // and are not copied. From here on they are shared: get_rand hands out copies of a row, while
  // FindEquip and at() give access to the row itself.
  return catalog;
}

}  // namespace bv
