#include "core/save_store.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "equipment/equip_fields.h"
#include "equipment/equip_item_json.h"

namespace bv {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kFormatName = "brightvale-save";
constexpr std::string_view kTail = "\n}}\n";

// Text that is not UTF-8 cannot be written as a JSON string; it is written as a one-member
// marker object holding its bytes in hex, so every text reads back byte for byte. Floats that
// are not finite are written as "NaN", "Infinity" and "-Infinity", as in the stored record.
constexpr const char* kBytesMarker = "$bytes";

const char* typeName(SaveStore::ValueType t) {
  switch (t) {
    case SaveStore::ValueType::Int:
      return "int";
    case SaveStore::ValueType::Long:
      return "long";
    case SaveStore::ValueType::Float:
      return "float";
    case SaveStore::ValueType::Text:
      return "text";
    case SaveStore::ValueType::Equip:
      return "equip";
    case SaveStore::ValueType::Dict:
      return "dict";
  }
  return "?";
}

bool typeFromName(const std::string& name, SaveStore::ValueType& t) {
  using VT = SaveStore::ValueType;
  for (VT v : {VT::Int, VT::Long, VT::Float, VT::Text, VT::Equip, VT::Dict}) {
    if (name == typeName(v)) {
      t = v;
      return true;
    }
  }
  return false;
}

// FNV-1a over little-endian 64-bit words (the last one zero-padded), then the length, then a
// final mix so every input bit reaches every output bit. A word at a time rather than a byte
// keeps the checksum well under the cost of writing the file.
uint64_t checksum64(std::string_view bytes) {
  constexpr uint64_t kPrime = 0x100000001b3ULL;
  uint64_t h = 0xcbf29ce484222325ULL;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  auto word = [](const unsigned char* q, std::size_t len) {
    uint64_t w = 0;
    for (std::size_t i = 0; i < len; ++i) w |= static_cast<uint64_t>(q[i]) << (8 * i);
    return w;
  };
  for (; n >= 8; p += 8, n -= 8) {
    h ^= word(p, 8);
    h *= kPrime;
  }
  h ^= word(p, n);
  h *= kPrime;
  h ^= static_cast<uint64_t>(bytes.size());
  h *= kPrime;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

constexpr std::string_view kChecksumTag = "fnv1a64w:";
constexpr std::size_t kChecksumHexDigits = 16;

void writeChecksumHex(uint64_t h, char* out) {
  static const char* digits = "0123456789abcdef";
  for (int i = static_cast<int>(kChecksumHexDigits) - 1; i >= 0; --i) {
    out[i] = digits[h & 15];
    h >>= 4;
  }
}

std::string checksumText(std::string_view payload) {
  std::string text(kChecksumTag);
  text.resize(kChecksumTag.size() + kChecksumHexDigits);
  writeChecksumHex(checksum64(payload), text.data() + kChecksumTag.size());
  return text;
}

// The file frame around the entries: a header line, the entries one per line, and the closing
// braces. The checksum covers the bytes between the header line and the closing line; the header
// is built with a checksum of zeros, which sealFrame fills in.
const std::string& frameHeader() {
  static const std::string head = [] {
    std::string h = "{\"format\":\"";
    h += kFormatName;
    h += "\",\"version\":";
    h += std::to_string(SaveStore::kFormatVersion);
    h += ",\"checksum\":\"";
    h += kChecksumTag;
    h.append(kChecksumHexDigits, '0');
    h += "\",\"entries\":{\n";
    return h;
  }();
  return head;
}

std::size_t frameOverhead() {
  return frameHeader().size() + kTail.size();
}

// Fills in the checksum of a file built as frameHeader() + payload + tail.
void sealFrame(std::string& file) {
  static const std::size_t at = frameHeader().find(kChecksumTag) + kChecksumTag.size();
  const std::size_t head_size = frameHeader().size();
  const std::string_view payload(file.data() + head_size, file.size() - head_size - kTail.size());
  writeChecksumHex(checksum64(payload), file.data() + at);
}

bool validUtf8(std::string_view s) {
  std::size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

std::string toHex(std::string_view s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(s.size() * 2);
  for (unsigned char c : s) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

bool fromHex(const std::string& hex, std::string& out) {
  if (hex.size() % 2 != 0) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

bool needsMarker(const json& j) {
  switch (j.type()) {
    case json::value_t::number_float:
      return !std::isfinite(j.get<double>());
    case json::value_t::string:
      return !validUtf8(j.get_ref<const std::string&>());
    case json::value_t::array:
    case json::value_t::object:
      for (const auto& v : j) {
        if (needsMarker(v)) return true;
      }
      return false;
    default:
      return false;
  }
}

// Replaces every value JSON cannot carry by its marker object.
void encodeMarkers(json& j) {
  switch (j.type()) {
    case json::value_t::number_float: {
      double d = j.get<double>();
      if (std::isnan(d)) {
        j = "NaN";
      } else if (std::isinf(d)) {
        j = d > 0 ? "Infinity" : "-Infinity";
      }
      break;
    }
    case json::value_t::string:
      if (!validUtf8(j.get_ref<const std::string&>())) {
        j = json{{kBytesMarker, toHex(j.get_ref<const std::string&>())}};
      }
      break;
    case json::value_t::array:
    case json::value_t::object:
      for (auto& v : j) encodeMarkers(v);
      break;
    default:
      break;
  }
}

// Turns marker objects back into the values they stand for; false on a malformed marker.
bool decodeMarkers(json& j) {
  if (j.is_array()) {
    for (auto& v : j) {
      if (!decodeMarkers(v)) return false;
    }
    return true;
  }
  if (!j.is_object()) return true;
  if (j.size() == 1) {
    auto it = j.begin();
    if (it.key() == kBytesMarker) {
      std::string bytes;
      if (!it->is_string() || !fromHex(it->get_ref<const std::string&>(), bytes)) return false;
      j = std::move(bytes);
      return true;
    }
  }
  for (auto& v : j) {
    if (!decodeMarkers(v)) return false;
  }
  return true;
}

bool fitsFloat(double d) {
  return std::isfinite(d) && std::fabs(d) <= FLT_MAX &&
         static_cast<double>(static_cast<float>(d)) == d;
}

std::string quoteKey(std::string_view key) {
  return json(std::string(key)).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string entryLine(const std::string& key_text, SaveStore::ValueType t,
                      const std::string& value_text) {
  std::string line;
  line.reserve(key_text.size() + value_text.size() + 24);
  line += key_text;
  line += ":{\"t\":\"";
  line += typeName(t);
  line += "\",\"v\":";
  line += value_text;
  line += '}';
  return line;
}

// Deepest nesting of arrays and objects in a JSON text, counted outside strings; stops
// counting once past `limit`.
int nestingDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) {
        deepest = depth;
        if (deepest > limit) return deepest;
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// Checks one parsed value against its type and turns it into its in-memory form.
template <class Entry>
bool decodeValue(SaveStore::ValueType t, json& v, Entry& out, std::string& why) {
  using VT = SaveStore::ValueType;
  switch (t) {
    case VT::Int:
      if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) break;
        out.whole = static_cast<int32_t>(v.get<uint64_t>());
        return true;
      }
      if (v.is_number_integer()) {
        int64_t x = v.get<int64_t>();
        if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max())
          break;
        out.whole = x;
        return true;
      }
      break;
    case VT::Long:
      if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) break;
        out.whole = static_cast<int64_t>(v.get<uint64_t>());
        return true;
      }
      if (v.is_number_integer()) {
        out.whole = v.get<int64_t>();
        return true;
      }
      break;
    case VT::Float:
      if (v.is_number_float()) {
        double d = v.get<double>();
        if (!fitsFloat(d)) break;
        out.real = static_cast<float>(d);
        return true;
      }
      if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s == "NaN") {
          out.real = std::numeric_limits<float>::quiet_NaN();
        } else if (s == "Infinity") {
          out.real = std::numeric_limits<float>::infinity();
        } else if (s == "-Infinity") {
          out.real = -std::numeric_limits<float>::infinity();
        } else {
          break;
        }
        return true;
      }
      break;
    case VT::Text:
      if (v.is_object() && !decodeMarkers(v)) break;
      if (v.is_string()) {
        out.text = std::move(v.get_ref<std::string&>());
        return true;
      }
      break;
    case VT::Equip:
    case VT::Dict: {
      if (!v.is_object() || !decodeMarkers(v)) break;
      try {
        if (t == VT::Equip) {
          out.item = std::make_shared<const EquipItem>(equipFromJson(v));
        } else {
          out.dict = std::make_shared<const DictData>(dictFromJson(v));
        }
      } catch (const std::exception& e) {
        why = e.what();
        return false;
      }
      return true;
    }
  }
  why = std::string("not a valid ") + typeName(t) + " value";
  return false;
}

