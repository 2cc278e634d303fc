#include "engine/engine.h"

#include <algorithm>
#include <exception>

#include "engine/ui.h"

namespace eng {

Engine::Engine(Services services, std::string assetsDir)
    : services_(services), scheduler_(*this), resources_(*this, std::move(assetsDir)) {
  resources_.registerComponent<Image>("Image");
  resources_.registerComponent<Text>("Text");
  resources_.registerComponent<Button>("Button");
  resources_.registerComponent<TextInput>("TextInput");
  resources_.registerComponent<LocalizedText>("LocalizedText");
  resources_.registerComponent<Animator>("Animator");
  resources_.registerComponent<Collider>("Collider");
  resources_.registerComponent<DropZone>("DropZone");
  resources_.registerComponent<AudioSource>("AudioSource");
  localization_.setOnChange([this] {
    std::vector<Object*> stack;
    for (auto& r : roots_) stack.push_back(r.get());
    while (!stack.empty()) {
      Object* o = stack.back();
      stack.pop_back();
      if (auto* t = o->get<LocalizedText>()) t->refresh();
      if (auto* in = o->get<TextInput>(); in && in->isCreated()) in->refreshLabel();
      for (size_t i = 0; i < o->childCount(); ++i) stack.push_back(o->child(i));
    }
    markDirty();
  });
}

Engine::~Engine() {
  // Routines go first: their frames may refer to components.
  roots_.clear();
}

void Engine::registerScene(const std::string& name, std::function<void(Engine&)> build) {
  scenes_[name] = std::move(build);
}

void Engine::loadScene(const std::string& name) {
  if (inFrame_) {
    pendingScene_ = name;
  } else {
    doLoadScene(name);
  }
}

void Engine::doLoadScene(const std::string& name) {
  auto it = scenes_.find(name);
  if (it == scenes_.end()) {
    log_.error("no scene named \"" + name + "\"");
    return;
  }
  // Everything but the persistent objects goes.
  std::vector<Object*> old;
  for (auto& r : roots_)
    if (!persistent_.count(r.get())) old.push_back(r.get());
  for (Object* o : old) o->destroy();
  flushDestroyed();
  sceneName_ = name;
  beginBuild();
  guard(nullptr, ("building scene " + name).c_str(), [&] { it->second(*this); });
  endBuild();
  // The scene is built: the layout documents it was read from are not needed any more.
  resources().forgetFileLayouts();
}

void Engine::keepAcrossScenes(Object* root) {
  persistent_.insert(root);
}

Object* Engine::createRoot(std::string name) {
  roots_.push_back(std::make_unique<Object>(*this, std::move(name)));
  markDirty();
  return roots_.back().get();
}

Object* Engine::find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (auto& r : roots_) {
    if (r->destroyed() || r->name() != head) continue;
    if (slash == std::string_view::npos) return r.get();
    if (Object* o = r->find(path.substr(slash + 1))) return o;
  }
  return nullptr;
}

Object* Engine::findDeep(std::string_view name) const {
  for (auto& r : roots_) {
    if (r->destroyed()) continue;
    if (r->name() == name) return r.get();
    if (Object* o = r->findDeep(name)) return o;
  }
  return nullptr;
}

void Engine::beginBuild() {
  ++buildDepth_;
}

void Engine::endBuild() {
  if (--buildDepth_ == 0) createAndShowPending();
}

void Engine::componentAdded(Component* c) {
  pendingCreate_.push_back(c);
  if (buildDepth_ == 0) createAndShowPending();
}

void Engine::createAndShowPending() {
  while (!pendingCreate_.empty()) {
    if (pendingCreate_.size() == 1) {
      // One component added outside a build (the usual case at run time): the same steps
      // as for a batch, without its lists.
      Component* c = pendingCreate_.back();
      pendingCreate_.clear();
      const ObjectRef owner(&c->object());
      if (!owner) continue;
      c->created_ = true;
      guarded(&c->object(), "created", [c] { c->onCreate(); });
      if (!owner || c->shown_ || !c->object().visible()) continue;
      c->shown_ = true;
      if (!c->started_) noteShownUnstarted(c);
      guarded(&c->object(), "shown", [c] { c->onShow(); });
      continue;
    }
    std::vector<Component*> batch;
    batch.swap(pendingCreate_);
    // Every creation step first, then the shown steps of what is visible.
    std::vector<ObjectRef> owners;
    for (Component* c : batch) owners.emplace_back(&c->object());
    for (size_t i = 0; i < batch.size(); ++i) {
      if (!owners[i]) continue;
      Component* c = batch[i];
      c->created_ = true;
      guarded(&c->object(), "created", [c] { c->onCreate(); });
    }
    for (size_t i = 0; i < batch.size(); ++i) {
      if (!owners[i]) continue;
      Component* c = batch[i];
      if (c->shown_ || !c->object().visible()) continue;
      c->shown_ = true;
      if (!c->started_) noteShownUnstarted(c);
      guarded(&c->object(), "shown", [c] { c->onShow(); });
    }
  }
}

