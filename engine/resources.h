#pragma once
// The resource loader: everything is addressed by path strings ("Prefab/ItemBorderPre",
// "UI/Item/item001", "Audio/bg_Menu"). Templates are layout files under assets/; pictures
// are assets/<path>.png when present.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/file_source.h"
#include "engine/geometry.h"

namespace eng {

class Component;
class Engine;
class Object;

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
  // Reads a layout file once and keeps it.
  const nlohmann::json& layout(const std::string& path);
  // Registers a template from data instead of a file (tests, generated templates).
  void defineTemplate(const std::string& path, nlohmann::json data);
  // Lets go of the layout documents read from files (a scene's screens are built once; the
  // documents would hold their memory for nothing). A template instantiated later reads its
  // file again, once. Templates given as data stay. Returns how many documents went.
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
  std::map<std::string, Vec2> sizes_;
  mutable std::map<std::string, bool, std::less<>> exists_;
};

}  // namespace eng
