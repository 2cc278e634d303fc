/*
 * Reads sound effects and songs from JSON, checks them strictly and keeps them by name for
 * rendering. load hands each file to addEffects or addSong; the helpers below them throw DataError
 * at the first bad field, and those two methods turn it into a returned message, where an empty
 * string means success. A file's content is stored only after all of it was read, so a bad file
 * leaves the library as it was. A song is built in stages: track fields and instruments, then the
 * set of channels, then each channel's notes in playing order.
 */
#include "synth/library.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace synth {

namespace {

using nlohmann::json;

// Thrown while reading a record; the message already names the record and the field.
struct DataError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Being marked noreturn, it lets a check stand on one line, with the code after it relying on the
// condition.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw DataError(where + ": " + what);
}

float number(const json& j, const std::string& key, const std::string& where) {
  if (!j.is_number()) fail(where, "\"" + key + "\" must be a number");
  return j.get<float>();
}

float positive(const json& j, const std::string& key, const std::string& where) {
  float v = number(j, key, where);
  // Written as a negation so that NaN is refused too. The test sees the float, so a number too
  // small for one has become 0 and fails.
  if (!(v > 0.0f)) fail(where, "\"" + key + "\" must be above 0");
  return v;
}

float nonNegative(const json& j, const std::string& key, const std::string& where) {
  float v = number(j, key, where);
  if (!(v >= 0.0f)) fail(where, "\"" + key + "\" must not be negative");
  return v;
}

// Reads one field of a tone; false if `key` is not a tone field.
bool readToneField(Tone& t, const std::string& key, const json& v, const std::string& where) {
  // Fields are written into the tone as they are read, so an error can leave it half filled; the
  // exception then discards the whole record.
  if (key == "wave") {
    if (!v.is_string() || !waveFromName(v.get<std::string>(), t.wave))
      fail(where, "\"wave\" must be one of sine, square, saw, triangle, noise");
  } else if (key == "duty") {
    // Both ends are refused here, while noise and sustain accept 0 and 1.
    t.duty = number(v, key, where);
    if (t.duty <= 0.0f || t.duty >= 1.0f) fail(where, "\"duty\" must lie between 0 and 1");
  } else if (key == "noise") {
    t.noise = number(v, key, where);
    if (t.noise < 0.0f || t.noise > 1.0f) fail(where, "\"noise\" must lie in [0, 1]");
  } else if (key == "gain") {
    t.gain = nonNegative(v, key, where);
  } else if (key == "attack") {
    t.env.attack = nonNegative(v, key, where);
  } else if (key == "decay") {
    t.env.decay = nonNegative(v, key, where);
  } else if (key == "sustain") {
    t.env.sustain = number(v, key, where);
    if (t.env.sustain < 0.0f || t.env.sustain > 1.0f) fail(where, "\"sustain\" must lie in [0, 1]");
  } else if (key == "release") {
    t.env.release = nonNegative(v, key, where);
  } else if (key == "slide") {
    // The data gives semitones and the tone keeps a frequency ratio: 12 becomes 2, -12 becomes 0.5
    // and 0 becomes 1.
    t.slideRatio = std::exp2(number(v, key, where) / 12.0f);
  } else if (key == "slideTime") {
    t.slideTime = nonNegative(v, key, where);
  } else if (key == "arp") {
    if (!v.is_array() || v.empty()) fail(where, "\"arp\" must be a list of semitone steps");
    // The given steps replace whatever the tone started with instead of being added to it.
    t.arp.clear();
    for (const json& s : v) t.arp.push_back(number(s, key, where));
  } else if (key == "arpStep") {
    t.arpStep = positive(v, key, where);
  } else if (key == "vibrato") {
    t.vibrato = nonNegative(v, key, where);
  } else if (key == "vibratoRate") {
    t.vibratoRate = positive(v, key, where);
  } else if (key == "vibratoDelay") {
    t.vibratoDelay = nonNegative(v, key, where);
  } else if (key == "lowpass") {
    t.lowpass = positive(v, key, where);
  } else if (key == "lowpassEnd") {
    t.lowpassEnd = positive(v, key, where);
  } else if (key == "resonance") {
    t.resonance = positive(v, key, where);
  } else if (key == "highpass") {
    t.highpass = positive(v, key, where);
  } else if (key == "detune") {
    t.detune = number(v, key, where);
  } else if (key == "seed") {
    // Refuses negative numbers and anything written with a decimal point, even 3.0.
    if (!v.is_number_unsigned()) fail(where, "\"seed\" must be a whole number");
    t.seed = v.get<uint32_t>();
  } else {
    // Not an error yet: the caller goes on to try the fields of its own record and fails only if
    // none matches.
    return false;
  }
  return true;
}

