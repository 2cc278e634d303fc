// A sound source's device name is its object's path, unique in the scene: it follows the
// object when the object or an ancestor is renamed or moved.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/engine_fixture.h"

namespace {

// The table's steps build on one another: the objects are created once and each change stays in
// force for the next row. That is why the last row expects "Other/crit/clip", still carrying the
// rename to "crit" made two rows earlier. Reordering or removing a row changes the paths expected
// after it.
TEST(AudioSource, PlaysUnderItsObjectsPathAfterRenamesAndMoves) {
  eng::HeadlessHost host;
  eng::Engine& e = host.engine();
  eng::Object* root = e.createRoot("Sounds");
  eng::Object* other = e.createRoot("Other");
  eng::Object* holder = root->addChild("hit");
  auto* source = holder->addChild("clip")->add<eng::AudioSource>();
  source->clip = "Audio/hit";
  struct Step {
    const char* what;
    void (*change)(eng::Object* root, eng::Object* other, eng::Object* holder);
    const char* path;
  };
  const Step steps[] = {
      {"as built", [](eng::Object*, eng::Object*, eng::Object*) {}, "Sounds/hit/clip"},
      {"again", [](eng::Object*, eng::Object*, eng::Object*) {}, "Sounds/hit/clip"},
      {"parent renamed", [](eng::Object*, eng::Object*, eng::Object* h) { h->setName("crit"); },
       "Sounds/crit/clip"},
      {"root renamed", [](eng::Object* r, eng::Object*, eng::Object*) { r->setName("Effects"); },
       "Effects/crit/clip"},
      {"moved", [](eng::Object*, eng::Object* o, eng::Object* h) { h->setParent(o); },
       "Other/crit/clip"},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    st.change(root, other, holder);
    // Without this, events from earlier steps would remain, and the first event read below would
    // still carry the first step's path.
    host.audio.clear();
    source->play();
    ASSERT_EQ(host.audio.events().size(), 1u);
    EXPECT_EQ(host.audio.events()[0].source, st.path);
    // Built from the holder's current path, so it checks the name independently of the table.
    EXPECT_EQ(source->sourceName(), holder->path() + "/clip");
    EXPECT_TRUE(source->isPlaying());
    source->stop();
    EXPECT_FALSE(source->isPlaying());
  }
}

}  // namespace
