#include "platform/autorelease_pool.hpp"

#include <vector>

#include "platform/string.hpp"

namespace platform {
namespace {

// The calling thread's autoreleased objects, oldest first; each open scope
// remembers where it began.
struct ThreadPool {
  std::vector<NSString*> objects;

  ThreadPool() = default;
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;
  ThreadPool(ThreadPool&&) = delete;
  ThreadPool& operator=(ThreadPool&&) = delete;
  ~ThreadPool() { releaseDownTo(0); }

  void releaseDownTo(std::size_t mark) noexcept {
    while (objects.size() > mark) {
      NSString* object = objects.back();
      objects.pop_back();
      release(object);
    }
  }
};

ThreadPool& threadPool() {
  thread_local ThreadPool pool;
  return pool;
}

}  // namespace

AutoreleasePool::AutoreleasePool() : scope_(threadPool().objects.size()) {}

AutoreleasePool::~AutoreleasePool() { threadPool().releaseDownTo(scope_); }

void AutoreleasePool::add(NSString* object) { threadPool().objects.push_back(object); }

}  // namespace platform
