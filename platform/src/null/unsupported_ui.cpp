// The null flavour, part of the checklist in unsupported.cpp: what the bridge
// library's UI pieces (`platform_ui`) take from a flavour. No string object
// can be made, so those that take one are never reached with one.

#include "platform/autorelease_pool.hpp"
#include "platform/call_stack.hpp"
#include "platform/string.hpp"
#include "platform/ui_thread.hpp"
#include "unsupported.hpp"

namespace platform {

using detail::unsupported;

// autorelease_pool.hpp: a scope with nothing to release.
AutoreleasePool::AutoreleasePool() : scope_(0) {}
AutoreleasePool::~AutoreleasePool() = default;
void AutoreleasePool::add(NSString* /*object*/) { unsupported("the string object"); }

// call_stack.hpp
std::vector<std::string> callStackSymbols() { unsupported("the call stack"); }
std::string arrayDescription(const std::vector<std::string>& /*elements*/) { unsupported("an array's description"); }

// string.hpp
NSString* stringWithCharacters(const char16_t* /*characters*/, std::size_t /*length*/) {
  unsupported("the string object");
}
std::size_t length(const NSString* /*string*/) noexcept { return 0; }
void getCharacters(const NSString* /*string*/, char16_t* /*buffer*/, StringRange /*range*/) {
  unsupported("the string object");
}
OwnedString precomposedStringWithCanonicalMapping(NSString* /*string*/) { unsupported("the string object"); }
std::string fileSystemRepresentation(const NSString* /*string*/) { unsupported("the string object"); }
NSString* retain(NSString* string) noexcept { return string; }
void release(NSString* /*string*/) noexcept {}
NSString* autorelease(NSString* /*string*/) { unsupported("the string object"); }
std::size_t retainCount(const NSString* /*string*/) noexcept { return 0; }
OwnedString OwnedString::withCharacters(std::u16string_view /*text*/) { unsupported("the string object"); }
OwnedString OwnedString::withFileSystemRepresentation(std::string_view /*bytes*/) { unsupported("the string object"); }

// ui_thread.hpp
class UiThread::Loop {};
UiThread::UiThread(Hooks /*hooks*/) { unsupported("the UI thread"); }
UiThread::~UiThread() = default;
void UiThread::dispatchAsync(Task /*task*/) { unsupported("the UI thread"); }
bool UiThread::isCurrent() const noexcept { return false; }

}  // namespace platform
