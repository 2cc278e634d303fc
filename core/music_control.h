#pragma once
// The one switch the video bridge needs from the sound player: stop the background music
// while a video plays and resume it afterwards. The sound player installs itself here.

namespace bv {

// What the video bridge asks of the sound player.
class MusicControl {
 public:
  virtual ~MusicControl() = default;
  virtual void MusicStop() = 0;
  virtual void MusicUnStop() = 0;
};

namespace music {

inline MusicControl*& installedSlot() {
  static MusicControl* slot = nullptr;
  return slot;
}
// The installed sound player, or nullptr when there is none (then there is no music to stop).
inline MusicControl* installed() {
  return installedSlot();
}
inline void install(MusicControl* m) {
  installedSlot() = m;
}
// Removes `m` when it is the one installed (a player going away must not leave itself behind).
inline void uninstall(MusicControl* m) {
  if (installedSlot() == m) installedSlot() = nullptr;
}
inline void stop() {
  if (MusicControl* m = installed()) m->MusicStop();
}
inline void resume() {
  if (MusicControl* m = installed()) m->MusicUnStop();
}

}  // namespace music
}  // namespace bv
