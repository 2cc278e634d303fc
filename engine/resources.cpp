/*
 * Turns layout data into trees of objects and looks up facts about picture files, keeping each
 * answer in a map. Instantiation takes a document from the layout map, reading its file on first
 * use, and walks it recursively: every node becomes an object attached to its parent at once, then
 * takes its fields, components and children. A component type has to be registered before a layout
 * naming it is built. Malformed data ends in an exception, and instantiate then removes the part
 * already attached.
 */
#include "engine/resources.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace eng {

namespace {
constexpr Vec2 kDefaultSprite{100.0f, 100.0f};
// Each open build call counts, for a child level as much as for a prefab: 32 may be open at once,
// and the 33rd throws.
constexpr int kMaxNesting = 32;

// Because it never returns, build can end in a catch block that yields no object.
[[noreturn]] void bad(const std::string& source, const std::string& node, const std::string& what) {
  throw std::runtime_error(source + ": object \"" + node + "\": " + what);
}

Rect readRect(const nlohmann::json& v, const std::string& source, const std::string& node) {
  if (!v.is_array() || v.size() != 4) bad(source, node, "field \"rect\" must be [x, y, w, h]");
  // Checked here because get<float>() would accept a boolean and turn true into 1.
  for (auto& n : v)
    if (!n.is_number()) bad(source, node, "field \"rect\" must hold numbers");
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
}
}  // namespace

nlohmann::json readLayoutFile(const std::string& assetsDir, const std::string& path,
                              const FileSource& files) {
  std::string file = assetsDir + "/layout/" + path + ".json";
  std::string text;
  if (!files.read(file, text))
    throw std::runtime_error("no layout \"" + path + "\" (looked for " + file + ")");
  try {
    return nlohmann::json::parse(text);
  } catch (const std::exception& e) {
    throw std::runtime_error("layout \"" + path + "\" does not parse: " + e.what());
  }
}

Resources::Resources(Engine& engine, std::string assetsDir)
    : engine_(engine), assetsDir_(std::move(assetsDir)) {}

void Resources::registerComponent(const std::string& type, Factory f) {
  factories_[type] = std::move(f);
}

// Replaces whatever the path held, a document read from a file included, and marks it so that
// forgetFileLayouts keeps it.
void Resources::defineTemplate(const std::string& path, nlohmann::json data) {
  layouts_[path] = std::move(data);
  defined_.insert(path);
}

// Ends the life of references that layout() returned for file documents, so it must not run while
// build is walking one.
size_t Resources::forgetFileLayouts() {
  size_t n = 0;
  for (auto it = layouts_.begin(); it != layouts_.end();) {
    if (defined_.count(it->first)) {
      ++it;
      continue;
    }
    it = layouts_.erase(it);
    ++n;
  }
  return n;
}

// The reference outlives later insertions, as std::map never moves its elements; build relies on
// this when a prefab loads another document while the outer one is being read.
const nlohmann::json& Resources::layout(const std::string& path) {
  auto it = layouts_.find(path);
  if (it != layouts_.end()) return it->second;
  // The right side is evaluated first, so a failed read throws before an empty entry for the path
  // can appear.
  return layouts_[path] = readLayoutFile(assetsDir_, path, engine_.files());
}

Object* Resources::instantiate(const std::string& path, Object* parent) {
  const nlohmann::json& data = layout(path);
  engine_.beginBuild();
  size_t before = parent ? parent->childCount() : engine_.rootCount();
  Object* o = nullptr;
  try {
    o = build(data, parent, path);
  } catch (...) {
    // Nothing half-built stays in the scene: what this call added goes before any of it is
    // created.
    size_t now = parent ? parent->childCount() : engine_.rootCount();
    // Destruction is deferred to the end of the frame, so the indexes hold still during this loop.
    for (size_t i = before; i < now; ++i) (parent ? parent->child(i) : engine_.root(i))->destroy();
    engine_.endBuild();
    throw;
  }
  engine_.endBuild();
  return o;
}

