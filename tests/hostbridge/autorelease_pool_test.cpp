/*
 * Checks when a pool lets go of autoreleased strings, by scope and by thread, reading retain
 * counts while the test holds a reference of its own.
 */
#include "platform/autorelease_pool.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "platform/string.hpp"

namespace {

using platform::AutoreleasePool;
using platform::OwnedString;

// A string the test keeps a reference to, so that the pool's reference shows
// in the count: 2 while the pool holds one, 1 once it has let go.
struct Watched {
  OwnedString keep = OwnedString::withCharacters(u"watched");
  // The extra retain is the reference the pool will release, so keep still owns the string
  // afterwards.
  void autorelease() const { platform::autorelease(platform::retain(keep.get())); }
  [[nodiscard]] std::size_t count() const { return platform::retainCount(keep.get()); }
};

TEST(AutoreleasePool, ScopeReleasesWhatWasAutoreleasedInIt) {
  const Watched watched;
  {
    const AutoreleasePool pool;
    watched.autorelease();
    watched.autorelease();
    // One reference from keep and one for each autorelease call: 1 + 2 = 3.
    EXPECT_EQ(watched.count(), 3U);
  }
  EXPECT_EQ(watched.count(), 1U);
}

TEST(AutoreleasePool, InnerScopeReleasesOnlyItsOwn) {
  const Watched outer;
  const Watched inner;
  {
    const AutoreleasePool outerPool;
    outer.autorelease();
    {
      const AutoreleasePool innerPool;
      inner.autorelease();
    }
    EXPECT_EQ(inner.count(), 1U);
    EXPECT_EQ(outer.count(), 2U);
  }
  EXPECT_EQ(outer.count(), 1U);
}

TEST(AutoreleasePool, ThreadWithoutScopeReleasesWhenItEnds) {
  const Watched watched;
  std::size_t countWhileRunning = 0;
  // Joining before the checks makes countWhileRunning readable here and ensures the thread has
  // ended.
  std::thread([&] {
    watched.autorelease();
    countWhileRunning = watched.count();
  }).join();
  EXPECT_EQ(countWhileRunning, 2U);
  EXPECT_EQ(watched.count(), 1U);
}

TEST(AutoreleasePool, ScopeOnAnotherThreadLeavesThisThreadsObjects) {
  const Watched watched;
  const AutoreleasePool pool;
  watched.autorelease();
  // This pool opens and closes while the outer one is still open; a count of 2 shows it released
  // nothing of this thread's.
  std::thread([] { const AutoreleasePool other; }).join();
  EXPECT_EQ(watched.count(), 2U);
}

TEST(AutoreleasePool, StringWithCharactersBelongsToThePool) {
  OwnedString kept;
  {
    const AutoreleasePool pool;
    const std::u16string text = u"autoreleased";
    NSString* string = platform::stringWithCharacters(text.data(), text.size());
    // Retained inside the scope, because the pool's release could otherwise free the string before
    // the last check.
    kept = OwnedString::retain(string);
    EXPECT_EQ(platform::retainCount(kept.get()), 2U);
  }
  EXPECT_EQ(platform::retainCount(kept.get()), 1U);
}

}  // namespace
