#pragma once
// The storage keys of the save file. Every key the game reads or writes is one of these,
// with at most a decimal number or a fixed suffix appended.
#include <optional>
#include <string>

// Constant-initialised where the compiler can build a std::string at compile time (GCC);
// clang 14 cannot, and there the keys are initialised first thing in each program instead.
#if defined(__clang__)
#define BV_KEY_CONSTINIT
#else
#define BV_KEY_CONSTINIT constinit
#endif

namespace bv {

// The key texts, exactly as the save file holds them ("CEBTYRY" and "EBCHAT" included).
// std::string rather than const char*, so that `Const::ALLLEVEL + "1"` builds a key and
// `Const::ALLLEVEL + 1` does not compile; constinit, so they are ready before any other
// static object could use them.
struct Const {
  static BV_KEY_CONSTINIT inline const std::string NAME = "NAME";
  static BV_KEY_CONSTINIT inline const std::string HEAD = "HEAD";
  static BV_KEY_CONSTINIT inline const std::string GUIDE = "GUIDE";
  static BV_KEY_CONSTINIT inline const std::string MUSIC = "MUSIC";
  static BV_KEY_CONSTINIT inline const std::string EFFECT = "EFFECT";
  static BV_KEY_CONSTINIT inline const std::string LUANGUAGE = "LUANGUAGE";
  static BV_KEY_CONSTINIT inline const std::string COIN = "COIN";
  static BV_KEY_CONSTINIT inline const std::string ALLLEVEL = "ALLLEVEL";
  static BV_KEY_CONSTINIT inline const std::string ONEPASS = "ONEPASS";
  static BV_KEY_CONSTINIT inline const std::string SPEED = "SPEED";
  static BV_KEY_CONSTINIT inline const std::string DEADROLE = "DEADROLE";
  static BV_KEY_CONSTINIT inline const std::string CENTURY = "CEBTYRY";
  static BV_KEY_CONSTINIT inline const std::string DEADENEMY = "DEADENEMY";
  static BV_KEY_CONSTINIT inline const std::string ALLGETCOIN = "ALLGETCOIN";
  static BV_KEY_CONSTINIT inline const std::string ALLGETITEM = "ALLGETITEM";
  static BV_KEY_CONSTINIT inline const std::string SYNTHETIC = "SYNTHETIC";
  static BV_KEY_CONSTINIT inline const std::string FORGING = "FORGING";
  static BV_KEY_CONSTINIT inline const std::string ENCHAT = "EBCHAT";
  static BV_KEY_CONSTINIT inline const std::string ADVCOIN = "ADVCOIN";
  static BV_KEY_CONSTINIT inline const std::string BAGCOUNT = "BAGCOUNT";
  static BV_KEY_CONSTINIT inline const std::string FREEEQUIPT = "FREEEQUIPT";
  static BV_KEY_CONSTINIT inline const std::string LEVELFORGE = "LEVELFORGE";
  static BV_KEY_CONSTINIT inline const std::string LEVELENCHANT = "LEVELENCHANT";
  static BV_KEY_CONSTINIT inline const std::string ENEMYNAME = "ENEMYNAME";
  static BV_KEY_CONSTINIT inline const std::string DEADLEVEL = "DEADLEVEL";
  static BV_KEY_CONSTINIT inline const std::string ADVT = "ADVT";
  static BV_KEY_CONSTINIT inline const std::string LEVEL = "LEVEL";
  static BV_KEY_CONSTINIT inline const std::string HARD = "HARD";
  static BV_KEY_CONSTINIT inline const std::string GAMING = "GAMING";
  static BV_KEY_CONSTINIT inline const std::string DROP = "DROP";
  static BV_KEY_CONSTINIT inline const std::string DROPCOIN = "DROPCOIN";
  static BV_KEY_CONSTINIT inline const std::string DROPNAME = "DROPNAME";
  static BV_KEY_CONSTINIT inline const std::string CHARAEXE = "CHARAEXE";
  static BV_KEY_CONSTINIT inline const std::string CHARALV = "CHARALV";
  static BV_KEY_CONSTINIT inline const std::string CHARAHP = "CHARAHP";
  static BV_KEY_CONSTINIT inline const std::string ENEMY = "ENEMY";
  static BV_KEY_CONSTINIT inline const std::string ENEMYHP = "ENEMYHP";
  static BV_KEY_CONSTINIT inline const std::string ITEMCOUNT = "ITEMCOUNT";
  static BV_KEY_CONSTINIT inline const std::string EQUIP = "EQUIP";
  static BV_KEY_CONSTINIT inline const std::string ITEM = "ITEM";
  static BV_KEY_CONSTINIT inline const std::string DICTITEMCOUNT = "DICTITEMCOUNT";
  static BV_KEY_CONSTINIT inline const std::string DICTENEMYCOUNT = "DICTENEMYCOUNT";
  static BV_KEY_CONSTINIT inline const std::string DICTITEM = "DICTITEM";
  static BV_KEY_CONSTINIT inline const std::string DICTENEMY = "DICTENEMY";
  static BV_KEY_CONSTINIT inline const std::string DAY = "DAY";
  static BV_KEY_CONSTINIT inline const std::string DAYT = "DAYT";
  static BV_KEY_CONSTINIT inline const std::string ADVEQUIP = "ADVEQUIP";
  // Has no text and no use. "No text" is an absent value, not the empty text; as an empty
  // optional it cannot be passed where a key is expected, so it can never address a value.
  static BV_KEY_CONSTINIT inline const std::optional<std::string> BACKLEVEL = std::nullopt;
  // The empty prefix: the sell filter of rank r is stored under the bare digit r - 1.
  static BV_KEY_CONSTINIT inline const std::string SELLLEVEL = "";

  // Settings of the game's own beyond the design's keys: 1 = the calmer screen.
  static BV_KEY_CONSTINIT inline const std::string REDUCEDMOTION = "REDUCEDMOTION";
  // The lockable tiles of the menu and the equipment hub the player has opened since they
  // unlocked, one bit a tile (written at the first opening; absent until then).
  static BV_KEY_CONSTINIT inline const std::string TILESOPENED = "TILESOPENED";
};

}  // namespace bv
