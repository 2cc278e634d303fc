/*
 * Implements the object tree: parents own their children and components, and the engine owns the
 * roots. Activation, reparenting and destruction all lead to propagateVisibility, which walks down
 * the tree, tells components that they were shown or hidden, and stops the routines of hidden
 * ones. Positions are stored relative to the parent and worked out up the chain on demand.
 * Destruction only hides an object and queues it in the engine, so ObjectRef must check both that
 * the memory still exists and that the object is not marked destroyed.
 */
#include "engine/object.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace eng {

Engine& Component::engine() const {
  return object_->engine();
}

void Component::configure(const nlohmann::json&) {}

// The component is registered as the routine's owner, as with the invokes below; stopOwner finds
// it by that when the component is hidden or freed.
void Component::startRoutine(Task task) {
  engine().scheduler().start(this, std::move(task));
}

void Component::invoke(double seconds, std::function<void()> fn) {
  engine().scheduler().invoke(this, seconds, std::move(fn), false);
}

void Component::invokeReal(double seconds, std::function<void()> fn) {
  engine().scheduler().invoke(this, seconds, std::move(fn), true);
}

void Component::stopRoutines() {
  engine().scheduler().stopOwner(this);
}

ObjectRef::ObjectRef(Object* o) : ptr_(o) {
  if (o) alive_ = o->aliveToken();
}

Object* ObjectRef::get() const {
  // The token is checked before ptr_ is followed, because the object may already be freed.
  if (!ptr_ || alive_.expired()) return nullptr;
  return ptr_->destroyed() ? nullptr : ptr_;
}

Object::Object(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

Object::~Object() {
  *alive_ = false;
  // Children are freed here, while this object's own members are still whole, rather than later in
  // member order.
  children_.clear();
  for (auto& c : components_) engine_->scheduler().stopOwner(c.get());
}

void Object::setName(std::string n) {
  name_ = std::move(n);
  engine_->noteRenamed();
}

std::string Object::path() const {
  return parent_ ? parent_->path() + "/" + name_ : name_;
}

Object* Object::addChild(std::string name) {
  auto o = std::make_unique<Object>(*engine_, std::move(name));
  o->parent_ = this;
  children_.push_back(std::move(o));
  markDirty();
  return children_.back().get();
}

// Takes the object out of its owner's list and hands ownership to the caller: dropping the result
// deletes the object. The object must be in that list, as the search result is used unchecked.
std::unique_ptr<Object> Object::detach() {
  auto& siblings = parent_ ? parent_->children_ : engine_->roots_;
  auto it =
      std::find_if(siblings.begin(), siblings.end(), [&](auto& p) { return p.get() == this; });
  std::unique_ptr<Object> self = std::move(*it);
  siblings.erase(it);
  parent_ = nullptr;
  return self;
}

void Object::setParent(Object* newParent, bool keepWorld) {
  if (newParent == parent_ && parent_) {
    toFront();
    return;
  }
  // Moving an object under itself or its own descendant would make a cycle of owners cut off from
  // the roots, so the call does nothing.
  if (newParent && (newParent == this || newParent->isDescendantOf(this))) return;
  // Visibility and place are both read through the old parent chain, so they must be taken before
  // detach.
  bool wasVisible = visible();
  Rect world = worldRect();
  engine_->noteRenamed();
  std::unique_ptr<Object> self = detach();
  parent_ = newParent;
  auto& siblings = newParent ? newParent->children_ : engine_->roots_;
  siblings.push_back(std::move(self));
  if (keepWorld) setWorldPosition({world.x, world.y});
  bool nowVisible = visible();
  // Components hear of the move only if it changed visibility; between two shown parents nothing
  // is hidden or restarted.
  if (wasVisible != nowVisible) propagateVisibility(parent_ ? parent_->visible() : true);
  markDirty();
}

void Object::toFront() {
  auto& siblings = parent_ ? parent_->children_ : engine_->roots_;
  auto it =
      std::find_if(siblings.begin(), siblings.end(), [&](auto& p) { return p.get() == this; });
  if (it == siblings.end() || it + 1 == siblings.end()) return;
  std::unique_ptr<Object> self = std::move(*it);
  siblings.erase(it);
  siblings.push_back(std::move(self));
  markDirty();
}

size_t Object::siblingIndex() const {
  auto& siblings = parent_ ? parent_->children_ : engine_->roots_;
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return i;
  return 0;
}

bool Object::isDescendantOf(const Object* other) const {
  for (Object* p = parent_; p; p = p->parent_)
    if (p == other) return true;
  return false;
}

Object* Object::find(std::string_view path) const {
  const Object* cur = this;
  // Takes one name per round: "a/b" looks for "a" here, then "b" inside it. An empty path returns
  // this object itself, and with siblings of the same name the first one not destroyed wins.
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    const Object* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name_ == head && !c->destroyed_) {
        next = c.get();
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Object*>(cur);
}

// Searches depth first: a child's whole subtree is tried before the next sibling, so a deep match
// can win over a shallower one further on. This object itself is not tested.
Object* Object::findDeep(std::string_view name) const {
  for (auto& c : children_) {
    if (c->destroyed_) continue;
    if (c->name_ == name) return c.get();
    if (Object* o = c->findDeep(name)) return o;
  }
  return nullptr;
}

bool Object::visible() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->active_ || o->destroyed_) return false;
  return true;
}

void Object::setActive(bool active) {
  if (active_ == active) return;
  bool parentVisible = parent_ ? parent_->visible() : true;
  active_ = active;
  if (!destroyed_) propagateVisibility(parentVisible);
  markDirty();
}

