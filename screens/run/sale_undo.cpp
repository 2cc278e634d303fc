#include "screens/run/sale_undo.h"

#include <cmath>

#include "core/const.h"
#include "core/game_data.h"

namespace bv {

SaleUndo::Purse SaleUndo::purseNow() {
  Purse p;
  p.coin = GameData::coin();
  p.getCoin = GameData::getCoin();
  p.hadCoin = GameData::file->KeyExists(Const::COIN);
  p.hadGetCoin = GameData::file->KeyExists(Const::ALLGETCOIN);
  return p;
}

void SaleUndo::record(const ItemPtr& item, size_t listPos, int32_t index, const Purse& before,
                      double now) {
  GameData* d = GameData::instance;
  if (!d || !item) {
    clear();
    return;
  }
  item_ = item;
  listPos_ = listPos;
  index_ = index;
  before_ = before;
  until_ = now + kSeconds;
  bagAfter_ = d->items;
  coinAfter_ = GameData::coin();
  getCoinAfter_ = GameData::getCoin();
}

int SaleUndo::secondsLeft(double now) const {
  if (!pending(now)) return 0;
  return static_cast<int>(std::ceil(until_ - now));
}

bool SaleUndo::undo(double now) {
  GameData* d = GameData::instance;
  const bool same = d && pending(now) && d->items == bagAfter_ && GameData::coin() == coinAfter_ &&
                    GameData::getCoin() == getCoinAfter_ && listPos_ <= d->items.size();
  if (!same) {
    clear();
    return false;
  }
  // The items that moved down one place when the sold one left move back up, then the item
  // itself takes its old place.
  d->putBackInBag(item_, listPos_, index_);
  // The purse as it was, down to whether its keys existed.
  SaveStore& s = *GameData::file;
  if (before_.hadCoin)
    s.SaveLong(Const::COIN, before_.coin);
  else
    s.DeleteKey(Const::COIN);
  if (before_.hadGetCoin)
    GameData::set_getCoin(before_.getCoin);
  else
    s.DeleteKey(Const::ALLGETCOIN);
  s.Sync();
  clear();
  return true;
}

}  // namespace bv