std::string errnoText(const std::string& what, const fs::path& path) {
  // The writer thread words its failures too: strerror_r keeps the text its own.
  char buf[128];
  return what + " " + path.string() + ": " + ::strerror_r(errno, buf, sizeof buf);
}

bool writeAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool fsyncFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  // Some file systems cannot flush a folder; their renames are as durable as they get.
  if (!ok && (errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP)) ok = true;
  int saved = errno;
  if (::close(fd) != 0 && ok) return false;
  errno = saved;
  return ok;
}

std::string utcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

}  // namespace

SaveError::SaveError(std::string key, const std::string& problem)
    : std::runtime_error("save key " + quoteKey(key) + ": " + problem), key_(std::move(key)) {}

// ---- the folder lock

namespace {

// This process's id, as getpid() gives it, without a system call each time: the store asks at
// every frame and every flush whether its writer thread is its own. A fork's child takes its own
// id before fork() returns; where that cannot be arranged, the kernel is asked every time.
std::atomic<pid_t> g_process_id{0};

pid_t processId() {
  static const bool tracked = [] {
    g_process_id.store(::getpid(), std::memory_order_relaxed);
    return ::pthread_atfork(nullptr, nullptr,
                            [] { g_process_id.store(::getpid(), std::memory_order_relaxed); }) == 0;
  }();
  return tracked ? g_process_id.load(std::memory_order_relaxed) : ::getpid();
}

struct LockRegistry {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<SaveFolderLock>> held;
};

LockRegistry& lockRegistry() {
  static LockRegistry registry;
  return registry;
}

// One name per folder, however it was reached.
std::string folderKey(const fs::path& folder) {
  std::error_code ec;
  fs::path canon = fs::weakly_canonical(folder, ec);
  return (ec ? folder : canon).string();
}

// The folders of this process that a writer thread is writing, by key: a store that opens one
// waits until every snapshot handed for it is on disk, so it reads what the Syncs before it
// wrote. Never destroyed, since writers may finish while the program's statics go.
class FolderWrites {
 public:
  static FolderWrites& get() {
    static FolderWrites* all = new FolderWrites;
    return *all;
  }
  void begin(const std::string& key) {
    std::lock_guard<std::mutex> guard(mutex_);
    forgetAfterFork();
    ++busy_[key];
  }
  void end(const std::string& key) {
    std::lock_guard<std::mutex> guard(mutex_);
    forgetAfterFork();
    auto it = busy_.find(key);
    if (it != busy_.end() && --it->second <= 0) busy_.erase(it);
    idle_.notify_all();
  }
  void waitIdle(const std::string& key) {
    std::unique_lock<std::mutex> lock(mutex_);
    forgetAfterFork();
    idle_.wait(lock, [&] { return busy_.find(key) == busy_.end(); });
  }

