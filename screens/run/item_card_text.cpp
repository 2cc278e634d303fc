#include "screens/run/item_card_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "equipment/number_text.h"
#include "platform/shown_text.h"

namespace bv {

namespace {

// How a statistic line writes its number, so that its change is written the same way.
enum class Form {
  Plain,         // the plain form of the value
  Percent,       // the value times 100, two decimals, general form, then "％"
  PercentPlain,  // the same in plain form, then "％"
  Rounded,       // two decimals, plain form
  General,       // the general form as it is
  Hundredths,    // the value times 100, two decimals, plain form, no "％"
};

struct StatLine {
  const char* label;  // as the item text writes it, the space before the number included
  float EquipItem::*field;
  Form form;
};

// Every numbered line of the item text, in the order the text lists them.
const StatLine kLines[] = {
    {"伤害 ", &EquipItem::damage, Form::Plain},
    {"命中 ", &EquipItem::hit, Form::Plain},
    {"速度 ", &EquipItem::speed, Form::Plain},
    {"暴击率 ", &EquipItem::crit_rate, Form::Percent},
    {"暴击伤害 ", &EquipItem::crit_dmg_rate, Form::Percent},
    {"追加：毒 ", &EquipItem::poison, Form::Percent},
    {"追加：晕眩 ", &EquipItem::stun, Form::Percent},
    {"追加：麻痺 ", &EquipItem::paralyze, Form::Percent},
    {"追加：失明 ", &EquipItem::blind, Form::Percent},
    {"追加：恐惧 ", &EquipItem::fear, Form::Percent},
    {"追加：迟缓 ", &EquipItem::slow, Form::Percent},
    {"追加：武器破坏 ", &EquipItem::dmg_break, Form::Rounded},
    {"追加：护甲破坏 ", &EquipItem::armor_break, Form::Rounded},
    {"追加：速度破坏 ", &EquipItem::speed_break, Form::Rounded},
    {"捕获 ", &EquipItem::capture, Form::Percent},
    {"HP吸收 ", &EquipItem::hp_drain, Form::Plain},
    {"击败时HP回复 ", &EquipItem::hp_defeat, Form::Plain},
    {"格挡 ", &EquipItem::shield, Form::Plain},
    {"护甲 ", &EquipItem::armor, Form::Plain},
    {"伤害上限 ", &EquipItem::dmglimit, Form::Plain},
    {"暴击闪避 ", &EquipItem::crit_red, Form::Percent},
    {"闪避 ", &EquipItem::avoid, Form::Plain},
    {"反击 ", &EquipItem::counter, Form::PercentPlain},
    {"伤害反射 ", &EquipItem::spike, Form::Plain},
    {"伤害比例反射 ", &EquipItem::spikerate, Form::PercentPlain},
    {"最大HP ", &EquipItem::max_hp, Form::Plain},
    {"HP自动回复 ", &EquipItem::auto_heal, Form::Plain},
    {"HP回复率 ", &EquipItem::heal_rate, Form::Percent},
    {"经验值获取率 ", &EquipItem::exp_up, Form::Percent},
    {"金钱获取率 ", &EquipItem::gold_up, Form::Percent},
    {"物品掉落率 ", &EquipItem::drop_up, Form::Percent},
    {"火焰耐性 ", &EquipItem::resist1, Form::General},
    {"自然耐性 ", &EquipItem::resist2, Form::General},
    {"电击耐性 ", &EquipItem::resist3, Form::General},
    {"神圣耐性 ", &EquipItem::resist4, Form::General},
    {"灵气耐性 ", &EquipItem::resist5, Form::General},
    {"异常状态耐性 ", &EquipItem::resistdebuff, Form::Hundredths},
};

float twoDecimals(float x) {
  return std::nearbyint(x * 100.0f) / 100.0f;
}

std::string plainText(float v) {
  return ChangeDataToD(generalText(v));
}

std::string written(float v, Form f) {
  switch (f) {
    case Form::Plain:
      return plainText(v);
    case Form::Percent:
      return generalText(twoDecimals(v * 100.0f)) + "％";
    case Form::PercentPlain:
      return plainText(twoDecimals(v * 100.0f)) + "％";
    case Form::Rounded:
      return plainText(twoDecimals(v));
    case Form::General:
      return generalText(v);
    case Form::Hundredths:
      return plainText(twoDecimals(v * 100.0f));
  }
  return {};
}

// The change from `before` to `after` as the line writes numbers, with its sign; empty when
// it rounds to nothing.
std::string changeText(float before, float after, Form f) {
  const float d = after - before;
  std::string t = written(d, f);
  if (t.empty()) return t;
  const bool negative = t[0] == '-';
  const std::string_view digits = negative ? std::string_view(t).substr(1) : std::string_view(t);
  // Only zero digits (and a point) left: no change worth showing.
  if (digits.find_first_not_of("0.％") == std::string_view::npos) return {};
  return negative ? t : "+" + t;
}

std::vector<std::string> splitLines(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t nl = s.find('\n', start);
    out.push_back(s.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

// An item text cut into its parts: the name line, the lines about the item, the statistic
// lines and the description.
struct Parts {
  std::string name;
  std::vector<std::string> info;
  std::vector<std::string> stats;
  std::string desc;
};

Parts cut(const std::string& text) {
  Parts p;
  const std::vector<std::string> lines = splitLines(text);
  size_t i = 0;
  if (i < lines.size()) p.name = lines[i++];
  while (i < lines.size() && !lines[i].empty()) p.info.push_back(lines[i++]);
  ++i;  // the empty line after the rank
  while (i < lines.size() && !lines[i].empty()) p.stats.push_back(lines[i++]);
  ++i;  // the empty line before the description
  for (size_t k = i; k < lines.size(); ++k) {
    if (k > i) p.desc += "\n";
    p.desc += lines[k];
  }
  return p;
}

// Where a line stands in the item text's order, and which numbered line it is (or none).
struct Key {
  int order = 0;
  const StatLine* stat = nullptr;
};

Key keyOf(const std::string& zhLine) {
  for (size_t k = 0; k < std::size(kLines); ++k) {
    const std::string_view label = kLines[k].label;
    if (zhLine.compare(0, label.size(), label) == 0) {
      // The three lines without a number stand between damage and hit.
      const int order = k == 0 ? 0 : static_cast<int>(k) + 3;
      return {order, &kLines[k]};
    }
  }
  if (zhLine == "攻击无视盾牌") return {1, nullptr};
  if (zhLine == "攻击无视护甲・耐性") return {2, nullptr};
  return {3, nullptr};  // the element line
}

// One item's statistic lines, Chinese (for matching) and shown.
struct Line {
  std::string zh;
  std::string shown;
  Key key;
};

std::vector<Line> linesOf(const Parts& zh, const Parts& shown) {
  std::vector<Line> out;
  for (size_t k = 0; k < zh.stats.size(); ++k)
    out.push_back(
        {zh.stats[k], k < shown.stats.size() ? shown.stats[k] : zh.stats[k], keyOf(zh.stats[k])});
  return out;
}

void splitRow(const std::string& shown, CardRow& row) {
  // The value is the number after the last space; a line of words alone ("Pierces Block")
  // is all label.
  const size_t space = shown.rfind(' ');
  const char first = space == std::string::npos ? '\0' : shown[space + 1];
  if (space == std::string::npos ||
      !(std::isdigit(static_cast<unsigned char>(first)) || first == '-')) {
    row.label = shown;
    return;
  }
  row.label = shown.substr(0, space);
  row.value = shown.substr(space + 1);
}

std::string shownText(const EquipItem& it, const ShownText* ja) {
  return ja ? ja->statText(it.explain(), it.name, it.desc) : it.explain();
}

}  // namespace

CardText cardText(const EquipItem& item, const EquipItem* base, const ShownText* ja,
                  const std::string& gained, const std::string& lost) {
  const std::string zhText = item.explain();
  const Parts zh = cut(zhText);
  const Parts shown = ja ? cut(shownText(item, ja)) : zh;
  CardText card;
  card.name = shown.name;
  // English parts the short line with dots rather than the wide space.
  const std::string gap = ja && ja->language() == "en" ? " · " : "　";
  for (size_t k = 0; k < shown.info.size(); ++k) {
    if (k > 0) card.info += gap;
    card.info += shown.info[k];
  }
  card.desc = shown.desc;

  const std::vector<Line> own = linesOf(zh, shown);
  std::vector<Line> theirs;
  if (base) {
    const Parts bzh = cut(base->explain());
    theirs = linesOf(bzh, ja ? cut(shownText(*base, ja)) : bzh);
  }
  struct Entry {
    int order;
    int from;  // 0: the item's own line, 1: a line only the compared item has
    CardRow row;
  };
  std::vector<Entry> entries;
  for (const Line& l : own) {
    CardRow row;
    splitRow(l.shown, row);
    if (base) {
      if (l.key.stat) {
        row.change =
            changeText(base->*(l.key.stat->field), item.*(l.key.stat->field), l.key.stat->form);
        if (!row.change.empty())
          row.trend = row.change[0] == '-' ? CardRow::Trend::Down : CardRow::Trend::Up;
      } else if (std::none_of(theirs.begin(), theirs.end(),
                              [&](const Line& t) { return t.zh == l.zh; })) {
        row.change = gained;
        row.trend = CardRow::Trend::Gained;
      }
    }
    entries.push_back({l.key.order, 0, row});
  }
  for (const Line& t : theirs) {
    const bool shared = std::any_of(own.begin(), own.end(), [&](const Line& l) {
      return t.key.stat ? l.key.stat == t.key.stat : l.zh == t.zh;
    });
    if (shared) continue;
    CardRow row;
    splitRow(t.shown, row);
    row.absent = true;
    if (t.key.stat) {
      row.value = written(0.0f, t.key.stat->form);
      row.change = changeText(base->*(t.key.stat->field), 0.0f, t.key.stat->form);
      if (!row.change.empty())
        row.trend = row.change[0] == '-' ? CardRow::Trend::Down : CardRow::Trend::Up;
    } else {
      row.change = lost;
      row.trend = CardRow::Trend::Lost;
    }
    entries.push_back({t.key.order, 1, row});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.order != b.order ? a.order < b.order : a.from < b.from;
  });
  for (Entry& e : entries) card.rows.push_back(std::move(e.row));
  // The changes are written here with the game's own marks; a language with marks of its own
  // reads them its way (the values are already).
  if (ja)
    for (CardRow& r : card.rows) r.change = ja->marks(r.change);
  return card;
}

}  // namespace bv
