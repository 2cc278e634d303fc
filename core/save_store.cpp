#include "core/save_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <limits>

#include "core/save_files.h"

namespace bv {

namespace fs = std::filesystem;
using save_files::errnoText;
using save_files::fsyncFolder;
using save_format::quoteKey;
using save_format::typeName;

SaveStore::SaveStore(LogSink log) : log_(std::move(log)) {}

SaveStore::~SaveStore() {
  stopWriter();
}

// ---- handing snapshots to the writer

SaveWriter& SaveStore::writer() {
  if (!writer_) {
    std::string problem;
    writer_ = std::make_unique<SaveWriter>(problem);
    if (!problem.empty()) log(problem);
  }
  return *writer_;
}

void SaveStore::stopWriter() {
  if (!writer_) return;
  if (writer_stuck_ && !writer_->drainUntil(std::chrono::steady_clock::now())) {
    // Its thread may never come back from the disk: the process ends without it.
    (void)writer_.release();
    return;
  }
  writer_->finish();  // writes the snapshot handed last
  poll();
  writer_.reset();
}

void SaveStore::hand(SaveSnapshot snapshot) {
  if (writer().hand(std::move(snapshot))) ++snapshots_replaced_;
}

void SaveStore::holdWriter(bool held) {
  writer().hold(held);
}

void SaveStore::drain() {
  if (writer_) writer_->drain();
}

void SaveStore::poll() {
  if (!writer_) return;
  SaveWriterNews news;
  if (!writer_->news(reported_, news)) return;
  writes_done_ = news.written;
  written_through_ = news.last_written;
  for (const std::string& line : news.lines) log(line);
  if (news.finished <= reported_) return;
  reported_ = news.finished;
  if (news.finished_ok) {
    sync_failing_ = false;
  } else {
    sync_failing_ = true;
    // The disk does not hold the latest state: the next flush writes it again, changed or not.
    if (news.finished == files_written_) dirty_ = true;
  }
}

bool SaveStore::flushForLeaving(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A failed write reported here makes the state dirty again, so Sync hands it over anew.
    poll();
    if (!Sync()) return false;  // nothing can be handed over: the reason is logged
    if (!writer_) return !dirty_;
    if (!writer_->drainUntil(deadline)) {
      log("the disk did not finish the last write in time; leaving without it");
      writer_stuck_ = true;
      return false;
    }
    poll();
    if (!sync_failing_) return true;
  }
  return false;
}

bool SaveStore::wait() {
  drain();
  poll();
  return !sync_failing_;
}

void SaveStore::log(const std::string& message) const {
  if (log_) {
    log_(message);
  } else {
    std::cerr << "[save] " << message << '\n';
  }
}

// ---- reading values

bool SaveStore::KeyExists(std::string_view key) const {
  return entries_.find(key) != entries_.end();
}

std::vector<std::string> SaveStore::keys() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& [key, entry] : entries_) out.push_back(key);
  return out;
}

bool SaveStore::typeOf(std::string_view key, ValueType& type) const {
  auto it = entries_.find(key);
  if (it == entries_.end() || !it->second.typed) return false;
  type = it->second.type;
  return true;
}

bool SaveStore::isRaw(std::string_view key) const {
  auto it = entries_.find(key);
  return it != entries_.end() && it->second.raw;
}

std::vector<int32_t> SaveStore::numberedKeys(std::string_view prefix,
                                             std::string_view suffix) const {
  std::vector<int32_t> out;
  for (auto it = entries_.lower_bound(prefix);
       it != entries_.end() && std::string_view(it->first).substr(0, prefix.size()) == prefix;
       ++it) {
    std::string_view rest = std::string_view(it->first).substr(prefix.size());
    if (rest.size() <= suffix.size() || rest.substr(rest.size() - suffix.size()) != suffix)
      continue;
    const std::string_view digits = rest.substr(0, rest.size() - suffix.size());
    if (digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) continue;
    int64_t n = 0;
    bool plain = true;
    for (char c : digits) {
      if (c < '0' || c > '9') {
        plain = false;
        break;
      }
      n = n * 10 + (c - '0');
    }
    if (plain && n <= std::numeric_limits<int32_t>::max()) out.push_back(static_cast<int32_t>(n));
  }
  std::sort(out.begin(), out.end());
  return out;
}

