#pragma once
// The resource loader: everything is addressed by path strings ("Prefab/ItemBorderPre",
// "UI/Item/item001", "Audio/bg_Menu"). Templates are layout files under assets/; pictures
// are assets/<path>.png when present.
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/file_source.h"
#include "engine/geometry.h"

namespace eng {

class Component;
class Engine;
class Object;

// Reads and parses layout files on worker threads while the program is busy starting (the
// window, the sound, the font), so that the scene built next finds its documents ready.
// A document is taken out once; one nobody takes goes with the read-ahead.
class LayoutReadAhead {
 public:
  // Starts `threads` workers (at least one) on the layouts named by `paths`
  // ("screens/MenuPanel"), read from <assetsDir>/layout/<path>.json in the order given.
  LayoutReadAhead(std::string assetsDir, std::vector<std::string> paths, int threads = 2,
                  const FileSource& files = plainFiles());
  // Stops the workers: a file being parsed is finished, the ones not begun are never read.
  ~LayoutReadAhead();
  LayoutReadAhead(const LayoutReadAhead&) = delete;
  LayoutReadAhead& operator=(const LayoutReadAhead&) = delete;

  // Every layout file under <assetsDir>/layout, as the paths templates name them, sorted;
  // none when there is no such folder, or when `files` cannot list folders (then the layouts
  // are read as they are asked for).
  static std::vector<std::string> layoutsIn(const std::string& assetsDir,
                                            const FileSource& files = plainFiles());

  // Moves the document of `path` into `out` and returns true; false when `path` is not among
  // those read ahead, or was taken already. Waits while a worker parses that file, and reads
  // it here when no worker has begun it yet. A missing or broken file throws here, with the
  // same error as reading it on demand.
  bool take(const std::string& path, nlohmann::json& out);
  // Documents parsed and not yet taken (files that failed are not counted).
  size_t parsedWaiting() const;

 private:
  struct Entry {
    enum class State { Waiting, Parsing, Done, Taken };
    State state = State::Waiting;
    nlohmann::json doc;
    std::string error;  // the file's error instead of a document
  };
  void work();
  void parse(const std::string& path, Entry& e);

  std::string assetsDir_;
  const FileSource& files_;
  std::vector<std::string> order_;
  std::map<std::string, Entry, std::less<>> entries_;
  size_t next_ = 0;  // the next of order_ a worker looks at
  bool stop_ = false;
  mutable std::mutex mutex_;
  std::condition_variable parsed_;
  std::vector<std::thread> workers_;
};

// Reads and parses <assetsDir>/layout/<path>.json; throws std::runtime_error naming the path
// when the file is missing or does not parse.
nlohmann::json readLayoutFile(const std::string& assetsDir, const std::string& path,
                              const FileSource& files = plainFiles());

class Resources {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;

  Resources(Engine& engine, std::string assetsDir);
  const std::string& assetsDir() const { return assetsDir_; }
  std::string assetPath(const std::string& relative) const { return assetsDir_ + "/" + relative; }

  // Component types that layout data may name.
  void registerComponent(const std::string& type, Factory f);
  template <class T>
  void registerComponent(const std::string& type) {
    registerComponent(type, [] { return std::unique_ptr<Component>(new T()); });
  }
  bool knowsComponent(const std::string& type) const { return factories_.count(type) != 0; }

  // Creates an object from the template at `path` under `parent` (nullptr: a scene root).
  // Throws std::runtime_error naming the template and the field when the data is wrong.
  Object* instantiate(const std::string& path, Object* parent);
  // Builds one object (and its children) from layout data under `parent`.
  Object* build(const nlohmann::json& node, Object* parent, const std::string& source);
  // Reads a layout file once and keeps it (taken from the read-ahead when it has it).
  const nlohmann::json& layout(const std::string& path);
  // Layout documents from here on come from `ahead` when it holds them; off until given.
  void readAhead(std::unique_ptr<LayoutReadAhead> ahead) { ahead_ = std::move(ahead); }
  bool readingAhead() const { return ahead_ != nullptr; }
  // Registers a template from data instead of a file (tests, generated templates).
  void defineTemplate(const std::string& path, nlohmann::json data);
  // Lets go of the layout documents read from files (a scene's screens are built once; the
  // documents would hold their memory for nothing). A template instantiated later reads its
  // file again, once. Templates given as data stay; the read-ahead goes with every document
  // it still holds. Returns how many documents went.
  size_t forgetFileLayouts();
  size_t layoutsKept() const { return layouts_.size(); }

  // The picture's own size: read from the PNG when it exists, else a default.
  Vec2 spriteSize(const std::string& sprite);
  // Whether the picture is among the assets: looked for once, since the assets do not change
  // while the game runs (a fight asks on every floor).
  bool spriteExists(const std::string& sprite) const;

 private:
  Engine& engine_;
  std::string assetsDir_;
  std::map<std::string, Factory> factories_;
  std::map<std::string, nlohmann::json> layouts_;
  std::set<std::string> defined_;  // templates given as data
  std::unique_ptr<LayoutReadAhead> ahead_;
  std::map<std::string, Vec2> sizes_;
  mutable std::map<std::string, bool, std::less<>> exists_;
};

}  // namespace eng
