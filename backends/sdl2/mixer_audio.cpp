#include "backends/sdl2/mixer_audio.h"

#include <SDL.h>

#include <fstream>

namespace eng {

namespace {
constexpr const char* kExtensions[] = {".ogg", ".wav", ".mp3"};
constexpr int kChannels = 48;
}  // namespace

MixerAudio::MixerAudio(std::string assetsDir, Log& log)
    : assetsDir_(std::move(assetsDir)), log_(log) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log_.warning(std::string("no sound: ") + SDL_GetError());
    return;
  }
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log_.warning(std::string("no sound: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  open_ = true;
  Mix_AllocateChannels(kChannels);
}

MixerAudio::~MixerAudio() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [clip, c] : chunks_)
    if (c) Mix_FreeChunk(c);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string MixerAudio::clipFile(const std::string& clip) const {
  for (const char* ext : kExtensions) {
    std::string f = assetsDir_ + "/" + clip + ext;
    if (std::ifstream(f, std::ios::binary)) return f;
  }
  return {};
}

Mix_Chunk* MixerAudio::chunk(const std::string& clip) {
  auto it = chunks_.find(clip);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* c = nullptr;
  std::string file = clipFile(clip);
  if (file.empty()) {
    if (reported_.insert(clip).second)
      log_.info("sound \"" + clip + "\" has no file under " + assetsDir_ + "; it stays silent");
  } else if (open_) {
    c = Mix_LoadWAV(file.c_str());
    if (!c && reported_.insert(clip).second)
      log_.warning("sound " + file + " does not load: " + Mix_GetError());
  }
  return chunks_[clip] = c;
}

bool MixerAudio::ownsChannel(const std::string& name, const Source& s) const {
  if (s.channel < 0) return false;
  auto it = channelOwner_.find(s.channel);
  return it != channelOwner_.end() && it->second == name;
}

void MixerAudio::play(const std::string& name, const std::string& clip, bool loop) {
  Source& s = sources_[name];
  if (ownsChannel(name, s)) Mix_HaltChannel(s.channel);
  s.clip = clip;
  s.loop = loop;
  s.paused = false;
  s.channel = -1;
  s.silentPlaying = false;
  Mix_Chunk* c = open_ && !clip.empty() ? chunk(clip) : nullptr;
  if (!c) {
    if (!open_ && !clip.empty()) chunk(clip);  // still report a missing file once
    s.silentPlaying = loop && !clip.empty();
    return;
  }
  int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  if (ch < 0) {
    log_.warning("no free sound channel for \"" + clip + "\"");
    return;
  }
  Mix_Resume(ch);  // the channel may have been left paused by a source that lost it
  s.channel = ch;
  channelOwner_[ch] = name;
}

void MixerAudio::pause(const std::string& name) {
  auto it = sources_.find(name);
  if (it == sources_.end()) return;
  Source& s = it->second;
  if (ownsChannel(name, s) && Mix_Playing(s.channel)) Mix_Pause(s.channel);
  s.paused = s.silentPlaying || (ownsChannel(name, s) && Mix_Playing(s.channel));
}

void MixerAudio::resume(const std::string& name) {
  auto it = sources_.find(name);
  if (it == sources_.end()) return;
  Source& s = it->second;
  if (ownsChannel(name, s)) Mix_Resume(s.channel);
  s.paused = false;
}

void MixerAudio::stop(const std::string& name) {
  auto it = sources_.find(name);
  if (it == sources_.end()) return;
  Source& s = it->second;
  if (ownsChannel(name, s)) {
    Mix_HaltChannel(s.channel);
    channelOwner_.erase(s.channel);
  }
  s.channel = -1;
  s.paused = false;
  s.silentPlaying = false;
}

bool MixerAudio::isPlaying(const std::string& name) const {
  auto it = sources_.find(name);
  if (it == sources_.end()) return false;
  const Source& s = it->second;
  if (s.paused) return false;
  if (s.silentPlaying) return true;
  return ownsChannel(name, s) && Mix_Playing(s.channel) && !Mix_Paused(s.channel);
}

}  // namespace eng