const SaveStore::Entry& SaveStore::find(std::string_view key, ValueType want) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) throw SaveError(std::string(key), "has no value");
  return checked(key, it->second, want);
}

const SaveStore::Entry& SaveStore::checked(std::string_view key, const Entry& e,
                                           ValueType want) const {
  if (e.raw && e.typed && e.type == want)
    throw SaveError(std::string(key), std::string("holds a ") + typeName(want) +
                                          " value that cannot be read; it is kept as written");
  if (e.raw && !e.typed)
    throw SaveError(std::string(key), "holds a value of a type this game does not know");
  if (e.type != want)
    throw SaveError(std::string(key),
                    std::string("holds a ") + typeName(e.type) + " value, not a " + typeName(want));
  return e;
}

bool SaveStore::LoadIntIfPresent(std::string_view key, int32_t& value) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  value = static_cast<int32_t>(checked(key, it->second, ValueType::Int).whole);
  return true;
}

bool SaveStore::LoadLongIfPresent(std::string_view key, int64_t& value) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  value = checked(key, it->second, ValueType::Long).whole;
  return true;
}

int32_t SaveStore::LoadInt(std::string_view key) const {
  return static_cast<int32_t>(find(key, ValueType::Int).whole);
}

int64_t SaveStore::LoadLong(std::string_view key) const {
  return find(key, ValueType::Long).whole;
}

float SaveStore::LoadFloat(std::string_view key) const {
  return find(key, ValueType::Float).real;
}

std::string SaveStore::LoadString(std::string_view key) const {
  return find(key, ValueType::Text).text;
}

ItemPtr SaveStore::LoadEquip(std::string_view key) const {
  return std::make_shared<EquipItem>(*find(key, ValueType::Equip).item);
}

DictData SaveStore::LoadDict(std::string_view key) const {
  DictData entry = *find(key, ValueType::Dict).dict;
  if (entry.item) entry.item = std::make_shared<EquipItem>(*entry.item);
  return entry;
}

// ---- saving values

bool SaveStore::room(Map::const_iterator at, std::size_t line_size, std::string_view key,
                     std::size_t& lines) const {
  const bool fresh = at == entries_.end();
  const std::size_t count = entries_.size() + (fresh ? 1 : 0);
  lines = line_bytes_ - (fresh ? 0 : at->second.line.size()) + line_size;
  const std::size_t bytes = save_format::fileSize(count, lines);
  if (bytes <= kMaxFileBytes) return true;
  log("refused to store " + quoteKey(key) + ": the save would grow to " + std::to_string(bytes) +
      " bytes, past its limit of " + std::to_string(kMaxFileBytes));
  return false;
}

bool SaveStore::putScalar(std::string_view key, ValueType type, std::string_view value,
                          int64_t whole, float real, std::string_view text) {
  auto it = entries_.find(key);
  std::size_t lines = 0;
  if (it != entries_.end() && !it->second.raw && it->second.type == type && it->second.head > 0) {
    // The line this store built for the key and type: only the value after its head changes.
    Entry& e = it->second;
    const std::string_view old_value =
        std::string_view(e.line).substr(e.head, e.line.size() - e.head - 1);
    // The same value again changes nothing, as in put().
    if (old_value == value) return true;
    if (!room(it, e.head + value.size() + 1, key, lines)) return false;
    e.line.resize(e.head);
    e.line.append(value);
    e.line.push_back('}');
    e.whole = whole;
    e.real = real;
    e.text.assign(text);
    line_bytes_ = lines;
    dirty_ = true;
    return true;
  }
  std::string& line = line_scratch_;
  line.clear();
  save_format::appendLineHead(line, key, type);
  const auto head = static_cast<uint32_t>(line.size());
  line.append(value);
  line.push_back('}');
  if (it != entries_.end() && !it->second.raw && it->second.type == type &&
      it->second.line == line) {
    it->second.head = head;
    return true;
  }
  if (!room(it, line.size(), key, lines)) return false;
  if (it == entries_.end()) {
    Entry e;
    e.type = type;
    e.whole = whole;
    e.real = real;
    e.text = std::string(text);
    e.line = line;
    e.head = head;
    entries_.emplace(std::string(key), std::move(e));
    order_known_ = false;
  } else {
    // Assigned field by field, so the entry's strings keep their room.
    Entry& e = it->second;
    e.type = type;
    e.raw = false;
    e.typed = true;
    e.whole = whole;
    e.real = real;
    e.text.assign(text);
    e.item.reset();
    e.dict.reset();
    e.line.assign(line);
    e.head = head;
  }
  line_bytes_ = lines;
  dirty_ = true;
  return true;
}