Layer readLayer(const json& j, const std::string& where) {
  if (!j.is_object()) fail(where, "a layer must be an object");
  Layer l;
  for (auto& [key, v] : j.items()) {
    if (readToneField(l.tone, key, v, where)) continue;
    if (key == "freq")
      l.freq = positive(v, key, where);
    else if (key == "delay")
      l.delay = nonNegative(v, key, where);
    else if (key == "hold")
      l.hold = nonNegative(v, key, where);
    else
      fail(where, "unknown field \"" + key + "\"");
  }
  // Checked after the loop, when both fields have been read. The data cannot set lowpass to 0 or
  // less, so such a value means it was left out.
  if (l.tone.lowpassEnd > 0.0f && l.tone.lowpass <= 0.0f)
    fail(where, "\"lowpassEnd\" needs a \"lowpass\" to start from");
  return l;
}

// A music instrument: a tone plus the pitch its "x" hits sound at.
struct Instrument {
  Tone tone;
  // 0 means that no pitch was given; readRow then refuses "x" and "X" for this instrument.
  float freq = 0.0f;
};

Instrument readInstrument(const json& j, const std::string& where) {
  if (!j.is_object()) fail(where, "an instrument must be an object");
  Instrument ins;
  for (auto& [key, v] : j.items()) {
    if (readToneField(ins.tone, key, v, where)) continue;
    if (key == "freq")
      ins.freq = positive(v, key, where);
    else
      fail(where, "unknown field \"" + key + "\"");
  }
  return ins;
}

// A bar sign standing alone is only a visual divider: "C4 - | E4 ." gives four steps. Without
// spaces around it the sign stays part of the step, so "C4|" is later refused as a note.
std::vector<std::string> splitSteps(const std::string& row) {
  std::vector<std::string> tokens;
  std::istringstream in(row);
  std::string t;
  while (in >> t)
    if (t != "|") tokens.push_back(t);
  return tokens;
}

// The instrument a pattern row plays: "lead" and "lead#2" (a second voice) both play "lead".
std::string instrumentOf(const std::string& channel) {
  // Without a "#", find returns npos and substr then takes the whole name.
  return channel.substr(0, channel.find('#'));
}

// A track's own fields: its clip, tempo, grid, level and instruments; `steps` per pattern.
void readSongFields(const json& track, const std::string& source, Song& song, std::string& clip,
                    int& steps, std::map<std::string, Instrument>& instruments) {
  for (auto& [key, v] : track.items()) {
    if (key == "clip") {
      if (!v.is_string() || v.get<std::string>().empty())
        fail(source, "\"clip\" must be the track's path");
      clip = v.get<std::string>();
    } else if (key == "bpm") {
      song.bpm = positive(v, key, source);
    } else if (key == "stepsPerBeat") {
      // Only numbers written as integers pass, so 4.0 is refused.
      if (!v.is_number_integer() || v.get<int>() < 1)
        fail(source, "\"stepsPerBeat\" must be a whole number above 0");
      song.stepsPerBeat = v.get<int>();
    } else if (key == "steps") {
      if (!v.is_number_integer() || v.get<int>() < 1)
        fail(source, "\"steps\" must be a whole number above 0");
      steps = v.get<int>();
    } else if (key == "loudness") {
      song.loudness = number(v, key, source);
    } else if (key == "peak") {
      song.peakLimit = positive(v, key, source);
    } else if (key == "instruments") {
      if (!v.is_object()) fail(source, "\"instruments\" must map names to instruments");
      for (auto& [name, ins] : v.items())
        instruments[name] = readInstrument(ins, source + ": instrument \"" + name + "\"");
    } else if (key != "patterns" && key != "order") {
      // patterns and order are let through as known names but not read here; the checks after the
      // loop make sure they are present and of the right kind.
      fail(source, "unknown field \"" + key + "\"");
    }
  }
  // addSong starts clip empty and steps at 0, values the loop refuses, so finding them here means
  // the field was missing.
  if (clip.empty()) fail(source, "has no \"clip\"");
  if (steps == 0) fail(source, "has no \"steps\" per pattern");
  // contains has to come first, because operator[] on a const JSON object requires the key to
  // exist.
  if (!track.contains("patterns") || !track["patterns"].is_object())
    fail(source, "\"patterns\" must map pattern names to their rows");
  if (!track.contains("order") || !track["order"].is_array() || track["order"].empty())
    fail(source, "\"order\" must list the patterns to play");
}