bool Engine::guard(const Object* where, const char* what, const std::function<void()>& fn) {
  return guarded(where, what, fn);
}

void Engine::logFailure(const Object* where, const char* what, const char* error) {
  log_.error(std::string(what) + " failed on " + (where ? where->path() : std::string("engine")) +
             ": " + error);
}

int Engine::addAppListener(std::function<void(AppEvent)> fn) {
  appListeners_.emplace_back(nextAppListener_, std::move(fn));
  return nextAppListener_++;
}

void Engine::removeAppListener(int id) {
  std::erase_if(appListeners_, [id](const auto& l) { return l.first == id; });
}

void Engine::appEvent(AppEvent e) {
  if (e == AppEvent::EnterBackground) {
    if (background_) return;
    background_ = true;
  } else if (e == AppEvent::EnterForeground) {
    if (!background_) return;
    background_ = false;
    markDirty();
  }
  // A listener may remove itself (or another) while it runs: walk a copy of the ids.
  std::vector<int> ids;
  for (const auto& l : appListeners_) ids.push_back(l.first);
  for (int id : ids) {
    auto it = std::find_if(appListeners_.begin(), appListeners_.end(),
                           [id](const auto& l) { return l.first == id; });
    if (it == appListeners_.end()) continue;
    std::function<void(AppEvent)> fn = it->second;
    guard(nullptr, "app event", [&] { fn(e); });
  }
}

void Engine::post(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(postMutex_);
  posted_.push_back(std::move(fn));
}

void Engine::setScreenSpace(const ScreenSpace& s) {
  if (s == screen_) return;
  screen_ = s;
  markDirty();
}

void Engine::pushInput(InputEvent e) {
  if (inputObserver_) inputObserver_(frameCount_ + 1, e);
  input_.push_back(std::move(e));
  markDirty();
}

void Engine::collectVisible(Object* o, std::vector<Object*>& out) const {
  if (!o->active_ || o->destroyed_) return;
  out.push_back(o);
  for (const auto& c : o->children_) collectVisible(c.get(), out);
}

void Engine::forEachVisible(const std::function<void(Object&)>& fn) const {
  std::vector<Object*> list;
  for (auto& r : roots_) collectVisible(r.get(), list);
  for (Object* o : list) fn(*o);
}

float Engine::measureText(const std::string& utf8, int size) const {
  return measure_ ? measure_(utf8, size) : estimateTextWidth(utf8, size);
}

float Engine::estimateTextWidth(const std::string& utf8, int size) {
  // Counts characters by their first byte: ASCII is narrow, everything else full width.
  float w = 0.0f, widest = 0.0f;
  for (unsigned char c : utf8) {
    if (c == '\n') {
      widest = std::max(widest, w);
      w = 0.0f;
    } else if (c < 0x80) {
      w += 0.6f * static_cast<float>(size);
    } else if ((c & 0xC0) != 0x80) {
      w += static_cast<float>(size);
    }
  }
  return std::max(widest, w);
}

Object* Engine::pick(Vec2 p) const {
  std::vector<Object*> list;
  for (auto& r : roots_) collectVisible(r.get(), list);
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if ((*it)->pointerTarget && (*it)->hitRect().contains(p)) return *it;
  return nullptr;
}

Object* Engine::receiver(Object* hit) const {
  for (Object* o = hit; o; o = o->parent())
    for (auto& c : o->components())
      if (c->wantsPointer()) return o;
  return nullptr;
}

void Engine::deliver(Object* target, void (Component::*event)(), const char* what) {
  if (!target || !target->visible()) return;
  ObjectRef ref(target);
  for (size_t i = 0; i < target->components().size() && ref; ++i) {
    Component* c = target->components()[i].get();
    if (!c->wantsPointer() || !c->created_) continue;
    guard(target, what, [c, event] { (c->*event)(); });
  }
}

