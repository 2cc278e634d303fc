#include "backends/sdl2/mixer_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "backends/sdl2/sdl_files.h"
#include "synth/stream.h"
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
  X(Resume) X(Playing) X(GetChunk) X(HookMusic) X(MasterVolume)
// clang-format on
struct MixerAudio::Calls {
#define BV_MIXER_FIELD(f) decltype(&::Mix_##f) f = nullptr;
  BV_MIXER_CALLS(BV_MIXER_FIELD)
#undef BV_MIXER_FIELD
};

namespace {
constexpr const char* kExtensions[] = {".ogg", ".wav", ".mp3"};
// SDL keeps at most this many open audio devices, numbered from 1.
constexpr SDL_AudioDeviceID kMaxAudioDevices = 16;
constexpr int kChannels = 48;
// Mono samples synthesised at a time into the music stream: 23 ms, a mixer callback or two.
constexpr int kMusicBlock = 1024;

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

// A synthesised effect made ready for the mixer.
struct Prepared {
  std::vector<uint8_t> bytes;
  bool raw = false;  // the device's own samples, else a WAV file to convert on loading
};

// The device's own samples when the device plays 16-bit sound at the render's rate (as it
// opens here), else a WAV file's bytes that the mixer converts as it loads them.
Prepared prepare(const std::vector<float>& pcm, int freq, Uint16 format, int channels) {
  Prepared out;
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

// The music stream: a synthesised track, a block at a time, converted to the device's format.
// Filled on the mixer's thread; the game's thread changes it only under the lock.
struct MixerAudio::Music {
  std::mutex lock;
  std::unique_ptr<synth::SongStream> song;  // none: silence
  SDL_AudioStream* convert = nullptr;
  bool paused = false;
  // Quieter while another app speaks over the game (the mixer's master volume does not reach
  // a hooked stream): the stream is mixed into the silent buffer at the ducked volume.
  bool ducked = false;
  SDL_AudioFormat format = AUDIO_S16SYS;
  std::vector<Uint8> quiet;
  std::atomic<int64_t> played{0};
  std::vector<float> block = std::vector<float>(kMusicBlock);
  ~Music() {
    if (convert) SDL_FreeAudioStream(convert);
  }
};

void MixerAudio::fillMusic(void* music, Uint8* stream, int len) {
  auto* m = static_cast<Music*>(music);
  if (!m) return;
  std::lock_guard<std::mutex> lock(m->lock);
  // The mixer hands over its buffer already silent, and mixes the channels in after.
  if (!m->song || m->paused || !m->convert) return;
  while (SDL_AudioStreamAvailable(m->convert) < len) {
    m->song->render(m->block.data(), kMusicBlock);
    if (SDL_AudioStreamPut(m->convert, m->block.data(),
                           static_cast<int>(m->block.size() * sizeof(float))) != 0)
      return;
  }
  if (!m->ducked) {
    SDL_AudioStreamGet(m->convert, stream, len);
  } else {
    m->quiet.resize(static_cast<size_t>(len));
    const int got = SDL_AudioStreamGet(m->convert, m->quiet.data(), len);
    if (got > 0)
      SDL_MixAudioFormat(stream, m->quiet.data(), m->format, static_cast<Uint32>(got),
                         kDuckedVolume);
  }
  m->played = m->song->position();
}

MixerAudio::MixerAudio(std::string assetsDir, Log& log, bool openDevice, const FileSource& files)
    : assetsDir_(std::move(assetsDir)), files_(files), log_(log), wanted_(openDevice) {}

void MixerAudio::openDeviceNow() {
  open();
}

void MixerAudio::open() {
  if (!wanted_) return;
  wanted_ = false;  // one attempt: a machine without sound stays without it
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
  // Synthesised sounds stand in for clips without a file.
  if (files_.exists(assetsDir_ + "/synth/index.json")) {
    for (const std::string& problem : synth_.load(assetsDir_ + "/synth", files_))
      log_.warning("sound data: " + problem);
  }
  int freq = 0, channels = 0;
  Uint16 format = 0;
  mix_->QuerySpec(&freq, &format, &channels);
  music_ = std::make_unique<Music>();
  music_->format = format;
  music_->ducked = focus_ == AudioFocus::Ducked;
  music_->convert = SDL_NewAudioStream(AUDIO_F32SYS, 1, synth::kSampleRate, format, channels, freq);
  if (music_->convert) mix_->HookMusic(&MixerAudio::fillMusic, music_.get());
  // A focus lost or ducked before the device opened holds from its first sound on.
  if (focus_ != AudioFocus::Full) setFocus(focus_);
  // What was asked to play while the device was not yet open starts now.
  for (auto& [name, s] : sources_)
    if (s.waiting) {
      const bool paused = s.paused;
      start(name, s);
      if (paused) pause(name);
    }
}

void MixerAudio::startMeasuring() {
  if (worker_.valid() && worker_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    return;
  // Only tracks asked for before this frame: the frame that asked is drawn first.
  std::vector<std::string> clips;
  for (auto it = asked_.begin(); it != asked_.end();) {
    if (it->second < updates_) {
      clips.push_back(it->first);
      it = asked_.erase(it);
    } else {
      ++it;
    }
  }
  if (clips.empty()) return;
  rendersStarted_ = true;
  auto measure = [this](const std::vector<std::string>& order) {
    for (const std::string& clip : order) {
      if (cancel_) return;
      const synth::Song* song = synth_.song(clip);
      const float gain = song ? synth::songGain(*song, &cancel_) : 0.0f;
      if (cancel_) return;
      {
        std::lock_guard<std::mutex> lock(gainsMutex_);
        gains_[clip] = gain;
      }
      // Wakes an idle frame loop so a waiting track starts now, not at the next input.
      if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event wake{};
        wake.type = SDL_USEREVENT;
        SDL_PushEvent(&wake);
      }
    }
  };
  try {
    worker_ = std::async(std::launch::async, measure, clips);
  } catch (const std::system_error&) {
    measure(clips);  // no thread to spare: measured here, once
  }
}

MixerAudio::~MixerAudio() {
  cancel_ = true;
  if (worker_.valid()) worker_.wait();
  if (!open_) return;
  mix_->HookMusic(nullptr, nullptr);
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

bool MixerAudio::gainPending(const std::string& clip) const {
  std::lock_guard<std::mutex> lock(gainsMutex_);
  return gains_.count(clip) == 0;
}

Mix_Chunk* MixerAudio::synthChunk(const std::string& clip) {
  int freq = 0, channels = 0;
  Uint16 format = 0;
  mix_->QuerySpec(&freq, &format, &channels);
  Prepared data = prepare(synth_.render(clip), freq, format, channels);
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
  if (file.empty() && synth_.isEffect(clip)) {
    if (!open_) return nullptr;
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

bool MixerAudio::ownsStream(const std::string& name, const Source& s) const {
  return s.streamed && streamOwner_ == name;
}

void MixerAudio::play(const std::string& name, const std::string& clip, bool loop) {
  Source& s = sources_[name];
  if (ownsChannel(name, s)) mix_->HaltChannel(s.channel);
  if (ownsStream(name, s)) {
    std::lock_guard<std::mutex> lock(music_->lock);
    music_->song.reset();
    streamOwner_.clear();
  }
  s.clip = clip;
  s.loop = loop;
  s.paused = false;
  start(name, s);
}

void MixerAudio::start(const std::string& name, Source& s) {
  s.channel = -1;
  s.silentPlaying = false;
  s.waiting = false;
  s.streamed = false;
  if (s.clip.empty()) return;
  if (!open_) {
    // Until the device opens a looping clip waits to start; without a device it plays on in
    // silence. A missing file is still reported once.
    if (wanted_) {
      s.waiting = s.loop;
    } else {
      chunk(s.clip);
    }
    s.silentPlaying = s.loop;
    return;
  }
  if (clipFile(s.clip).empty() && synth_.isMusic(s.clip)) {
    float gain = 0.0f;
    bool known = false;
    {
      std::lock_guard<std::mutex> lock(gainsMutex_);
      auto it = gains_.find(s.clip);
      known = it != gains_.end();
      if (known) gain = it->second;
    }
    if (known) {
      startStream(name, s, gain);
    } else {
      // A track still being measured already counts as playing, as a silent one does.
      s.waiting = true;
      s.silentPlaying = true;
      asked_.emplace(s.clip, updates_);
    }
    return;
  }
  Mix_Chunk* c = chunk(s.clip);
  if (!c) {
    s.silentPlaying = s.loop;
    return;
  }
  startChannel(name, s, c);
}

void MixerAudio::startStream(const std::string& name, Source& s, float gain) {
  const synth::Song* song = synth_.song(s.clip);
  if (!song || gain <= 0.0f || !music_ || !music_->convert) {
    s.silentPlaying = s.loop;  // a silent track plays on in silence
    return;
  }
  // One track at a time: a source that had the stream keeps its state, in silence.
  if (!streamOwner_.empty() && streamOwner_ != name) {
    auto it = sources_.find(streamOwner_);
    if (it != sources_.end()) {
      it->second.streamed = false;
      it->second.silentPlaying = it->second.loop;
    }
  }
  {
    std::lock_guard<std::mutex> lock(music_->lock);
    music_->song = std::make_unique<synth::SongStream>(*song, gain);
    SDL_AudioStreamClear(music_->convert);
    music_->paused = s.paused;
    music_->played = 0;
  }
  streamOwner_ = name;
  s.streamed = true;
  s.silentPlaying = false;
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
  // The first call ends the first frame; the device opens at the second, once it is drawn.
  if (++updates_ == 2) open();
  if (!open_) return;
  startMeasuring();
  for (auto& [name, s] : sources_) {
    if (!s.waiting || gainPending(s.clip)) continue;
    float gain;
    {
      std::lock_guard<std::mutex> lock(gainsMutex_);
      gain = gains_[s.clip];
    }
    s.waiting = false;
    startStream(name, s, gain);
  }
}

std::string MixerAudio::streamingSource() const {
  return streamOwner_;
}

int64_t MixerAudio::streamedSamples() const {
  return music_ ? music_->played.load() : 0;
}

size_t MixerAudio::synthesisedBytes() const {
  size_t bytes = 0;
  for (const auto& [clip, c] : chunks_)
    if (c && synthesises(clip)) bytes += c->alen;
  return bytes;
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
    it = chunks_.erase(it);  // made again when next played
  }
  return freed;
}

void MixerAudio::waitForRenders() {
  if (worker_.valid()) worker_.wait();  // a measure already running finishes first
  for (auto& [clip, at] : asked_) at = -1;
  startMeasuring();
  if (worker_.valid()) worker_.wait();
}

void MixerAudio::setFocus(AudioFocus focus) {
  focus_ = focus;
  if (!open_) return;
  // The whole device holds where it is, so every channel and the game's idea of what plays
  // stay as they were; the volume covers channels and music alike. The mixer does not say
  // which device it opened, and this program opens no other, so every open one is held.
  for (SDL_AudioDeviceID id = 1; id <= kMaxAudioDevices; ++id)
    if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED)
      SDL_PauseAudioDevice(id, focus == AudioFocus::Lost ? 1 : 0);
  mix_->MasterVolume(focus == AudioFocus::Ducked ? kDuckedVolume : MIX_MAX_VOLUME);
  if (music_) {
    std::lock_guard<std::mutex> lock(music_->lock);
    music_->ducked = focus == AudioFocus::Ducked;
  }
}

void MixerAudio::pause(const std::string& name) {
  auto it = sources_.find(name);
  if (it == sources_.end()) return;
  Source& s = it->second;
  const bool channelPlaying = ownsChannel(name, s) && mix_->Playing(s.channel);
  if (channelPlaying) mix_->Pause(s.channel);
  const bool streaming = ownsStream(name, s);
  if (streaming) {
    std::lock_guard<std::mutex> lock(music_->lock);
    music_->paused = true;
  }
  s.paused = s.silentPlaying || s.waiting || streaming || channelPlaying;
}

void MixerAudio::resume(const std::string& name) {
  auto it = sources_.find(name);
  if (it == sources_.end()) return;
  Source& s = it->second;
  if (ownsChannel(name, s)) mix_->Resume(s.channel);
  if (ownsStream(name, s)) {
    std::lock_guard<std::mutex> lock(music_->lock);
    music_->paused = false;
  }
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
  if (ownsStream(name, s)) {
    std::lock_guard<std::mutex> lock(music_->lock);
    music_->song.reset();
    streamOwner_.clear();
  }
  s.channel = -1;
  s.paused = false;
  s.silentPlaying = false;
  s.waiting = false;
  s.streamed = false;
}

bool MixerAudio::isPlaying(const std::string& name) const {
  auto it = sources_.find(name);
  if (it == sources_.end()) return false;
  const Source& s = it->second;
  if (s.paused) return false;
  if (s.silentPlaying || ownsStream(name, s)) return true;
  return ownsChannel(name, s) && mix_->Playing(s.channel) && !mix_->Paused(s.channel);
}

}  // namespace eng