// Every channel that any pattern plays, so a pattern without it rests there.
std::map<std::string, Channel> channelsOf(const json& patterns, const std::string& source,
                                          const std::map<std::string, Instrument>& instruments) {
  // This pass also proves that each row is a string and that its instrument exists, which
  // readChannel and addSong rely on. "lead" and "lead#2" become two channels sharing one
  // instrument. A channel found only in a pattern that the order skips still gets an entry,
  // without notes.
  std::map<std::string, Channel> channels;
  for (auto& [pname, rows] : patterns.items()) {
    std::string where = source + ": pattern \"" + pname + "\"";
    if (!rows.is_object()) fail(where, "must map channels to rows of steps");
    for (auto& [cname, row] : rows.items()) {
      std::string inst = instrumentOf(cname);
      if (!instruments.count(inst))
        fail(where + ", channel \"" + cname + "\"", "no instrument \"" + inst + "\"");
      if (!row.is_string()) fail(where + ", channel \"" + cname + "\"", "must be a string");
      channels[cname].instrument = inst;
    }
  }
  return channels;
}

// One pattern's row of a channel, from grid step `base`: a note starts a step, "-" holds the
// note before, "." rests, "x" and "X" strike the instrument's own pitch softly and hard.
void readRow(const std::string& row, int steps, int base, const Instrument& ins,
             const std::string& where, bool& holding, Channel& ch) {
  std::vector<std::string> tokens = splitSteps(row);
  // An exact count keeps all channels aligned, since the next pattern starts a fixed number of
  // steps later.
  if (static_cast<int>(tokens.size()) != steps)
    fail(where, "has " + std::to_string(tokens.size()) + " steps, the track's patterns have " +
                    std::to_string(steps));
  for (int i = 0; i < steps; ++i) {
    const std::string& t = tokens[static_cast<size_t>(i)];
    if (t == "-") {
      // holding is true only after a note was pushed, so notes.back() below exists. The flag
      // carries over from the pattern before, so a row may begin with "-" and lengthen a note
      // across the boundary.
      if (!holding) fail(where, "step " + std::to_string(i + 1) + " holds no note");
      ++ch.notes.back().length;
      continue;
    }
    if (t == ".") {
      holding = false;
      continue;
    }
    Note n;
    // Steps count from the start of the track. With 4 steps a pattern, the second order entry has
    // base 4, so in "C4 - . E4" the notes start at steps 4 and 7.
    n.step = base + i;
    if (t == "x" || t == "X") {
      if (ins.freq <= 0.0f)
        fail(where,
             "step " + std::to_string(i + 1) + ": \"" + t + "\" needs the instrument's \"freq\"");
      n.freq = ins.freq;
      // Only strikes set a velocity; named notes keep the default of Note.
      n.velocity = t == "X" ? 1.0f : 0.6f;
    } else if (!noteFrequency(t, n.freq)) {
      fail(where, "step " + std::to_string(i + 1) + ": \"" + t + "\" is not a note");
    }
    ch.notes.push_back(n);
    holding = true;
  }
}