 private:
  // The writers counted before a fork stayed in the parent.
  void forgetAfterFork() {
    const pid_t now = processId();
    if (pid_ == now) return;
    pid_ = now;
    busy_.clear();
  }
  std::mutex mutex_;
  std::condition_variable idle_;
  std::map<std::string, int> busy_;
  pid_t pid_ = processId();
};

}  // namespace

std::shared_ptr<SaveFolderLock> SaveFolderLock::acquire(const fs::path& folder, Result& result,
                                                        std::string& why) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) fs::create_directories(folder, ec);
  const std::string key = folderKey(folder);
  LockRegistry& reg = lockRegistry();
  std::lock_guard<std::mutex> guard(reg.mutex);
  if (auto it = reg.held.find(key); it != reg.held.end()) {
    if (auto lock = it->second.lock()) {
      result = Result::Held;
      return lock;
    }
  }
  const fs::path path = folder / SaveStore::kLockName;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // A folder the game may not write still holds its lock file: a read-only handle locks too.
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result = Result::Unavailable;
    why = errnoText("cannot open the lock file", path);
    return nullptr;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd);
    errno = err;
    if (err == EWOULDBLOCK) {
      result = Result::Busy;
      why = "another program holds " + path.string();
    } else {
      result = Result::Unavailable;
      why = errnoText("cannot lock", path);
    }
    return nullptr;
  }
  std::shared_ptr<SaveFolderLock> lock(new SaveFolderLock(fd, key));
  reg.held[key] = lock;
  result = Result::Held;
  return lock;
}

SaveFolderLock::~SaveFolderLock() {
  LockRegistry& reg = lockRegistry();
  std::lock_guard<std::mutex> guard(reg.mutex);
  auto it = reg.held.find(key_);
  if (it != reg.held.end() && it->second.expired()) reg.held.erase(it);
  ::close(fd_);
}

// ---- the store

// ---- the writer thread

// Where a store's snapshots go: one for each open(), shared by the snapshots handed meanwhile.
struct SaveStore::Target {
  fs::path folder;
  std::string folder_key;  // as FolderWrites counts it
};

// The bytes of one Sync and where they go.
struct SaveStore::Snapshot {
  std::string bytes;  // the whole file but its checksum, which the writer fills in
  std::shared_ptr<const Target> target;
  bool durable = true;
  uint64_t serial = 0;
};

namespace {

// Writes one snapshot into its folder: a temporary file of its own, flushed, then renamed over
// the save, the save it replaces kept as the backup, and the folder flushed. On failure the
// previous file is left as it was and `problem` says why.
bool writeSnapshot(const fs::path& folder, std::string_view bytes, bool durable,
                   uint32_t& temp_serial, std::string& problem) {
  const fs::path main = folder / SaveStore::kMainName;
  const fs::path backup = folder / SaveStore::kBackupName;

  // A name of its own for each file being written, so no two writers ever share one.
  fs::path tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = folder / (std::string(SaveStore::kTempPrefix) + "-" + std::to_string(::getpid()) + "-" +
                    std::to_string(++temp_serial));
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    problem = errnoText("cannot create", tmp);
    return false;
  }
  std::string failure;
  if (!writeAll(fd, bytes)) {
    failure = errnoText("cannot write", tmp);
  } else if (durable && ::fsync(fd) != 0) {
    failure = errnoText("cannot flush", tmp);
  }
  if (::close(fd) != 0 && failure.empty()) failure = errnoText("cannot close", tmp);
  if (!failure.empty()) {
    ::unlink(tmp.c_str());
    problem = failure;
    return false;
  }

  // The file being replaced is the last good save: it becomes the backup, as a hard link so
  // that the save itself never goes missing. Where hard links are not allowed it is renamed
  // instead; a crash before the next rename then leaves only the backup, which open() reads.
  struct stat st {};
  if (::lstat(main.c_str(), &st) == 0) {
    if (::unlink(backup.c_str()) != 0 && errno != ENOENT) {
      failure = errnoText("cannot remove", backup);
    } else if (::link(main.c_str(), backup.c_str()) != 0 &&
               ::rename(main.c_str(), backup.c_str()) != 0) {
      failure = errnoText("cannot keep a backup of", main);
    }
  } else if (errno != ENOENT) {
    failure = errnoText("cannot stat", main);
  }
  if (failure.empty() && ::rename(tmp.c_str(), main.c_str()) != 0) {
    failure = errnoText("cannot replace", main);
  }
  if (!failure.empty()) {
    ::unlink(tmp.c_str());
    problem = failure;
    return false;
  }
  if (durable && !fsyncFolder(folder)) {
    problem = errnoText("cannot flush the folder", folder);
    return false;
  }
  return true;
}

}  // namespace

// The one thread that writes a store's snapshots, and what it shares with the store's own
// thread, every field under `mutex`.
struct SaveStore::Writer {
  std::mutex mutex;
  std::condition_variable wake;  // for the thread: a snapshot to take, a hold lifted, the stop
  std::condition_variable idle;  // for drain(): nothing waiting and nothing being written
  std::optional<Snapshot> waiting;
  bool writing = false;
  bool held = false;
  bool stop = false;
  // What the thread found since the store's last report.
  std::vector<std::string> lines;
  uint64_t finished = 0;  // the serial of the last snapshot finished, written or not
  bool finished_ok = true;
  uint64_t last_written = 0;  // the serial of the last snapshot put in place
  uint64_t written = 0;       // files put in place
  uint32_t temp_serial = 0;
  std::string spare;  // a written snapshot's buffer, for the next one
  // The process whose thread this is: after a fork the child has none.
  pid_t pid = processId();
  // No thread could be started: each snapshot is written where it is handed over.
  bool inline_writes = false;
  std::thread thread;