void Engine::focus(TextInput* input) {
  if (focused_ == input) return;
  TextInput* old = focused_;
  focused_ = input;
  if (old) old->endEdit();
}

void Engine::handleEvent(const InputEvent& e) {
  using T = InputEvent::Type;
  switch (e.type) {
    case T::PointerDown: {
      pointerPos_ = e.pos;
      pointerHeld_ = true;
      pressedThisFrame_ = true;
      ++pressCount_;
      Object* target = receiver(pick(e.pos));
      if (focused_ && (!target || target != &focused_->object())) focus(nullptr);
      pressed_ = target;
      hovered_ = target;
      deliver(target, &Component::onPointerDown, "pointer down");
      break;
    }
    case T::PointerMove: {
      pointerPos_ = e.pos;
      Object* target = receiver(pick(e.pos));
      Object* old = hovered_.get();
      if (target != old) {
        hovered_ = target;
        deliver(old, &Component::onPointerExit, "pointer exit");
        deliver(target, &Component::onPointerEnter, "pointer enter");
      }
      break;
    }
    case T::PointerUp: {
      pointerPos_ = e.pos;
      pointerHeld_ = false;
      releasedThisFrame_ = true;
      Object* down = pressed_.get();
      pressed_ = nullptr;
      Object* target = receiver(pick(e.pos));
      deliver(down, &Component::onPointerUp, "pointer up");
      if (down && target == down) deliver(down, &Component::onPointerClick, "click");
      break;
    }
    case T::Back: {
      backThisFrame_ = true;
      // What is on top when the key is pressed takes it, drawing order deciding.
      std::vector<Object*> list;
      for (auto& r : roots_) collectVisible(r.get(), list);
      backTarget_ = nullptr;
      for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->takesBack) {
          backTarget_ = *it;
          break;
        }
      }
      break;
    }
    case T::Text:
      if (focused_) guard(&focused_->object(), "text input", [&] { focused_->type(e.text); });
      break;
    case T::Backspace:
      if (focused_) guard(&focused_->object(), "text input", [&] { focused_->backspace(); });
      break;
    case T::Submit:
      if (focused_) focus(nullptr);
      break;
  }
}

namespace {

// How many components one start pass takes from its list; more than that and the pass walks
// the scene, which is then cheaper than ordering them.
constexpr size_t kFewStarts = 16;

// The chain from the scene root down to `o`, root first.
void chainOf(Object* o, std::vector<Object*>& out) {
  out.clear();
  for (; o; o = o->parent()) out.push_back(o);
  std::reverse(out.begin(), out.end());
}

}  // namespace

void Engine::noteShownUnstarted(Component* c) {
  if (startsOverflow_) return;
  if (startsPending_.size() >= kFewStarts) {
    startsOverflow_ = true;
    startsPending_.clear();
    return;
  }
  startsPending_.emplace_back(&c->object(), c);
}

void Engine::runStarts() {
  if (startsPending_.empty() && !startsOverflow_) return;
  std::vector<std::pair<ObjectRef, Component*>> todo;
  if (startsOverflow_) {
    startsOverflow_ = false;
    startsPending_.clear();
    std::vector<Object*> list;
    for (auto& r : roots_) collectVisible(r.get(), list);
    for (Object* o : list)
      for (auto& c : o->components())
        if (c->created_ && c->shown_ && !c->started_) todo.emplace_back(o, c.get());
  } else {
    // The few noted components still waiting on a shown object, in the order the walk of
    // the scene would find them: objects in tree order, each object's components in order.
    todo.swap(startsPending_);
    std::erase_if(todo, [](const std::pair<ObjectRef, Component*>& p) {
      const Component* c = p.second;
      return !p.first || !p.first->visible() || !c->created_ || !c->shown_ || c->started_;
    });
    std::vector<Object*> ca, cb;
    auto place = [&](Object* a, Object* b) {
      if (a == b) return 0;
      chainOf(a, ca);
      chainOf(b, cb);
      size_t i = 0;
      while (i < ca.size() && i < cb.size() && ca[i] == cb[i]) ++i;
      if (i == ca.size()) return -1;  // a holds b
      if (i == cb.size()) return 1;
      auto index = [&](Object* o) {
        if (o->parent()) return o->siblingIndex();
        for (size_t k = 0; k < roots_.size(); ++k)
          if (roots_[k].get() == o) return k;
        return roots_.size();
      };
      return index(ca[i]) < index(cb[i]) ? -1 : 1;
    };
    auto slot = [](Object* o, const Component* c) {
      const auto& cs = o->components();
      for (size_t k = 0; k < cs.size(); ++k)
        if (cs[k].get() == c) return k;
      return cs.size();
    };
    auto before = [&](const auto& x, const auto& y) {
      Object* a = x.first.get();
      Object* b = y.first.get();
      if (const int p = place(a, b); p != 0) return p < 0;
      return slot(a, x.second) < slot(b, y.second);
    };
    // A stable insertion sort: the list is short and usually already in order.
    for (size_t i = 1; i < todo.size(); ++i)
      for (size_t j = i; j > 0 && before(todo[j], todo[j - 1]); --j)
        std::swap(todo[j], todo[j - 1]);
    // A component shown, hidden and shown again was noted twice.
    todo.erase(std::unique(todo.begin(), todo.end(),
                           [](const auto& x, const auto& y) { return x.second == y.second; }),
               todo.end());
  }
  for (auto& [ref, comp] : todo) {
    Component* c = comp;
    if (!ref || !c->shown_ || c->started_) continue;
    c->started_ = true;
    guarded(ref.get(), "started", [c] { c->onStart(); });
  }
}