// A channel's notes over the whole track, pattern after pattern in the track's order.
void readChannel(const json& track, int steps, const std::string& source, const std::string& cname,
                 const Instrument& ins, Channel& ch) {
  const json& patterns = track["patterns"];
  const json& order = track["order"];
  bool holding = false;  // the channel's last note is still sounding
  for (size_t o = 0; o < order.size(); ++o) {
    // The type is tested before the name is looked up, and the message counts entries from 1.
    if (!order[o].is_string() || !patterns.contains(order[o].get<std::string>()))
      fail(source, "\"order\" entry " + std::to_string(o + 1) + " names no pattern");
    const std::string pname = order[o].get<std::string>();
    const json& rows = patterns[pname];
    // A pattern without this channel is a rest for its whole length. It also ends the held note,
    // so a "-" opening the channel's next row is an error.
    if (!rows.contains(cname)) {
      holding = false;
      continue;
    }
    readRow(rows[cname].get<std::string>(), steps, static_cast<int>(o) * steps, ins,
            source + ": pattern \"" + pname + "\", channel \"" + cname + "\"", holding, ch);
  }
}

}  // namespace

bool noteFrequency(const std::string& name, float& hz) {
  // Semitones are counted from C, because the octave number changes at C and not at A.
  static const int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return false;
  int semi = kSemis[name[0] - 'A'];
  size_t i = 1;
  // The result may leave the range 0 to 11 and still come out right: "Cb4" gives -1 + 60 = 59, the
  // same as "B3", and "B#4" gives 72, the same as "C5".
  if (name[i] == '#') {
    ++semi;
    ++i;
  } else if (name[i] == 'b') {
    --semi;
    ++i;
  }
  // Exactly one digit must remain. The length is compared first, so for "C#", where i is already
  // 2, the missing digit is never examined.
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return false;
  // Octave 4 starts at 60, so "A4" is 60 + 9 = 69 and gives exactly 440 Hz below; "C4" is 60 and
  // gives about 261.6 Hz.
  int midi = 12 * (name[i] - '0' + 1) + semi;
  hz = 440.0f * std::exp2(static_cast<float>(midi - 69) / 12.0f);
  return true;
}

std::string Library::addEffects(const json& table, const std::string& source) {
  try {
    if (!table.is_object()) fail(source, "the table must be an object");
    float loudness = -14.0f;
    std::map<std::string, Effect> added;
    // The table's own fields are read in full before any effect, because each effect starts from
    // the final loudness wherever that field stands in the file.
    for (auto& [key, v] : table.items()) {
      if (key == "loudness")
        loudness = number(v, key, source);
      else if (key != "effects")
        fail(source, "unknown field \"" + key + "\"");
    }
    if (!table.contains("effects") || !table["effects"].is_object())
      fail(source, "\"effects\" must map effect names to effects");
    for (auto& [name, e] : table["effects"].items()) {
      std::string where = source + ": effect \"" + name + "\"";
      if (!e.is_object()) fail(where, "must be an object");
      Effect effect;
      effect.loudness = loudness;
      for (auto& [key, v] : e.items()) {
        if (key == "level") {
          // The level is an offset to the table's loudness: with the default of -14, a level of 3
          // gives -11.
          effect.loudness += number(v, key, where);
        } else if (key == "layers") {
          if (!v.is_array() || v.empty()) fail(where, "\"layers\" must be a list of layers");
          for (size_t i = 0; i < v.size(); ++i)
            effect.layers.push_back(readLayer(v[i], where + ", layer " + std::to_string(i + 1)));
        } else {
          fail(where, "unknown field \"" + key + "\"");
        }
      }
      if (effect.layers.empty()) fail(where, "has no \"layers\"");
      added[name] = std::move(effect);
    }
    // Reached only when every effect was read without error. A name already in the library is
    // replaced; the others stay.
    for (auto& [name, e] : added) effects_[name] = std::move(e);
  } catch (const DataError& e) {
    return e.what();
  } catch (const json::exception& e) {
    // The JSON library's message does not know the file, so its name is put in front; a DataError
    // already carries it.
    return source + ": " + e.what();
  }
  return {};
}