  bool idleNow() const { return !waiting && !writing; }

  // Writes `job` with the mutex released, then files the outcome under `lock`.
  void write(Snapshot job, std::unique_lock<std::mutex>& lock) {
    writing = true;
    lock.unlock();
    std::string problem;
    bool ok = false;
    try {
      sealFrame(job.bytes);
      ok = writeSnapshot(job.target->folder, job.bytes, job.durable, temp_serial, problem);
    } catch (const std::exception& e) {
      problem = e.what();  // out of memory, say: a failed write like any other
    }
    lock.lock();
    writing = false;
    // The buffer goes back to the store for its next snapshot: a flush then neither allocates
    // nor faults in the pages of a file-sized string.
    if (job.bytes.capacity() > spare.capacity()) spare.swap(job.bytes);
    if (!ok) lines.push_back("Sync failed: " + problem);
    finished = job.serial;
    finished_ok = ok;
    if (ok) {
      ++written;
      last_written = job.serial;
    }
    if (!waiting) {
      FolderWrites::get().end(job.target->folder_key);
      idle.notify_all();
    }
  }

  void run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return stop || (waiting && !held); });
      // Stopping still writes the snapshot handed last.
      if (!waiting) return;
      Snapshot job = std::move(*waiting);
      waiting.reset();
      write(std::move(job), lock);
    }
  }
};

SaveStore::SaveStore(LogSink log) : log_(std::move(log)) {}

SaveStore::~SaveStore() {
  stopWriter();
}

SaveStore::Writer& SaveStore::writer() {
  // A store inherited through fork(): the writer thread stayed in the parent, and its state
  // may be half-changed. Left alone, never touched or freed here.
  if (writer_ && writer_->pid != processId()) (void)writer_.release();
  if (writer_) return *writer_;
  writer_ = std::make_unique<Writer>();
  Writer* w = writer_.get();
  try {
    w->thread = std::thread([w] { w->run(); });
  } catch (const std::system_error& e) {
    w->inline_writes = true;
    log(std::string("no writer thread (") + e.what() + "): saves are written as they are made");
  }
  return *w;
}

void SaveStore::stopWriter() {
  if (!writer_) return;
  if (writer_->pid != processId()) {
    (void)writer_.release();
    return;
  }
  if (writer_->thread.joinable()) {
    {
      std::lock_guard<std::mutex> guard(writer_->mutex);
      writer_->stop = true;
      writer_->held = false;
    }
    writer_->wake.notify_one();
    writer_->thread.join();
  }
  poll();
  writer_.reset();
}

void SaveStore::hand(Snapshot snapshot) {
  Writer& w = writer();
  std::unique_lock<std::mutex> lock(w.mutex);
  if (w.waiting) {
    ++snapshots_replaced_;
    // The replaced snapshot's buffer serves a later one: while the writer is busy, every flush
    // replaces the one before it, and would otherwise allocate a file-sized buffer each time.
    if (w.waiting->bytes.capacity() > w.spare.capacity()) w.spare.swap(w.waiting->bytes);
  } else if (!w.writing) {
    FolderWrites::get().begin(snapshot.target->folder_key);
  }
  w.waiting = std::move(snapshot);
  if (w.inline_writes) {
    Snapshot job = std::move(*w.waiting);
    w.waiting.reset();
    w.write(std::move(job), lock);
    return;
  }
  lock.unlock();
  w.wake.notify_one();
}

void SaveStore::holdWriter(bool held) {
  Writer& w = writer();
  {
    std::lock_guard<std::mutex> guard(w.mutex);
    w.held = held;
  }
  w.wake.notify_one();
}

void SaveStore::drain() {
  if (!writer_ || writer_->pid != processId()) return;
  std::unique_lock<std::mutex> lock(writer_->mutex);
  writer_->idle.wait(lock, [&] { return writer_->idleNow(); });
}