void Engine::runFrameSteps() {
  // The lists of the last frame lend their room to this one.
  std::vector<Object*> list;
  list.swap(frameObjects_);
  list.clear();
  for (auto& r : roots_) collectVisible(r.get(), list);
  std::vector<std::pair<ObjectRef, Component*>> todo;
  todo.swap(frameSteps_);
  todo.clear();
  for (Object* o : list)
    for (auto& c : o->components())
      // Most components (pictures, texts, buttons) have no frame step: once started, and once
      // their empty step has shown it, they are passed over.
      if (c->created_ && !(c->frameless_ && c->started_)) todo.emplace_back(o, c.get());
  for (auto& [ref, comp] : todo) {
    Component* c = comp;
    // An earlier step may have hidden or destroyed this one.
    Object* o = ref.get();
    if (!o || !c->shown_) continue;
    if (!c->started_) {
      // Added or shown after this frame's start steps ran: start it before its first step.
      c->started_ = true;
      guarded(o, "started", [c] { c->onStart(); });
      if (!ref || !c->shown_) continue;
    }
    guarded(o, "frame step", [c] { c->onFrame(); });
  }
  todo.clear();
  frameSteps_.swap(todo);
  list.clear();
  frameObjects_.swap(list);
}

void Engine::addDropZone(DropZone* z) {
  zones_.push_back(z);
}

void Engine::removeDropZone(DropZone* z) {
  zones_.erase(std::remove(zones_.begin(), zones_.end(), z), zones_.end());
}

void Engine::objectHidden(Object* o) {
  // A hidden object stops overlapping every zone, and a hidden zone lets go of everything;
  // while no zone holds anything (nearly always) there is nothing to let go.
  const bool held = std::any_of(zones_.begin(), zones_.end(),
                                [](const DropZone* z) { return !z->inside.empty(); });
  for (DropZone* z : held ? std::vector<DropZone*>(zones_) : std::vector<DropZone*>()) {
    if (std::find(zones_.begin(), zones_.end(), z) == zones_.end()) continue;
    bool zoneGone = &z->object() == o || z->object().isDescendantOf(o);
    for (size_t i = 0; i < z->inside.size();) {
      Object* other = z->inside[i].get();
      if (!other || zoneGone || other == o || other->isDescendantOf(o)) {
        z->inside.erase(z->inside.begin() + static_cast<long>(i));
        if (other && !zoneGone) guard(&z->object(), "drop zone leave", [&] { z->onLeave(*other); });
      } else {
        ++i;
      }
    }
  }
  // Through focus(), so the input's edit ends (and its handlers run) whatever hid it.
  if (focused_ && (&focused_->object() == o || focused_->object().isDescendantOf(o)))
    focus(nullptr);
}

