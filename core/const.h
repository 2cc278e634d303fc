#pragma once
// The storage keys of the save file. Every key the game reads or writes is one of these,
// with at most a decimal number or a fixed suffix appended.
#include <optional>
#include <string>

namespace bv {

// The key texts, exactly as the save file holds them ("CEBTYRY" and "EBCHAT" included).
// std::string rather than const char*, so that `Const::ALLLEVEL + "1"` builds a key and
// `Const::ALLLEVEL + 1` does not compile; constinit, so they are ready before any other
// static object could use them.
struct Const {
  static constinit inline const std::string NAME = "NAME";
  static constinit inline const std::string HEAD = "HEAD";
  static constinit inline const std::string GUIDE = "GUIDE";
  static constinit inline const std::string MUSIC = "MUSIC";
  static constinit inline const std::string EFFECT = "EFFECT";
  static constinit inline const std::string LUANGUAGE = "LUANGUAGE";
  static constinit inline const std::string COIN = "COIN";
  static constinit inline const std::string ALLLEVEL = "ALLLEVEL";
  static constinit inline const std::string ONEPASS = "ONEPASS";
  static constinit inline const std::string SPEED = "SPEED";
  static constinit inline const std::string DEADROLE = "DEADROLE";
  static constinit inline const std::string CENTURY = "CEBTYRY";
  static constinit inline const std::string DEADENEMY = "DEADENEMY";
  static constinit inline const std::string ALLGETCOIN = "ALLGETCOIN";
  static constinit inline const std::string ALLGETITEM = "ALLGETITEM";
  static constinit inline const std::string SYNTHETIC = "SYNTHETIC";
  static constinit inline const std::string FORGING = "FORGING";
  static constinit inline const std::string ENCHAT = "EBCHAT";
  static constinit inline const std::string ADVCOIN = "ADVCOIN";
  static constinit inline const std::string BAGCOUNT = "BAGCOUNT";
  static constinit inline const std::string FREEEQUIPT = "FREEEQUIPT";
  static constinit inline const std::string LEVELFORGE = "LEVELFORGE";
  static constinit inline const std::string LEVELENCHANT = "LEVELENCHANT";
  static constinit inline const std::string ENEMYNAME = "ENEMYNAME";
  static constinit inline const std::string DEADLEVEL = "DEADLEVEL";
  static constinit inline const std::string ADVT = "ADVT";
  static constinit inline const std::string LEVEL = "LEVEL";
  static constinit inline const std::string HARD = "HARD";
  static constinit inline const std::string GAMING = "GAMING";
  static constinit inline const std::string DROP = "DROP";
  static constinit inline const std::string DROPCOIN = "DROPCOIN";
  static constinit inline const std::string DROPNAME = "DROPNAME";
  static constinit inline const std::string CHARAEXE = "CHARAEXE";
  static constinit inline const std::string CHARALV = "CHARALV";
  static constinit inline const std::string CHARAHP = "CHARAHP";
  static constinit inline const std::string ENEMY = "ENEMY";
  static constinit inline const std::string ENEMYHP = "ENEMYHP";
  static constinit inline const std::string ITEMCOUNT = "ITEMCOUNT";
  static constinit inline const std::string EQUIP = "EQUIP";
  static constinit inline const std::string ITEM = "ITEM";
  static constinit inline const std::string DICTITEMCOUNT = "DICTITEMCOUNT";
  static constinit inline const std::string DICTENEMYCOUNT = "DICTENEMYCOUNT";
  static constinit inline const std::string DICTITEM = "DICTITEM";
  static constinit inline const std::string DICTENEMY = "DICTENEMY";
  static constinit inline const std::string DAY = "DAY";
  static constinit inline const std::string DAYT = "DAYT";
  static constinit inline const std::string ADVEQUIP = "ADVEQUIP";
  // Has no text and no use. "No text" is an absent value, not the empty text; as an empty
  // optional it cannot be passed where a key is expected, so it can never address a value.
  static constexpr std::optional<std::string> BACKLEVEL = std::nullopt;
  // The empty prefix: the sell filter of rank r is stored under the bare digit r - 1.
  static constinit inline const std::string SELLLEVEL = "";
};

}  // namespace bv