bool SaveStore::put(std::string_view key, Entry entry) {
  auto it = entries_.find(key);
  // The same value again changes nothing: the store stays clean, and the next Sync of an
  // otherwise unchanged state writes nothing.
  if (it != entries_.end() && !it->second.raw && it->second.type == entry.type &&
      it->second.line == entry.line)
    return true;
  std::size_t lines = 0;
  if (!room(it, entry.line.size(), key, lines)) return false;
  if (it == entries_.end()) {
    entries_.emplace(std::string(key), std::move(entry));
    order_known_ = false;
  } else {
    it->second = std::move(entry);
  }
  line_bytes_ = lines;
  dirty_ = true;
  return true;
}

void SaveStore::SaveInt(std::string_view key, int32_t value) {
  std::array<char, 64> buf;
  putScalar(key, ValueType::Int, save_format::wholeText(buf, value), value, 0, {});
}

void SaveStore::SaveLong(std::string_view key, int64_t value) {
  std::array<char, 64> buf;
  putScalar(key, ValueType::Long, save_format::wholeText(buf, value), value, 0, {});
}

void SaveStore::SaveFloat(std::string_view key, float value) {
  std::array<char, 64> buf;
  putScalar(key, ValueType::Float, save_format::floatText(buf, value), 0, value, {});
}

void SaveStore::SaveString(std::string_view key, std::string_view value) {
  putScalar(key, ValueType::Text, save_format::textValue(value_scratch_, key, value), 0, 0, value);
}

bool SaveStore::unchanged(std::string_view key, ValueType type, const std::string& line) const {
  auto it = entries_.find(key);
  return it != entries_.end() && !it->second.raw && it->second.type == type &&
         it->second.line == line;
}

void SaveStore::SaveEquip(std::string_view key, const EquipItem& item) {
  std::string& line = line_scratch_;
  line.clear();
  save_format::appendLineHead(line, key, ValueType::Equip);
  save_format::appendEquipValue(line, key, item);
  line += '}';
  // The same record again: no copy of it is made.
  if (unchanged(key, ValueType::Equip, line)) return;
  Entry e;
  e.type = ValueType::Equip;
  e.line = line;
  e.item = std::make_shared<const EquipItem>(item);
  put(key, std::move(e));
}

void SaveStore::SaveDict(std::string_view key, const DictData& entry) {
  std::string& line = line_scratch_;
  line.clear();
  save_format::appendLineHead(line, key, ValueType::Dict);
  save_format::appendDictValue(line, key, entry);
  line += '}';
  if (unchanged(key, ValueType::Dict, line)) return;
  Entry e;
  e.type = ValueType::Dict;
  e.line = line;
  DictData copy = entry;
  if (copy.item) copy.item = std::make_shared<EquipItem>(*copy.item);
  e.dict = std::make_shared<const DictData>(std::move(copy));
  put(key, std::move(e));
}

void SaveStore::DeleteKey(std::string_view key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  line_bytes_ -= it->second.line.size();
  entries_.erase(it);
  order_known_ = false;
  dirty_ = true;
}

// ---- the whole file

namespace {

// The length of the quoted key at the start of an entry's line.
std::size_t keyTextLength(std::string_view line) {
  std::size_t i = 1;
  while (i < line.size() && line[i] != '"') i += line[i] == '\\' ? 2 : 1;
  return std::min(i + 1, line.size());
}

}  // namespace