void SaveStore::poll() {
  if (!writer_ || writer_->pid != processId()) return;
  std::vector<std::string> lines;
  uint64_t finished = 0;
  bool ok = true;
  {
    std::lock_guard<std::mutex> guard(writer_->mutex);
    // Serials only grow, also across a fork's new writer, so an older one is nothing new.
    if (writer_->finished <= reported_ && writer_->lines.empty()) return;
    lines.swap(writer_->lines);
    finished = writer_->finished;
    ok = writer_->finished_ok;
    writes_done_ = writer_->written;
    written_through_ = writer_->last_written;
  }
  for (const std::string& line : lines) log(line);
  if (finished <= reported_) return;
  reported_ = finished;
  if (ok) {
    sync_failing_ = false;
  } else {
    sync_failing_ = true;
    // The disk does not hold the latest state: the next flush writes it again, changed or not.
    if (finished == files_written_) dirty_ = true;
  }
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

namespace {

std::size_t fileSize(std::size_t entries, std::size_t line_bytes) {
  return frameOverhead() + line_bytes + (entries > 1 ? 2 * (entries - 1) : 0);
}

// The entry's line for a value in its stored form.
// Printable ASCII with no quote and no backslash is written as it is between quotes, as the JSON
// writer would write it; the game's keys nearly all are, and a fight stores a dozen a floor.
bool plainText(std::string_view s) {
  for (char c : s) {
    // One comparison for the range 0x20..0x7e.
    if (static_cast<unsigned char>(c - 0x20) >= 0x5f || c == '"' || c == '\\') return false;
  }
  return true;
}

// The key as the JSON writer quotes it, appended to `out`.
void appendKeyText(std::string& out, std::string_view key) {
  if (plainText(key)) {
    out.push_back('"');
    out.append(key);
    out.push_back('"');
    return;
  }
  try {
    out += json(std::string(key)).dump();
  } catch (const json::exception&) {
    throw SaveError(std::string(key), "the key is not UTF-8 text");
  }
}

// What follows the key in an entry's line, up to its value: :{"t":"type","v":
std::string_view typeHead(SaveStore::ValueType type) {
  using VT = SaveStore::ValueType;
  static const std::array<std::string, 6> heads = [] {
    std::array<std::string, 6> all;
    for (VT t : {VT::Int, VT::Long, VT::Float, VT::Text, VT::Equip, VT::Dict})
      all[static_cast<std::size_t>(t)] = std::string(":{\"t\":\"") + typeName(t) + "\",\"v\":";
    return all;
  }();
  return heads[static_cast<std::size_t>(type)];
}

// The start of an entry's line, up to its value: "key":{"t":"type","v":
void appendLineHead(std::string& out, std::string_view key, SaveStore::ValueType type) {
  appendKeyText(out, key);
  out.append(typeHead(type));
}

// A value written by the JSON writer, markers and all, appended to `out`.
void appendJsonValue(std::string& out, std::string_view key, json value) {
  try {
    if (needsMarker(value)) encodeMarkers(value);
    out += value.dump();
  } catch (const json::exception& e) {
    throw SaveError(std::string(key), std::string("cannot be stored: ") + e.what());
  }
}

std::string makeLine(std::string_view key, SaveStore::ValueType type, json value) {
  std::string line;
  appendLineHead(line, key, type);
  appendJsonValue(line, key, std::move(value));
  line += '}';
  return line;
}

// The values a fight stores every floor are written straight into their lines, to the bytes
// the JSON writer gives: a whole number in decimal, a finite float by the writer's own shortest
// digits, a text that needs no escape between quotes.
std::string_view wholeText(std::array<char, 64>& buf, int64_t whole) {
  const auto done = std::to_chars(buf.data(), buf.data() + buf.size(), whole);
  return {buf.data(), static_cast<std::size_t>(done.ptr - buf.data())};
}

std::string_view floatText(std::array<char, 64>& buf, float value) {
  if (std::isnan(value)) return "\"NaN\"";
  if (std::isinf(value)) return value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
  char* end =
      nlohmann::detail::to_chars(buf.data(), buf.data() + buf.size(), static_cast<double>(value));
  return {buf.data(), static_cast<std::size_t>(end - buf.data())};
}

// UTF-8 text with no control character, quote or backslash: what the JSON writer copies as
// it is between quotes.
bool unescapedText(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') return false;
  }
  return validUtf8(s);
}

std::string_view textValue(std::string& out, std::string_view key, std::string_view value) {
  out.clear();
  if (unescapedText(value)) {
    out.push_back('"');
    out.append(value);
    out.push_back('"');
  } else {
    appendJsonValue(out, key, std::string(value));
  }
  return out;
}

// Appends `s` quoted and escaped as the JSON writer writes it (UTF-8 kept as it is, the
// control characters escaped); false, with part of it appended, when `s` is not UTF-8.
bool appendQuoted(std::string& out, std::string_view s) {
  if (!validUtf8(s)) return false;
  out += '"';
  std::size_t from = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + from, i - from);
    from = i + 1;
    switch (c) {
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default: {
        static const char* digits = "0123456789abcdef";
        const char code[] = {'\\', 'u', '0', '0', digits[c >> 4], digits[c & 15]};
        out.append(code, sizeof code);
      }
    }
  }
  out.append(s.data() + from, s.size() - from);
  out += '"';
  return true;
}

// A float as the stored record writes it: the JSON writer's shortest digits, or the names of
// the values that are not finite.
void appendRecordFloat(std::string& out, float v) {
  if (std::isnan(v)) {
    out += "\"NaN\"";
  } else if (std::isinf(v)) {
    out += v > 0 ? "\"Infinity\"" : "\"-Infinity\"";
  } else {
    std::array<char, 64> digits;
    char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(),
                                           static_cast<double>(v));
    out.append(digits.data(), end);
  }
}

// The fields of a record in the order the JSON writer puts an object's members: by name.
struct RecordField {
  enum Kind { Text, Int, Float, Flag } kind;
  std::size_t at;  // its place in equip_fields' table of its kind
  std::string_view key;
};

const std::vector<RecordField>& recordFieldsByName() {
  static const std::vector<RecordField> fields = [] {
    namespace ef = equip_fields;
    std::vector<RecordField> all;
    for (std::size_t i = 0; i < std::size(ef::kTexts); ++i)
      all.push_back({RecordField::Text, i, ef::kTexts[i].key});
    for (std::size_t i = 0; i < std::size(ef::kInts); ++i)
      all.push_back({RecordField::Int, i, ef::kInts[i].key});
    for (std::size_t i = 0; i < std::size(ef::kFloats); ++i)
      all.push_back({RecordField::Float, i, ef::kFloats[i].key});
    for (std::size_t i = 0; i < std::size(ef::kFlags); ++i)
      all.push_back({RecordField::Flag, i, ef::kFlags[i].key});
    std::sort(all.begin(), all.end(),
              [](const RecordField& a, const RecordField& b) { return a.key < b.key; });
    return all;
  }();
  return fields;
}