// Called directly, it leaves the objects made before a throw in the tree; only instantiate clears
// them away.
Object* Resources::build(const nlohmann::json& node, Object* parent, const std::string& source) {
  // Deeper than this, a template is including itself.
  static thread_local int depth = 0;
  if (depth >= kMaxNesting)
    throw std::runtime_error(source + ": templates nest more than " + std::to_string(kMaxNesting) +
                             " deep (does one include itself?)");
  // The destructor lowers the count on a throw too, so a failed build doesn't use up depth for the
  // next one.
  struct Nesting {
    Nesting() { ++depth; }
    ~Nesting() { --depth; }
  } nesting;
  std::string name;
  try {
    if (!node.is_object()) throw std::runtime_error(source + ": an object must be a JSON object");
    name = node.value("name", std::string());
    Object* o = nullptr;
    if (node.contains("prefab")) {
      // Another template placed here, with its name, place and settings overridden.
      const nlohmann::json& tpl = layout(node["prefab"].get<std::string>());
      // The template is built complete first, so the fields below override its values, while
      // components and children listed here are added to its own. A field left out keeps the
      // template's value.
      o = build(tpl, parent, node["prefab"].get<std::string>());
      if (!name.empty()) o->setName(name);
      name = o->name();  // errors below name the object as placed
    } else {
      if (name.empty()) bad(source, "?", "field \"name\" is missing");
      o = parent ? parent->addChild(name) : engine_.createRoot(name);
    }
    if (node.contains("rect")) o->rect = readRect(node["rect"], source, name);
    if (node.contains("anchor")) {
      const nlohmann::json& a = node["anchor"];
      if (!a.is_string() || !parseAnchor(a.get<std::string>(), o->anchor))
        bad(source, name,
            "field \"anchor\" must be \"top\", \"bottom\", \"stretch\" or \"center\"");
    }
    if (node.contains("tag")) o->tag = node["tag"].get<std::string>();
    if (node.contains("active")) o->active_ = node["active"].get<bool>();
    if (node.contains("target")) o->pointerTarget = node["target"].get<bool>();
    if (node.contains("components")) {
      if (!node["components"].is_array()) bad(source, name, "field \"components\" must be a list");
      for (auto& c : node["components"]) {
        std::string type = c.value("type", std::string());
        auto f = factories_.find(type);
        if (f == factories_.end()) bad(source, name, "unknown component type \"" + type + "\"");
        std::unique_ptr<Component> comp = f->second();
        try {
          // The component isn't attached yet and its object_ is still null, so configure can't use
          // object().
          comp->configure(c);
        } catch (const std::exception& e) {
          bad(source, name, "component \"" + type + "\": " + e.what());
        }
        o->addComponent(std::move(comp));
      }
    }
    // A picture makes its object a pointer target when created; "target" has the last word.
    if (node.contains("target"))
      for (auto& comp : o->components())
        if (auto* img = dynamic_cast<Image*>(comp.get())) img->raycast = o->pointerTarget;
    // Settings for components the template already has: {"set": {"Text": {"text": "..."}}}.
    if (node.contains("set")) {
      for (auto& [type, fields] : node["set"].items()) {
        bool done = false;
        for (auto& comp : o->components()) {
          auto f = factories_.find(type);
          if (f == factories_.end()) break;
          // A throwaway instance reveals which class the type name stands for. The match is exact:
          // a derived class doesn't count, and of two equal components only the first is
          // configured.
          std::unique_ptr<Component> probe = f->second();
          const Component& made = *probe;
          const Component& held = *comp;
          if (typeid(made) == typeid(held)) {
            // This is a second configure call, on a component already attached and given only the
            // overriding fields.
            comp->configure(fields);
            done = true;
            break;
          }
        }
        if (!done)
          bad(source, name, "\"set\" names component \"" + type + "\" that the object lacks");
      }
    }
    if (node.contains("children")) {
      for (auto& ch : node["children"]) build(ch, o, source);
    }
    return o;
  } catch (const nlohmann::json::exception& e) {
    // A field of the wrong type ("active": "yes"): name where it is, like every other error.
    bad(source, name.empty() ? "?" : name, e.what());
  }
}

bool Resources::spriteExists(const std::string& sprite) const {
  if (auto it = exists_.find(sprite); it != exists_.end()) return it->second;
  return exists_[sprite] = engine_.files().exists(assetPath(sprite + ".png"));
}

// A missing, short or non-PNG file gives the default size, and that answer is kept as well, so the
// file isn't tried again.
Vec2 Resources::spriteSize(const std::string& sprite) {
  auto it = sizes_.find(sprite);
  if (it != sizes_.end()) return it->second;
  Vec2 size = kDefaultSprite;
  std::string head;
  if (engine_.files().readHead(assetPath(sprite + ".png"), 24, head) && head.size() == 24 &&
      head[1] == 'P' && head[2] == 'N' && head[3] == 'G') {
    // Unsigned, since a byte such as 200 could otherwise read as -56 and spoil the sum.
    auto h = [&](int i) { return static_cast<unsigned char>(head[static_cast<size_t>(i)]); };
    // Joins four bytes, highest first: 0, 0, 1, 44 gives 256 + 44 = 300. A PNG holds its width at
    // byte 16 and its height at byte 20, hence the 24 bytes read.
    auto be = [&](int i) { return (h(i) << 24) | (h(i + 1) << 16) | (h(i + 2) << 8) | h(i + 3); };
    size = {static_cast<float>(be(16)), static_cast<float>(be(20))};
  }
  return sizes_[sprite] = size;
}

}  // namespace eng