// Loops by index because a handler may add components or children, and a growing vector would
// invalidate iterators.
void Object::propagateVisibility(bool parentVisible) {
  bool vis = parentVisible && active_ && !destroyed_;
  // Parents are told before their children, in both directions.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    // A routine belongs to a shown object, even one its component started before it was
    // first shown (from its creation step).
    if (!vis && !c->shown_ && engine_->scheduler().count() > 0) engine_->scheduler().stopOwner(c);
    // Skipping components already in the wanted state makes a repeated pass harmless, and a
    // component not yet created is not told at all.
    if (!c->created_ || c->shown_ == vis) continue;
    // Set before the handler runs, so a handler that changes visibility again is compared with the
    // new state.
    c->shown_ = vis;
    if (vis && !c->started_) engine_->noteShownUnstarted(c);
    if (vis) {
      engine_->guarded(this, "shown", [c] { c->onShow(); });
    } else {
      // Routines end before onHide runs, so the handler finds none of them still going.
      engine_->scheduler().stopOwner(c);
      engine_->guarded(this, "hidden", [c] { c->onHide(); });
    }
  }
  if (!vis) engine_->objectHidden(this);
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->propagateVisibility(vis);
}

Rect Object::worldRect() const {
  const ScreenSpace& screen = engine_->screenSpace();
  if (!screen.isReference()) {
    LayoutSpan inner;
    return placedOn(screen, inner);
  }
  Rect r = rect;
  for (const Object* p = parent_; p; p = p->parent_) {
    r.x += p->rect.x;
    r.y += p->rect.y;
  }
  return r;
}

// Recurses to the root first, then places each level inside the span its parent left for it. The
// parent's size passed on is its layout size, not its size on this screen. inner returns the span
// for this object's own children.
Rect Object::placedOn(const ScreenSpace& screen, LayoutSpan& inner) const {
  // A root's parent is the whole screen: the column widened by the screen's sides.
  Rect origin{-screen.sideLeft, 0.0f, 0.0f, 0.0f};
  LayoutSpan span = rootSpan(screen);
  float parentW = kRefWidth, parentH = kRefHeight;
  if (parent_) {
    origin = parent_->placedOn(screen, span);
    parentW = parent_->rect.w;
    parentH = parent_->rect.h;
  }
  const VerticalPlace v = placeVertically(anchor, rect.y, rect.h, parentH, span);
  const HorizontalPlace hz = placeHorizontally(rect.x, rect.w, parentW, span);
  inner = v.inner;
  inner.left = hz.left;
  inner.right = hz.right;
  return {origin.x + hz.x, origin.y + v.y, hz.w, v.h};
}

Rect Object::hitRect() const {
  Rect r = worldRect();
  // Grows around the centre: a width of 40 with a minimum of 60 moves x left by 10 and makes the
  // width 60.
  if (minHitSize.x > r.w) {
    r.x -= (minHitSize.x - r.w) * 0.5f;
    r.w = minHitSize.x;
  }
  if (minHitSize.y > r.h) {
    r.y -= (minHitSize.y - r.h) * 0.5f;
    r.h = minHitSize.y;
  }
  return r;
}

// The reverse of worldRect: subtracts the parent's origin and the anchor's shift. On the reference
// screen, with the parent at x 100, a target of 130 stores 30.
void Object::setWorldPosition(Vec2 p) {
  Vec2 origin;
  // What the anchor adds to the layout's place on this screen, taken back off.
  float shift = 0.0f, shiftX = 0.0f;
  const ScreenSpace& screen = engine_->screenSpace();
  if (screen.isReference()) {
    if (parent_) {
      Rect pr = parent_->worldRect();
      origin = {pr.x, pr.y};
    }
  } else {
    LayoutSpan span = rootSpan(screen);
    origin = {-screen.sideLeft, 0.0f};
    float parentW = kRefWidth, parentH = kRefHeight;
    if (parent_) {
      Rect pr = parent_->placedOn(screen, span);
      origin = {pr.x, pr.y};
      parentW = parent_->rect.w;
      parentH = parent_->rect.h;
    }
    shift = placeVertically(anchor, rect.y, rect.h, parentH, span).y - rect.y;
    shiftX = placeHorizontally(rect.x, rect.w, parentW, span).x - rect.x;
  }
  rect.x = p.x - origin.x - shiftX;
  rect.y = p.y - origin.y - shift;
  markDirty();
}

Component* Object::addComponent(std::unique_ptr<Component> c) {
  // Must be set before componentAdded, since a component reaches the engine through its object.
  c->object_ = this;
  components_.push_back(std::move(c));
  Component* raw = components_.back().get();
  engine_->componentAdded(raw);
  return raw;
}

void Object::destroy() {
  if (destroyed_) return;
  // A drop zone's leave handler, told below, may destroy this object once more.
  auto& going = engine_->toDestroy_;
  // destroyed_ is still false while objectHidden runs below, so the queue itself is what stops a
  // nested call from adding this object twice.
  if (std::find(going.begin(), going.end(), this) != going.end()) return;
  going.push_back(this);
  // Hidden at once for the pointer and for drawing; freed at the end of the frame.
  bool wasVisible = visible();
  // Drop zones let go first, while references to this object still resolve, so their leave
  // handlers are told which object went.
  if (wasVisible) engine_->objectHidden(this);
  destroyed_ = true;
  // Only this object is marked destroyed; its descendants are hidden through the walk and stay
  // unmarked.
  if (wasVisible) propagateVisibility(false);
  markDirty();
}

void Object::markDirty() {
  engine_->markDirty();
}

}  // namespace eng