// Appends the short stored form of a record (the fields that differ from a new one), to the
// bytes the JSON writer gives for equipToShortJson; false when a text is not UTF-8, which
// only the JSON path (with its marker) writes.
bool appendShortRecord(std::string& out, const EquipItem& item) {
  namespace ef = equip_fields;
  static const EquipItem fresh;
  out += '{';
  bool first = true;
  auto name = [&out, &first](std::string_view key) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += key;
    out += "\":";
  };
  for (const RecordField& f : recordFieldsByName()) {
    switch (f.kind) {
      case RecordField::Text: {
        const auto member = ef::kTexts[f.at].member;
        if (item.*member == fresh.*member) break;
        name(f.key);
        if (!appendQuoted(out, item.*member)) return false;
        break;
      }
      case RecordField::Int: {
        const auto member = ef::kInts[f.at].member;
        if (item.*member == fresh.*member) break;
        name(f.key);
        char digits[16];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, item.*member).ptr);
        break;
      }
      case RecordField::Float: {
        const auto member = ef::kFloats[f.at].member;
        if (std::bit_cast<uint32_t>(item.*member) == std::bit_cast<uint32_t>(fresh.*member)) break;
        name(f.key);
        appendRecordFloat(out, item.*member);
        break;
      }
      case RecordField::Flag: {
        const auto member = ef::kFlags[f.at].member;
        if (item.*member == fresh.*member) break;
        name(f.key);
        out += item.*member ? "true" : "false";
        break;
      }
    }
  }
  out += '}';
  return true;
}

// The stored form of a collection entry, its item short, as dictToShortJson gives it; false
// when a text is not UTF-8.
bool appendShortDict(std::string& out, const DictData& entry) {
  out += "{\"desc\":";
  if (!appendQuoted(out, entry.desc)) return false;
  out += ",\"image\":";
  if (!appendQuoted(out, entry.image)) return false;
  out += ",\"item\":";
  if (!entry.item) {
    out += "null";
  } else if (!appendShortRecord(out, *entry.item)) {
    return false;
  }
  out += ",\"name\":";
  if (!appendQuoted(out, entry.name)) return false;
  out += '}';
  return true;
}

}  // namespace

bool SaveStore::room(Map::const_iterator at, std::size_t line_size, std::string_view key,
                     std::size_t& lines) const {
  const bool fresh = at == entries_.end();
  const std::size_t count = entries_.size() + (fresh ? 1 : 0);
  lines = line_bytes_ - (fresh ? 0 : at->second.line.size()) + line_size;
  const std::size_t bytes = fileSize(count, lines);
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
  appendLineHead(line, key, type);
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
  putScalar(key, ValueType::Int, wholeText(buf, value), value, 0, {});
}

void SaveStore::SaveLong(std::string_view key, int64_t value) {
  std::array<char, 64> buf;
  putScalar(key, ValueType::Long, wholeText(buf, value), value, 0, {});
}

void SaveStore::SaveFloat(std::string_view key, float value) {
  std::array<char, 64> buf;
  putScalar(key, ValueType::Float, floatText(buf, value), 0, value, {});
}

void SaveStore::SaveString(std::string_view key, std::string_view value) {
  putScalar(key, ValueType::Text, textValue(value_scratch_, key, value), 0, 0, value);
}

bool SaveStore::unchanged(std::string_view key, ValueType type, const std::string& line) const {
  auto it = entries_.find(key);
  return it != entries_.end() && !it->second.raw && it->second.type == type &&
         it->second.line == line;
}

