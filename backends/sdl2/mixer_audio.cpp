#include "backends/sdl2/mixer_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "backends/sdl2/sdl_files.h"
#include "synth/wav.h"

namespace eng {

// The mixer's calls. On the desktop the library is loaded when a sound device is first opened:
// a run that opens none (the offscreen picture runs) never loads it, nor the dozen decoders and
// synthesisers it brings in, which cost a start-up several milliseconds and megabytes. The
// phones link it.
// clang-format off
#define BV_MIXER_CALLS(X)                                                               \
  X(Init) X(OpenAudio) X(CloseAudio) X(AllocateChannels) X(QuerySpec) X(HaltChannel)    \
  X(FreeChunk) X(QuickLoad_RAW) X(LoadWAV_RW) X(PlayChannelTimed) X(Pause) X(Paused)    \
  X(Resume) X(Playing) X(GetChunk)
// clang-format on
struct MixerAudio::Calls {
#define BV_MIXER_FIELD(f) decltype(&::Mix_##f) f = nullptr;
  BV_MIXER_CALLS(BV_MIXER_FIELD)
#undef BV_MIXER_FIELD
};

namespace {
constexpr const char* kExtensions[] = {".ogg", ".wav", ".mp3"};
constexpr int kChannels = 48;

// The mixer's calls, or null with the reason when the library cannot be had.
const MixerAudio::Calls* mixerCalls(std::string& why) {
  static MixerAudio::Calls calls;
  static std::string error;
  static const bool ok = [] {
#ifdef BV_MIXER_LINKED
#define BV_MIXER_TAKE(f) calls.f = &::Mix_##f;
    BV_MIXER_CALLS(BV_MIXER_TAKE)
#undef BV_MIXER_TAKE
    return true;
#else
    void* lib = nullptr;
    for (const char* name : {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so",
                             "libSDL2_mixer-2.0.0.dylib", "SDL2_mixer.dll"})
      if ((lib = SDL_LoadObject(name))) break;
    if (!lib) {
      error = std::string("no mixer library: ") + SDL_GetError();
      return false;
    }
#define BV_MIXER_FIND(f)                                                           \
  calls.f = reinterpret_cast<decltype(calls.f)>(SDL_LoadFunction(lib, "Mix_" #f)); \
  if (!calls.f) {                                                                  \
    error = "the mixer library has no Mix_" #f;                                    \
    return false;                                                                  \
  }
    BV_MIXER_CALLS(BV_MIXER_FIND)
#undef BV_MIXER_FIND
    return true;
#endif
  }();
  why = error;
  return ok ? &calls : nullptr;
}

// A render made ready for the mixer without any SDL call, so it can run on any thread: the
// device's own samples when the device plays 16-bit sound at the render's rate (as it opens
// here), else a WAV file's bytes that the mixer converts as it loads them.
MixerAudio::Prepared prepare(const std::vector<float>& pcm, int freq, Uint16 format, int channels) {
  MixerAudio::Prepared out;
  out.raw = freq == synth::kSampleRate && format == AUDIO_S16SYS && channels >= 1;
  if (!out.raw) {
    out.bytes = synth::wavBytes(pcm, synth::kSampleRate);
    return out;
  }
  out.bytes.resize(pcm.size() * static_cast<size_t>(channels) * sizeof(int16_t));
  auto* dst = reinterpret_cast<int16_t*>(out.bytes.data());
  for (float v : pcm) {
    auto s = static_cast<int16_t>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    for (int c = 0; c < channels; ++c) *dst++ = s;
  }
  return out;
}
}  // namespace

MixerAudio::MixerAudio(std::string assetsDir, Log& log, bool openDevice, const FileSource& files)
    : assetsDir_(std::move(assetsDir)), files_(files), log_(log) {
  if (!openDevice) return;
  std::string why;
  mix_ = mixerCalls(why);
  if (!mix_) {
    log_.warning("no sound: " + why);
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log_.warning(std::string("no sound: ") + SDL_GetError());
    return;
  }
  mix_->Init(MIX_INIT_OGG | MIX_INIT_MP3);
  if (mix_->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log_.warning(std::string("no sound: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  open_ = true;
  mix_->AllocateChannels(kChannels);

  // Synthesised sounds stand in for clips without a file. An effect takes a millisecond or
  // two and renders when first played. Music takes a few hundred milliseconds a track, so
  // the tracks render one after another on a thread of their own, started once the first
  // frame is out (startRenders), and a track asked for before it is ready starts when it is.
  if (files_.exists(assetsDir_ + "/synth/index.json")) {
    for (const std::string& problem : synth_.load(assetsDir_ + "/synth", files_))
      log_.warning("sound data: " + problem);
  }
  for (const std::string& clip : synth_.musicClips())
    if (clipFile(clip).empty()) queued_.insert(clip);
}

void MixerAudio::startRenders() {
  if (queued_.empty()) return;
  if (worker_.valid() && worker_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    return;
  // The tracks already asked for come first.
  std::vector<std::string> order;
  for (auto& [name, s] : sources_)
    if (s.waiting && std::find(order.begin(), order.end(), s.clip) == order.end())
      order.push_back(s.clip);
  for (const std::string& clip : queued_)
    if (std::find(order.begin(), order.end(), clip) == order.end()) order.push_back(clip);
  {
    std::lock_guard<std::mutex> lock(doneMutex_);
    order.erase(std::remove_if(order.begin(), order.end(),
                               [&](const std::string& c) { return done_.count(c) != 0; }),
                order.end());
  }
  if (order.empty()) return;
  rendersStarted_ = true;
  int freq = 0, channels = 0;
  Uint16 format = 0;
  mix_->QuerySpec(&freq, &format, &channels);
  try {
    worker_ = std::async(std::launch::async, [this, order, freq, format, channels] {
      for (const std::string& clip : order) {
        if (cancel_) return;
        // Converted here too, so the frame that starts the track only hands it over.
        Prepared data = prepare(synth_.render(clip, &cancel_), freq, format, channels);
        {
          std::lock_guard<std::mutex> lock(doneMutex_);
          done_[clip] = std::move(data);
        }
        // Wakes an idle frame loop so a waiting track starts now, not at the next input.
        if (SDL_WasInit(SDL_INIT_EVENTS)) {
          SDL_Event wake{};
          wake.type = SDL_USEREVENT;
          SDL_PushEvent(&wake);
        }
      }
    });
  } catch (const std::system_error&) {
    queued_.clear();  // no thread to spare: each track renders when first played
  }
}

MixerAudio::~MixerAudio() {
  cancel_ = true;
  if (worker_.valid()) worker_.wait();
  if (!open_) return;
  mix_->HaltChannel(-1);
  for (auto& [clip, c] : chunks_)
    if (c) mix_->FreeChunk(c);
  mix_->CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string MixerAudio::clipFile(const std::string& clip) const {
  for (const char* ext : kExtensions) {
    std::string f = assetsDir_ + "/" + clip + ext;
    if (files_.exists(f)) return f;
  }
  return {};
}

bool MixerAudio::synthesises(const std::string& clip) const {
  return clipFile(clip).empty() && synth_.has(clip);
}

bool MixerAudio::renderPending(const std::string& clip) const {
  if (!queued_.count(clip)) return false;
  std::lock_guard<std::mutex> lock(doneMutex_);
  return !done_.count(clip);
}

Mix_Chunk* MixerAudio::synthChunk(const std::string& clip) {
  Prepared data;
  if (queued_.erase(clip)) {
    std::lock_guard<std::mutex> lock(doneMutex_);
    data = std::move(done_[clip]);
    done_.erase(clip);
  } else {
    int freq = 0, channels = 0;
    Uint16 format = 0;
    mix_->QuerySpec(&freq, &format, &channels);
    data = prepare(synth_.render(clip), freq, format, channels);
  }
  Mix_Chunk* c = nullptr;
  if (data.raw) {
    // The mixer plays the samples where they are; they live as long as the chunk.
    std::vector<uint8_t>& kept = synthData_[clip];
    kept = std::move(data.bytes);
    if (!kept.empty()) c = mix_->QuickLoad_RAW(kept.data(), static_cast<Uint32>(kept.size()));
  } else {
    c = mix_->LoadWAV_RW(SDL_RWFromConstMem(data.bytes.data(), static_cast<int>(data.bytes.size())),
                         1);
  }
  if (!c && reported_.insert(clip).second)
    log_.warning("synthesised sound \"" + clip + "\" does not load: " + Mix_GetError());
  return c;
}

Mix_Chunk* MixerAudio::chunk(const std::string& clip) {
  auto it = chunks_.find(clip);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* c = nullptr;
  std::string file = clipFile(clip);
  if (file.empty() && synth_.has(clip)) {
    if (!open_) return nullptr;
    if (renderPending(clip)) return nullptr;  // not cached: asked again once rendered
    c = synthChunk(clip);
  } else if (file.empty()) {
    if (reported_.insert(clip).second)
      log_.info("sound \"" + clip + "\" has no file under " + assetsDir_ + "; it stays silent");
  } else if (open_) {
    c = mix_->LoadWAV_RW(openFile(file), 1);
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
  if (ownsChannel(name, s)) mix_->HaltChannel(s.channel);
  s.clip = clip;
  s.loop = loop;
  s.paused = false;
  s.channel = -1;
  s.silentPlaying = false;
  s.waiting = false;
  Mix_Chunk* c = open_ && !clip.empty() ? chunk(clip) : nullptr;
  if (!c) {
    if (!open_ && !clip.empty()) chunk(clip);  // still report a missing file once
    s.waiting = open_ && !clip.empty() && renderPending(clip);
    // A track still rendering already counts as playing, as a silent one does.
    s.silentPlaying = (loop || s.waiting) && !clip.empty();
    return;
  }
  startChannel(name, s, c);
}

void MixerAudio::startChannel(const std::string& name, Source& s, Mix_Chunk* c) {
  int ch = mix_->PlayChannelTimed(-1, c, s.loop ? -1 : 0, -1);
  if (ch < 0) {
    log_.warning("no free sound channel for \"" + s.clip + "\"");
    return;
  }
  mix_->Resume(ch);  // the channel may have been left paused by a source that lost it
  s.channel = ch;
  channelOwner_[ch] = name;
}

void MixerAudio::update() {
  // The first call ends the first frame; the renders start on the second, once it is drawn.
  if (++updates_ >= 2) startRenders();
  for (auto& [name, s] : sources_) {
    if (!s.waiting || renderPending(s.clip)) continue;
    Mix_Chunk* c = chunk(s.clip);
    s.waiting = false;
    s.silentPlaying = s.loop && !c;
    if (!c) continue;
    // A source paused while it waited starts paused, so resume() picks it up where it is.
    s.silentPlaying = false;
    startChannel(name, s, c);
    if (s.paused && s.channel >= 0) mix_->Pause(s.channel);
  }
}

size_t MixerAudio::dropUnusedSynthesised() {
  if (!open_) return 0;  // nothing is synthesised without a device
  std::set<Mix_Chunk*> inUse;
  for (int ch = 0; ch < kChannels; ++ch)
    if (mix_->Playing(ch)) inUse.insert(mix_->GetChunk(ch));
  size_t freed = 0;
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    const std::string& clip = it->first;
    Mix_Chunk* c = it->second;
    if (!c || inUse.count(c) || !synthesises(clip)) {
      ++it;
      continue;
    }
    freed += c->alen;
    mix_->FreeChunk(c);
    synthData_.erase(clip);
    // A track renders again in the background when next wanted; an effect when next played.
    if (synth_.isMusic(clip)) queued_.insert(clip);
    it = chunks_.erase(it);
  }
  // Renders never played yet go too; they are made again when wanted.
  std::lock_guard<std::mutex> lock(doneMutex_);
  for (auto& [clip, data] : done_) freed += data.bytes.size();
  done_.clear();
  return freed;
}

void MixerAudio::waitForRenders() {
  if (worker_.valid()) worker_.wait();  // a render already running finishes first
  startRenders();
  if (worker_.valid()) worker_.wait();
}

void MixerAudio::pause(const std::string& name) {
  auto it = sources_.find(name);
  if (it == sources_.end()) return;
  Source& s = it->second;
  if (ownsChannel(name, s) && mix_->Playing(s.channel)) mix_->Pause(s.channel);
  s.paused = s.silentPlaying || (ownsChannel(name, s) && mix_->Playing(s.channel));
}

void MixerAudio::resume(const std::string& name) {
  auto it = sources_.find(name);
  if (it == sources_.end()) return;
  Source& s = it->second;
  if (ownsChannel(name, s)) mix_->Resume(s.channel);
  s.paused = false;
}

void MixerAudio::stop(const std::string& name) {
  auto it = sources_.find(name);
  if (it == sources_.end()) return;
  Source& s = it->second;
  if (ownsChannel(name, s)) {
    mix_->HaltChannel(s.channel);
    channelOwner_.erase(s.channel);
  }
  s.channel = -1;
  s.paused = false;
  s.silentPlaying = false;
  s.waiting = false;
}

bool MixerAudio::isPlaying(const std::string& name) const {
  auto it = sources_.find(name);
  if (it == sources_.end()) return false;
  const Source& s = it->second;
  if (s.paused) return false;
  if (s.silentPlaying) return true;
  return ownsChannel(name, s) && mix_->Playing(s.channel) && !mix_->Paused(s.channel);
}

}  // namespace eng