bool SaveStore::MoveKey(std::string_view from, std::string_view to) {
  auto it = entries_.find(from);
  if (it == entries_.end() || entries_.find(to) != entries_.end()) return false;
  std::string line;
  save_format::appendLineHead(line, to, it->second.type);
  const std::size_t new_key = line.find(":{");  // the key's quoted text, as this store writes it
  line.resize(new_key);
  const std::size_t old_key = keyTextLength(it->second.line);
  line.append(it->second.line, old_key, std::string::npos);
  std::size_t lines = 0;
  if (!room(it, line.size(), to, lines)) return false;
  auto node = entries_.extract(it);
  node.key() = std::string(to);
  Entry& e = node.mapped();
  if (e.head > 0) e.head = static_cast<uint32_t>(e.head - old_key + new_key);
  line_bytes_ = lines;
  e.line = std::move(line);
  entries_.insert(std::move(node));
  order_known_ = false;
  dirty_ = true;
  return true;
}

std::size_t SaveStore::fileBytes() const {
  return save_format::fileSize(entries_.size(), line_bytes_);
}

std::string SaveStore::frame(std::string_view payload) {
  return save_format::frame(payload);
}

void SaveStore::forEachLine(
    const std::function<void(const std::string& key, std::string_view line)>& fn) const {
  for (const auto& [key, entry] : entries_) fn(key, entry.line);
}

std::string SaveStore::serialize() const {
  std::string out;
  unsealedInto(out);
  save_format::seal(out);
  return out;
}

void SaveStore::unsealedInto(std::string& out) const {
  // Sized once and filled in place: a flush copies each line once, and neither the header nor
  // the separators go through a growing string.
  const std::size_t total = fileBytes();
  out.resize(total);
  char* p = out.data();
  char* const end = p + total;
  auto put = [&p, end](std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(end - p))
      throw std::logic_error("the save's entries outgrew their counted size");
    std::memcpy(p, bytes.data(), bytes.size());
    p += bytes.size();
  };
  put(save_format::frameHeader());
  if (!order_known_) {
    lines_in_order_.clear();
    lines_in_order_.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) lines_in_order_.push_back(&entry.line);
    order_known_ = true;
  }
  // Every line but the first goes after its separator, checked and copied in one step.
  const std::string* const* at = lines_in_order_.data();
  const std::string* const* const last = at + lines_in_order_.size();
  if (at != last) put(**at++);
  for (; at != last; ++at) {
    const std::size_t n = (*at)->size();
    if (n + 2 > static_cast<std::size_t>(end - p))
      throw std::logic_error("the save's entries outgrew their counted size");
    p[0] = ',';
    p[1] = '\n';
    std::memcpy(p + 2, (*at)->data(), n);
    p += n + 2;
  }
  put(save_format::kTail);
  if (p != end) throw std::logic_error("the save's entries fell short of their counted size");
}

// ---- opening a folder

void SaveStore::adopt(Map loaded) {
  entries_ = std::move(loaded);
  order_known_ = false;
  line_bytes_ = 0;
  for (const auto& [key, entry] : entries_) line_bytes_ += entry.line.size();
  dirty_ = true;
}

bool SaveStore::loadBytes(std::string_view bytes, std::string& error) {
  Map loaded;
  RawNotes raw;
  if (save_format::parse(bytes, loaded, error, raw) != Failure::None) return false;
  adopt(std::move(loaded));
  for (const auto& [key, why] : raw) log("key " + quoteKey(key) + " kept as written: " + why);
  return true;
}

SaveStore::Failure SaveStore::loadFile(const fs::path& path, Map& out, std::string& error,
                                       RawNotes& raw) {
  std::string bytes;
  using save_files::ReadResult;
  switch (save_files::readWholeFile(path, kMaxFileBytes, bytes, error)) {
    case ReadResult::Ok:
      break;
    case ReadResult::Missing:
      return Failure::Missing;
    case ReadResult::Unreadable:
      return Failure::Unreadable;
    case ReadResult::NotRegular:
    case ReadResult::TooLarge:
      return Failure::Corrupt;
  }
  return save_format::parse(bytes, out, error, raw);
}