void Engine::updateDropZones() {
  // Most frames no zone is on screen (they belong to town screens): skip the scene walk.
  if (std::none_of(zones_.begin(), zones_.end(),
                   [](DropZone* z) { return z->object().visible() || !z->inside.empty(); }))
    return;
  std::vector<Object*> colliders;
  forEachVisible([&](Object& o) {
    if (!o.tag.empty() && o.get<Collider>()) colliders.push_back(&o);
  });
  for (DropZone* z : std::vector<DropZone*>(zones_)) {
    if (std::find(zones_.begin(), zones_.end(), z) == zones_.end()) continue;
    if (!z->object().visible()) continue;
    Rect zr = z->object().worldRect();
    ObjectRef zoneRef(&z->object());
    // Leaves first, then enters, so a move from one zone to another reads naturally.
    for (size_t i = 0; i < z->inside.size();) {
      Object* other = z->inside[i].get();
      if (!other || !other->visible() || !other->worldRect().overlaps(zr)) {
        z->inside.erase(z->inside.begin() + static_cast<long>(i));
        if (other) guard(&z->object(), "drop zone leave", [&] { z->onLeave(*other); });
        if (!zoneRef) break;
      } else {
        ++i;
      }
    }
    if (!zoneRef) continue;
    for (Object* c : colliders) {
      if (c == &z->object() || c->isDescendantOf(&z->object())) continue;
      if (!c->worldRect().overlaps(zr)) continue;
      bool known = std::any_of(z->inside.begin(), z->inside.end(),
                               [&](const ObjectRef& r) { return r.get() == c; });
      if (known) continue;
      z->inside.emplace_back(c);
      guard(&z->object(), "drop zone enter", [&] { z->onEnter(*c); });
      if (!zoneRef) break;
    }
  }
}

void Engine::flushDestroyed() {
  while (!toDestroy_.empty()) {
    std::vector<Object*> batch;
    batch.swap(toDestroy_);
    // A child whose ancestor is also going is freed with it. Decided before anything is
    // freed, since the child may come after its ancestor in the batch.
    std::vector<Object*> tops;
    for (Object* o : batch) {
      bool ancestorGoing = false;
      for (Object* other : batch)
        if (other != o && o->isDescendantOf(other)) ancestorGoing = true;
      if (!ancestorGoing) tops.push_back(o);
    }
    for (Object* o : tops) {
      std::vector<Object*> stack{o};
      while (!stack.empty()) {
        Object* cur = stack.back();
        stack.pop_back();
        for (auto& c : cur->components()) {
          scheduler_.stopOwner(c.get());
          if (c->created_) guarded(cur, "destroyed", [&] { c->onDestroy(); });
        }
        // Children pushed last-first, so they are told in tree order.
        for (size_t i = cur->childCount(); i-- > 0;) stack.push_back(cur->child(i));
      }
      // Destroy steps may have destroyed objects of this subtree again: they go with it now.
      toDestroy_.erase(std::remove_if(toDestroy_.begin(), toDestroy_.end(),
                                      [o](Object* p) { return p == o || p->isDescendantOf(o); }),
                       toDestroy_.end());
      persistent_.erase(o);
      if (hovered_.get() == o) hovered_ = nullptr;
      std::unique_ptr<Object> owned = o->detach();
    }
  }
}

void Engine::frame(double realDt) {
  // In the background nothing runs and no time passes: a fight does not go on unseen.
  if (background_) return;
  if (realDt < 0) realDt = 0;
  if (frameObserver_) frameObserver_(frameCount_ + 1, realDt);
  inFrame_ = true;
  ++frameCount_;
  delta_ = realDt;
  pressedThisFrame_ = releasedThisFrame_ = backThisFrame_ = false;

  std::vector<std::function<void()>> posted;
  {
    std::lock_guard<std::mutex> lock(postMutex_);
    posted.swap(posted_);
  }
  for (auto& fn : posted) guard(nullptr, "posted message", fn);

  while (!input_.empty()) {
    InputEvent e = std::move(input_.front());
    input_.pop_front();
    handleEvent(e);
  }
  runStarts();
  runFrameSteps();
  scheduler_.tick(scheduler_.gameNow() + realDt * timeScale_, scheduler_.realNow() + realDt);
  updateDropZones();
  flushDestroyed();
  inFrame_ = false;
  if (!pendingScene_.empty()) {
    std::string name;
    name.swap(pendingScene_);
    doLoadScene(name);
  }
}

bool Engine::animating() const {
  return animatingCount_ > 0 || !input_.empty() || scheduler_.hasFrameWaiters();
}

double Engine::secondsUntilNextWake() const {
  double best = -1.0;
  double g = scheduler_.nextGameWake();
  if (g >= 0 && timeScale_ > 0) best = g / timeScale_;
  double r = scheduler_.nextRealWake();
  if (r >= 0 && (best < 0 || r < best)) best = r;
  return best;
}

bool Engine::consumeDirty() {
  bool d = dirty_;
  dirty_ = false;
  return d;
}

}  // namespace eng