void SaveStore::SaveEquip(std::string_view key, const EquipItem& item) {
  std::string& line = line_scratch_;
  line.clear();
  appendLineHead(line, key, ValueType::Equip);
  if (appendShortRecord(line, item)) {
    line += '}';
  } else {
    line = makeLine(key, ValueType::Equip, equipToShortJson(item));
  }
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
  appendLineHead(line, key, ValueType::Dict);
  if (appendShortDict(line, entry)) {
    line += '}';
  } else {
    line = makeLine(key, ValueType::Dict, dictToShortJson(entry));
  }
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

std::size_t SaveStore::fileBytes() const {
  return fileSize(entries_.size(), line_bytes_);
}

std::string SaveStore::frame(std::string_view payload) {
  std::string out;
  out.reserve(frameOverhead() + payload.size());
  out += frameHeader();
  out += payload;
  out += kTail;
  sealFrame(out);
  return out;
}

std::string SaveStore::serialize() const {
  std::string out;
  unsealedInto(out);
  sealFrame(out);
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
  put(frameHeader());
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
  put(kTail);
  if (p != end) throw std::logic_error("the save's entries fell short of their counted size");
}

// ---- reading a file

namespace {

constexpr std::string_view kTypeOpen = ":{\"t\":\"";
constexpr std::string_view kValueOpen = "\",\"v\":";

// Splits one line of the form the store writes, "key":{"t":"type","v":value}, into the key's
// quoted text, the type name and the value's text. False when the line has another form.
bool splitLine(std::string_view line, std::string_view& key_text, std::string_view& type_name,
               std::string_view& value_text) {
  if (line.size() < 2 || line[0] != '"' || line.back() != '}') return false;
  std::size_t i = 1;
  while (i < line.size() && line[i] != '"') i += line[i] == '\\' ? 2 : 1;
  if (i >= line.size()) return false;
  key_text = line.substr(0, i + 1);
  std::string_view rest = line.substr(i + 1);
  if (rest.substr(0, kTypeOpen.size()) != kTypeOpen) return false;
  rest.remove_prefix(kTypeOpen.size());
  std::size_t j = 0;
  while (j < rest.size() && rest[j] >= 'a' && rest[j] <= 'z') ++j;
  type_name = rest.substr(0, j);
  rest.remove_prefix(j);
  if (rest.substr(0, kValueOpen.size()) != kValueOpen) return false;
  rest.remove_prefix(kValueOpen.size());
  value_text = rest.substr(0, rest.size() - 1);
  return !value_text.empty();
}

}  // namespace

// The entries as the store writes them, one per line: each line is read on its own, so one
// entry that cannot be read costs only itself. False when a line has another form.
bool SaveStore::parseLines(std::string_view payload, Map& out, RawNotes& raw) {
  Map loaded;
  RawNotes notes;
  while (!payload.empty()) {
    std::size_t end = payload.find('\n');
    std::string_view line = payload.substr(0, end);
    if (end == std::string_view::npos) {
      payload = {};
    } else {
      payload.remove_prefix(end + 1);
      // Every line but the last ends with the comma between entries.
      if (payload.empty() || line.empty() || line.back() != ',') return false;
      line.remove_suffix(1);
    }
    std::string_view key_text, type_name, value_text;
    if (!splitLine(line, key_text, type_name, value_text)) return false;
    std::string key;
    try {
      json k = json::parse(key_text);
      if (!k.is_string()) return false;
      key = std::move(k.get_ref<std::string&>());
    } catch (const json::exception&) {
      return false;
    }
    Entry e;
    e.line = std::string(line);
    std::string why;
    if (!typeFromName(std::string(type_name), e.type)) {
      e.typed = false;
      why = "unknown type \"" + std::string(type_name) + "\"";
    } else if (nestingDepth(value_text, kMaxDepth) > kMaxDepth) {
      why = "nesting deeper than " + std::to_string(kMaxDepth);
    } else {
      try {
        json v = json::parse(value_text);
        if (!decodeValue(e.type, v, e, why) && why.empty()) why = "cannot be read";
      } catch (const json::exception& ex) {
        why = std::string("not valid JSON: ") + ex.what();
      }
    }
    if (!why.empty()) {
      e.raw = true;
      notes.emplace_back(key, why);
    }
    loaded.insert_or_assign(std::move(key), std::move(e));
  }
  out = std::move(loaded);
  raw.insert(raw.end(), notes.begin(), notes.end());
  return true;
}

// Any other layout of the same document: the whole file parsed at once.
SaveStore::Failure SaveStore::parseDocument(std::string_view bytes, Map& out, std::string& error,
                                            RawNotes& raw) {
  if (nestingDepth(bytes, kMaxDepth) > kMaxDepth) {
    error = "nesting deeper than " + std::to_string(kMaxDepth);
    return Failure::Corrupt;
  }
  json doc;
  try {
    doc = json::parse(bytes.begin(), bytes.end());
  } catch (const json::exception& e) {
    error = std::string("not valid JSON: ") + e.what();
    return Failure::Corrupt;
  }
  json& entries = doc["entries"];
  if (!entries.is_object()) {
    error = "entries are not an object";
    return Failure::Corrupt;
  }
  Map loaded;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    json& e = it.value();
    Entry entry;
    const std::string key_text = json(it.key()).dump();
    std::string why;
    auto t = e.is_object() ? e.find("t") : e.end();
    auto v = e.is_object() ? e.find("v") : e.end();
    if (!e.is_object() || e.size() != 2 || t == e.end() || v == e.end() || !t->is_string()) {
      entry.typed = false;
      entry.line = key_text + ":" + e.dump();
      why = "malformed entry";
    } else if (!typeFromName(t->get_ref<const std::string&>(), entry.type)) {
      entry.typed = false;
      entry.line = key_text + ":" + e.dump();
      why = "unknown type " + t->dump();
    } else {
      // The line is the value as written, before its markers are decoded.
      entry.line = entryLine(key_text, entry.type, v->dump());
      if (!decodeValue(entry.type, *v, entry, why) && why.empty()) why = "cannot be read";
    }
    if (!why.empty()) {
      entry.raw = true;
      raw.emplace_back(it.key(), why);
    }
    loaded.emplace_hint(loaded.end(), it.key(), std::move(entry));
  }
  out = std::move(loaded);
  return Failure::None;
}

void SaveStore::migrate(int64_t from_version, Map& entries) {
  // Format 1 stored every field of a record; format 2 stores only the fields that differ
  // from a new record. The reader takes the default of every field a record lacks, so a
  // record of either form reads as it was written and nothing needs converting. A later
  // format that changes how a key is stored converts the older entries here, one step per
  // version.
  (void)from_version;
  (void)entries;
}