bool SaveStore::moveAside(const fs::path& path, fs::path& moved_to) {
  std::string stamp = save_files::utcStamp();
  for (int n = 1; n <= 1000; ++n) {
    fs::path dest = folder_ / (std::string(kCorruptPrefix) + stamp + "-" + std::to_string(n));
    // link() never replaces an existing file, so an earlier bad file is never overwritten.
    if (::link(path.c_str(), dest.c_str()) == 0) {
      if (::unlink(path.c_str()) != 0) {
        log(errnoText("cannot remove", path));
        ::unlink(dest.c_str());
        return false;
      }
      fsyncFolder(folder_);
      moved_to = dest;
      return true;
    }
    if (errno == EEXIST) continue;
    // No hard link here (a file system without them, or a sandbox that forbids them, which
    // answers EACCES): rename, after checking that the name is free.
    std::error_code ec;
    if (fs::exists(dest, ec)) continue;
    if (::rename(path.c_str(), dest.c_str()) == 0) {
      fsyncFolder(folder_);
      moved_to = dest;
      return true;
    }
    log(errnoText("cannot move aside", path));
    return false;
  }
  log("cannot find a free name to move aside " + path.string());
  return false;
}

void SaveStore::removeStaleTemps() {
  // Only called while this process holds the folder: no other writer can be mid-Sync.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder_, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(kTempPrefix, 0) != 0) continue;
    std::error_code type_ec;
    if (e.is_directory(type_ec)) continue;
    if (::unlink(e.path().c_str()) == 0) {
      log("removed the unfinished file " + e.path().string());
    }
  }
}

SaveStore::OpenReport SaveStore::open(const fs::path& folder) {
  // What this store handed to its writer goes first, wherever it was going.
  drain();
  poll();
  resetFor(folder);
  OpenReport report;
  takeFolder(report);
  loadFirstUsable(report);
  // What was loaded is already on disk; the first Sync only writes once something changed, so
  // the backup keeps the state before this session until then.
  dirty_ = report.source == Source::Nothing;
  last_open_ = report;
  return report;
}

void SaveStore::resetFor(const fs::path& folder) {
  folder_ = folder;
  entries_.clear();
  order_known_ = false;
  line_bytes_ = 0;
  dirty_ = true;
  sync_failing_ = false;
  main_untrusted_ = false;
  writes_refused_.clear();
  lock_.reset();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) log("cannot create the save folder " + folder.string() + ": " + ec.message());
  }
  folder_key_ = save_files::folderKey(folder);
  target_ = std::make_shared<const SaveTarget>(SaveTarget{folder_, folder_key_});
}

void SaveStore::takeFolder(OpenReport& report) {
  // Another store of this process may still be writing here: its last Sync is what to read,
  // and its temporary file is not a stale one.
  SaveWriter::waitForFolder(folder_key_);
  SaveFolderLock::Result locked = SaveFolderLock::Result::Unavailable;
  std::string lock_problem;
  lock_ = SaveFolderLock::acquire(folder_, locked, lock_problem);
  if (locked == SaveFolderLock::Result::Busy) {
    report.busy = true;
    writes_refused_ = "another program is using the save folder " + folder_.string();
    log(writes_refused_ + "; this one will not write");
  } else if (locked == SaveFolderLock::Result::Unavailable) {
    log(lock_problem);
  } else {
    removeStaleTemps();
  }
  refuseLinkedSave();
}

