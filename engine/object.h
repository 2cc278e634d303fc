#pragma once
// Scene objects: a tree of named objects, each shown or hidden, each with a rectangle in
// the reference resolution relative to its parent, carrying components (controllers and UI
// elements) that the engine calls in a fixed order:
//   created (once) -> shown (each activation) -> started (once, before the first frame step)
//   -> frame step (every frame while shown) -> hidden -> destroyed.
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geometry.h"
#include "engine/task.h"
#include "engine/ui_layout.h"

namespace eng {

class Engine;
class Object;

class Component {
 public:
  virtual ~Component() = default;
  Object& object() const { return *object_; }
  Engine& engine() const;

  virtual void onCreate() {}
  virtual void onShow() {}
  virtual void onStart() {}
  // The frame step. This default, which does nothing, marks its component as having no frame
  // step of its own, and the engine stops calling it.
  virtual void onFrame() { frameless_ = true; }
  virtual void onHide() {}
  virtual void onDestroy() {}

  // Pointer events reach the topmost shown pointer target under the pointer, and from there
  // the nearest object whose components want them.
  virtual bool wantsPointer() const { return false; }
  virtual void onPointerDown() {}
  virtual void onPointerUp() {}
  virtual void onPointerClick() {}
  virtual void onPointerEnter() {}
  virtual void onPointerExit() {}

  // Reads the component's settings from layout data.
  virtual void configure(const nlohmann::json& data);

  // Routines and delayed calls owned by this component.
  void startRoutine(Task task);
  void invoke(double seconds, std::function<void()> fn);
  void invokeReal(double seconds, std::function<void()> fn);
  void stopRoutines();

  bool isCreated() const { return created_; }
  bool isShown() const { return shown_; }

 private:
  friend class Object;
  friend class Engine;
  Object* object_ = nullptr;
  bool created_ = false;
  bool started_ = false;
  bool shown_ = false;
  bool frameless_ = false;
};

// A weak reference to an object that knows when the object is gone.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(Object* o);  // NOLINT: implicit on purpose
  Object* get() const;
  explicit operator bool() const { return get() != nullptr; }
  Object* operator->() const { return get(); }

 private:
  Object* ptr_ = nullptr;
  std::weak_ptr<bool> alive_;
};

class Object {
 public:
  Object(Engine& engine, std::string name);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Engine& engine() const { return *engine_; }
  const std::string& name() const { return name_; }
  void setName(std::string n);
  std::string path() const;

  // Tree.
  Object* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  Object* child(size_t i) const { return children_[i].get(); }
  Object* addChild(std::string name);
  // Moves this object under `newParent` (nullptr: a scene root), as its last child. With
  // keepWorld the object stays where it is on screen.
  void setParent(Object* newParent, bool keepWorld = true);
  void toFront();
  size_t siblingIndex() const;
  bool isDescendantOf(const Object* other) const;
  // "a/b/c": a path of child names below this object.
  Object* find(std::string_view path) const;
  // The first descendant (depth first, in sibling order) with this name.
  Object* findDeep(std::string_view name) const;

  // Shown and hidden.
  bool activeSelf() const { return active_; }
  void setActive(bool active);
  // Shown, with every ancestor shown, and not destroyed.
  bool visible() const;

  // Placement: `rect` is relative to the parent's top-left corner, on the reference screen.
  // On a screen of another shape the engine places the object by its `anchor` (worldRect);
  // `rect` itself keeps the layout's values.
  Rect rect;
  Anchor anchor = Anchor::Auto;
  Vec2 position() const { return {rect.x, rect.y}; }
  void setPosition(Vec2 p) {
    rect.x = p.x;
    rect.y = p.y;
  }
  // Where the object is on the screen, in points, as placed by the anchors.
  Rect worldRect() const;
  void setWorldPosition(Vec2 p);

  // What drop zones match dragged objects by ("item", "equip").
  std::string tag;
  // Whether the pointer stops at this object (images are targets unless told otherwise).
  bool pointerTarget = false;
  // Whether this object (a screen, a card, an overlay) can take the back key; of those shown,
  // the one drawn on top takes it alone.
  bool takesBack = false;
  // The least size the finger finds it by: a small picture keeps its look and answers to
  // touches this far around its centre (zero: the rectangle itself).
  Vec2 minHitSize;
  // The world rectangle that answers to the pointer: `worldRect` grown to `minHitSize`.
  Rect hitRect() const;

  // Visual offsets written by animators; they never change layout or hit testing.
  Vec2 animOffset;
  float animScale = 1.0f;
  float animAlpha = 1.0f;

  // Components.
  Component* addComponent(std::unique_ptr<Component> c);
  template <class T, class... A>
  T* add(A&&... args) {
    return static_cast<T*>(addComponent(std::make_unique<T>(std::forward<A>(args)...)));
  }
  template <class T>
  T* get() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Deferred destruction: the object goes at the end of the frame, so a handler may
  // destroy its own object.
  void destroy();
  bool destroyed() const { return destroyed_; }
  std::weak_ptr<bool> aliveToken() const { return alive_; }

  // Whether drawing state changed since the backend last drew (the idle loop sleeps otherwise).
  void markDirty();

 private:
  friend class Engine;
  friend class Resources;
  void propagateVisibility(bool parentVisible);
  // The world rectangle on a screen other than the reference one, and the span this object's
  // children are laid out in.
  Rect placedOn(const ScreenSpace& screen, LayoutSpan& inner) const;
  std::unique_ptr<Object> detach();

  Engine* engine_;
  std::string name_;
  Object* parent_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_ = true;
  bool destroyed_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace eng