std::string Library::addSong(const json& track, const std::string& source) {
  try {
    if (!track.is_object()) fail(source, "a track must be an object");
    Song song;
    std::string clip;
    int steps = 0;
    std::map<std::string, Instrument> instruments;
    readSongFields(track, source, song, clip, steps, instruments);
    std::map<std::string, Channel> channels = channelsOf(track["patterns"], source, instruments);
    // channelsOf has checked every instrument name, so operator[] finds an existing entry here and
    // does not insert a blank one.
    for (auto& [cname, ch] : channels)
      readChannel(track, steps, source, cname, instruments[ch.instrument], ch);
    // A pattern counts each time the order names it: 8 entries of 16 steps make 128.
    song.totalSteps = static_cast<int>(track["order"].size()) * steps;
    // Only the tone is kept, since readRow has already copied the instrument's pitch into the
    // notes that use it.
    for (auto& [name, ins] : instruments) song.instruments[name] = ins.tone;
    for (auto& [cname, ch] : channels) song.channels.push_back(std::move(ch));
    // A later track with the same clip replaces the earlier one.
    songs_[clip] = std::move(song);
  } catch (const DataError& e) {
    return e.what();
  } catch (const json::exception& e) {
    return source + ": " + e.what();
  }
  return {};
}

// Reads as much as it can: a bad file adds a line to the problems and the next one is still tried.
// Only an unusable index ends the load early. An empty result means no problem was found.
std::vector<std::string> Library::load(const std::string& dir, const eng::FileSource& source) {
  std::vector<std::string> problems;
  auto read = [&](const std::string& rel, json& out) {
    std::string text;
    if (!source.read(dir + "/" + rel, text)) {
      problems.push_back(dir + "/" + rel + ": cannot be read");
      return false;
    }
    // With the last argument false, parse does not throw on bad text but returns a discarded
    // value, which is tested next.
    out = json::parse(text, nullptr, false);
    if (out.is_discarded()) {
      problems.push_back(dir + "/" + rel + ": is not valid JSON");
      return false;
    }
    return true;
  };
  json index;
  if (!read("index.json", index)) return problems;
  // A missing key, or one that holds no list, gives an empty list, and entries that are not
  // strings are passed over; neither is reported as a problem.
  auto files = [&](const char* key) {
    std::vector<std::string> list;
    if (index.contains(key) && index[key].is_array())
      for (const json& f : index[key])
        if (f.is_string()) list.push_back(f.get<std::string>());
    return list;
  };
  for (const std::string& f : files("effects")) {
    json j;
    if (!read(f, j)) continue;
    std::string err = addEffects(j, f);
    if (!err.empty()) problems.push_back(err);
  }
  for (const std::string& f : files("music")) {
    json j;
    if (!read(f, j)) continue;
    std::string err = addSong(j, f);
    if (!err.empty()) problems.push_back(err);
  }
  return problems;
}

// Effects are looked up first, so an effect hides a song of the same name. Only song rendering
// receives the cancel flag. An unknown clip gives an empty buffer.
std::vector<float> Library::render(const std::string& clip, const std::atomic<bool>* cancel) const {
  if (auto e = effects_.find(clip); e != effects_.end()) return renderEffect(e->second);
  if (auto s = songs_.find(clip); s != songs_.end()) return renderSong(s->second, cancel);
  return {};
}

std::vector<std::string> Library::effectNames() const {
  std::vector<std::string> names;
  for (auto& [n, e] : effects_) names.push_back(n);
  return names;
}

std::vector<std::string> Library::musicClips() const {
  std::vector<std::string> clips;
  for (auto& [c, s] : songs_) clips.push_back(c);
  return clips;
}

// Null for an unknown clip. Otherwise the pointer leads into the library's own storage: the caller
// must not free it or use it after the library is gone.
const Song* Library::song(const std::string& clip) const {
  auto it = songs_.find(clip);
  return it == songs_.end() ? nullptr : &it->second;
}

// Follows the same rules as song. If addEffects later stores the same name, it overwrites the
// stored effect, so a caller that needs the old values should copy them.
const Effect* Library::effect(const std::string& name) const {
  auto it = effects_.find(name);
  return it == effects_.end() ? nullptr : &it->second;
}

}  // namespace synth