void SaveStore::refuseLinkedSave() {
  // A save reached through a symbolic link is read through it, but a write would put a file
  // of its own in the link's place and leave the link's target behind: nothing is written.
  const fs::path main = folder_ / kMainName;
  struct stat st {};
  if (::lstat(main.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
  std::error_code ec;
  const fs::path target = fs::read_symlink(main, ec);
  if (writes_refused_.empty())
    writes_refused_ = main.string() + " is a symbolic link (to " + target.string() +
                      "): the game does not write through links, so nothing of this session is "
                      "saved; put the file itself in the link's place";
  log(writes_refused_);
  sync_failing_ = true;  // the notice says from the first frame that progress is not saved
}

void SaveStore::loadFirstUsable(OpenReport& report) {
  struct Candidate {
    const char* name;
    Source source;
  };
  for (Candidate c : {Candidate{kMainName, Source::Main}, Candidate{kBackupName, Source::Backup}}) {
    const fs::path path = folder_ / c.name;
    std::string error;
    Map loaded;
    RawNotes raw;
    const Failure f = loadFile(path, loaded, error, raw);
    if (f == Failure::Missing) continue;
    if (f != Failure::None) {
      setAsideFailed(path, c.source, f, error, report);
      continue;
    }
    adopt(std::move(loaded));
    report.source = c.source;
    for (const auto& [key, why] : raw) {
      log("key " + quoteKey(key) + " kept as written: " + why);
      report.raw_keys.push_back(key);
    }
    if (c.source == Source::Backup) log("the save could not be used; started from the backup");
    if (c.source == Source::Main) keepBackupOf(path);
    return;
  }
}

void SaveStore::keepBackupOf(const fs::path& main) {
  // Only the folder's own writer makes files in it.
  if (!lock_ || !writes_refused_.empty()) return;
  const fs::path backup = folder_ / kBackupName;
  struct stat st {};
  if (::lstat(backup.c_str(), &st) == 0 || errno != ENOENT) return;
  // A save that was never written over (or one left by a kill while an older game replaced
  // its backup) has no backup: the save that opened is one.
  if (::link(main.c_str(), backup.c_str()) == 0) fsyncFolder(folder_);
}

void SaveStore::setAsideFailed(const fs::path& path, Source source, Failure failure,
                               const std::string& error, OpenReport& report) {
  if (failure == Failure::Unreadable) {
    // Perhaps readable another time (permissions, a newer game): never written over.
    log("cannot read " + path.string() + ": " + error + "; it is left as it is");
    report.unreadable.push_back(path);
    if (writes_refused_.empty())
      writes_refused_ = path.string() + " could not be read, and is not written over";
    return;
  }
  log("cannot load " + path.string() + ": " + error);
  if (report.busy) return;  // the other program's file: not ours to move
  fs::path moved;
  if (moveAside(path, moved)) {
    log("kept the bad file as " + moved.string());
    report.moved_aside.push_back(moved);
  } else if (source == Source::Main) {
    main_untrusted_ = true;
  }
}

bool SaveStore::Sync() {
  poll();
  if (folder_.empty()) {
    log("Sync failed: the store was never opened");
    sync_failing_ = true;
    return false;
  }
  if (!dirty_) return true;
  if (!writes_refused_.empty()) {
    log("Sync failed: " + writes_refused_);
    sync_failing_ = true;
    return false;
  }
  if (std::string why; lock_ && lock_->check(why) == SaveFolderLock::Result::Busy) {
    // Another program may write here now: this session stops writing for good.
    writes_refused_ = why;
    log("Sync failed: " + why + "; this game will not write the save again");
    sync_failing_ = true;
    return false;
  }
  if (main_untrusted_) {
    fs::path moved;
    if (!moveAside(folder_ / kMainName, moved)) {
      log("Sync failed: the bad save cannot be moved aside");
      sync_failing_ = true;
      return false;
    }
    log("kept the bad file as " + moved.string());
    main_untrusted_ = false;
  }
  std::string bytes;
  if (writer_) bytes = writer_->takeSpare();
  // The checksum is the writer's: the game's thread only copies the lines.
  unsealedInto(bytes);
  if (bytes.size() > kMaxFileBytes) {
    log("Sync failed: the save of " + std::to_string(bytes.size()) + " bytes is past its limit");
    sync_failing_ = true;
    return false;
  }
  hand(SaveSnapshot{std::move(bytes), target_, durable_, ++files_written_});
  dirty_ = false;
  return true;
}

}  // namespace bv