SaveStore::Failure SaveStore::parse(std::string_view bytes, Map& out, std::string& error,
                                    RawNotes& raw) {
  if (bytes.size() > kMaxFileBytes) {
    error = "file larger than " + std::to_string(kMaxFileBytes) + " bytes";
    return Failure::Corrupt;
  }
  const std::size_t head_end = bytes.find('\n');
  if (head_end == std::string_view::npos || bytes.size() < kTail.size() ||
      bytes.substr(bytes.size() - kTail.size()) != kTail ||
      head_end + 1 > bytes.size() - kTail.size()) {
    error = "truncated or not a save file";
    return Failure::Corrupt;
  }
  const std::string_view header = bytes.substr(0, head_end);
  const std::string_view payload =
      bytes.substr(head_end + 1, bytes.size() - kTail.size() - (head_end + 1));

  // The header line closed on its own: the frame's fields with no entries.
  json head;
  bool by_lines = false;
  if (nestingDepth(header, kMaxDepth) <= kMaxDepth) {
    try {
      head = json::parse(std::string(header) + "}}");
      auto entries = head.is_object() ? head.find("entries") : head.end();
      by_lines = entries != head.end() && entries->is_object() && entries->empty();
    } catch (const json::exception&) {
    }
  }
  Map loaded;
  RawNotes notes;
  if (by_lines) {
    by_lines = parseLines(payload, loaded, notes);
    if (!by_lines) notes.clear();
  }
  if (!by_lines) {
    // Another layout: the checks below then read the whole document's frame.
    if (nestingDepth(bytes, kMaxDepth) > kMaxDepth) {
      error = "nesting deeper than " + std::to_string(kMaxDepth);
      return Failure::Corrupt;
    }
    try {
      head = json::parse(bytes.begin(), bytes.end());
    } catch (const json::exception& e) {
      error = std::string("not valid JSON: ") + e.what();
      return Failure::Corrupt;
    }
  }
  if (!head.is_object() || head.size() != 4 || !head.contains("format") ||
      !head.contains("version") || !head.contains("checksum") || !head.contains("entries") ||
      head["format"] != kFormatName) {
    error = "not a save file";
    return Failure::Corrupt;
  }
  const json& version = head["version"];
  if (!version.is_number_integer() || version.get<int64_t>() < 1) {
    error = "bad format version " + version.dump();
    return Failure::Corrupt;
  }
  if (version.get<int64_t>() > kFormatVersion) {
    error = "written by a newer version of the game (format " + version.dump() + ")";
    return Failure::Unreadable;
  }
  if (!head["checksum"].is_string() || head["checksum"] != checksumText(payload)) {
    error = "checksum mismatch (torn or edited file)";
    return Failure::Corrupt;
  }
  if (!by_lines) {
    Failure f = parseDocument(bytes, loaded, error, notes);
    if (f != Failure::None) return f;
  }
  migrate(version.get<int64_t>(), loaded);
  out = std::move(loaded);
  raw.insert(raw.end(), notes.begin(), notes.end());
  return Failure::None;
}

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
  if (parse(bytes, loaded, error, raw) != Failure::None) return false;
  adopt(std::move(loaded));
  for (const auto& [key, why] : raw) log("key " + quoteKey(key) + " kept as written: " + why);
  return true;
}

SaveStore::Failure SaveStore::loadFile(const fs::path& path, Map& out, std::string& error,
                                       RawNotes& raw) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Failure::Missing;
    error = errnoText("cannot open", path);
    return Failure::Unreadable;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = errnoText("cannot stat", path);
    ::close(fd);
    return Failure::Unreadable;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "not a regular file";
    ::close(fd);
    return Failure::Corrupt;
  }
  if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
    error = "file of " + std::to_string(st.st_size) + " bytes is larger than the limit";
    ::close(fd);
    return Failure::Corrupt;
  }
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errnoText("cannot read", path);
      ::close(fd);
      return Failure::Unreadable;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return parse(bytes, out, error, raw);
}

bool SaveStore::moveAside(const fs::path& path, fs::path& moved_to) {
  std::string stamp = utcStamp();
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
  OpenReport report;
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
  // Another store of this process may still be writing here: its last Sync is what to read,
  // and its temporary file is not a stale one.
  folder_key_ = folderKey(folder);
  target_ = std::make_shared<const Target>(Target{folder_, folder_key_});
  FolderWrites::get().waitIdle(folder_key_);
  SaveFolderLock::Result locked = SaveFolderLock::Result::Unavailable;
  std::string lock_problem;
  lock_ = SaveFolderLock::acquire(folder, locked, lock_problem);
  if (locked == SaveFolderLock::Result::Busy) {
    report.busy = true;
    writes_refused_ = "another program is using the save folder " + folder.string();
    log(writes_refused_ + "; this one will not write");
  } else if (locked == SaveFolderLock::Result::Unavailable) {
    log(lock_problem);
  } else {
    removeStaleTemps();
  }
  struct Candidate {
    const char* name;
    Source source;
  };
  for (Candidate c : {Candidate{kMainName, Source::Main}, Candidate{kBackupName, Source::Backup}}) {
    fs::path path = folder / c.name;
    std::string error;
    Map loaded;
    RawNotes raw;
    const Failure f = loadFile(path, loaded, error, raw);
    if (f == Failure::None) {
      adopt(std::move(loaded));
      report.source = c.source;
      for (const auto& [key, why] : raw) {
        log("key " + quoteKey(key) + " kept as written: " + why);
        report.raw_keys.push_back(key);
      }
      if (c.source == Source::Backup) log("the save could not be used; started from the backup");
      break;
    }
    if (f == Failure::Missing) continue;
    if (f == Failure::Unreadable) {
      log("cannot read " + path.string() + ": " + error + "; it is left as it is");
      report.unreadable.push_back(path);
      if (writes_refused_.empty())
        writes_refused_ = path.string() + " could not be read, and is not written over";
      continue;
    }
    log("cannot load " + path.string() + ": " + error);
    if (report.busy) continue;  // the other program's file: not ours to move
    fs::path moved;
    if (moveAside(path, moved)) {
      log("kept the bad file as " + moved.string());
      report.moved_aside.push_back(moved);
    } else if (c.source == Source::Main) {
      main_untrusted_ = true;
    }
  }
  // What was loaded is already on disk; the first Sync only writes once something changed, so
  // the backup keeps the state before this session until then.
  dirty_ = report.source == Source::Nothing;
  last_open_ = report;
  return report;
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
  if (writer_ && writer_->pid == processId()) {
    std::lock_guard<std::mutex> guard(writer_->mutex);
    bytes.swap(writer_->spare);
  }
  // The checksum is the writer's: the game's thread only copies the lines.
  unsealedInto(bytes);
  if (bytes.size() > kMaxFileBytes) {
    log("Sync failed: the save of " + std::to_string(bytes.size()) + " bytes is past its limit");
    sync_failing_ = true;
    return false;
  }
  hand(Snapshot{std::move(bytes), target_, durable_, ++files_written_});
  dirty_ = false;
  return true;
}

}  // namespace bv
