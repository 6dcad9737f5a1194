#include "platform/modifier_flags.hpp"

#include <array>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/dynamic_library.hpp"
#include "x11_modifiers.hpp"

// The keys come from the X server that DISPLAY names, with libX11 loaded on
// demand: Lock, Shift and Control, Option for the modifier that carries Alt
// or Meta and Command for the one that carries Super or Hyper, as the
// server's modifier mapping says.
namespace platform {

namespace {

// The few Xlib types this needs, as libX11's ABI defines them; the launcher
// must start where no X11 development files or libraries are installed.
struct Display;
using Window = unsigned long;
using KeySym = unsigned long;
using KeyCode = unsigned char;
struct XModifierKeymap {
  int max_keypermod;
  KeyCode* modifiermap;
};

constexpr unsigned kShiftMask = 1U << 0U;
constexpr unsigned kLockMask = 1U << 1U;
constexpr unsigned kControlMask = 1U << 2U;
constexpr int kFirstModIndex = 3;  // Mod1 to Mod5 are indices 3 to 7
constexpr int kModifierCount = 8;

// A server on this machine answers in milliseconds, one across a network in
// well under a second.
constexpr auto kAnswerBound = std::chrono::seconds(3);

constexpr KeySym kMetaL = 0xffe7;
constexpr KeySym kMetaR = 0xffe8;
constexpr KeySym kAltL = 0xffe9;
constexpr KeySym kAltR = 0xffea;
constexpr KeySym kSuperL = 0xffeb;
constexpr KeySym kSuperR = 0xffec;
constexpr KeySym kHyperL = 0xffed;
constexpr KeySym kHyperR = 0xffee;

using OpenDisplay = Display*(const char*);
using CloseDisplay = int(Display*);
using DefaultRootWindow = Window(Display*);
using QueryPointer = int(Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned*);
using GetModifierMapping = XModifierKeymap*(Display*);
using FreeModifiermap = int(XModifierKeymap*);
using DisplayKeycodes = int(Display*, int*, int*);
using GetKeyboardMapping = KeySym*(Display*, KeyCode, int, int*);
using Free = int(void*);

struct Xlib {
  OpenDisplay* openDisplay;
  CloseDisplay* closeDisplay;
  DefaultRootWindow* defaultRootWindow;
  QueryPointer* queryPointer;
  GetModifierMapping* getModifierMapping;
  FreeModifiermap* freeModifiermap;
  DisplayKeycodes* displayKeycodes;
  GetKeyboardMapping* getKeyboardMapping;
  Free* free;

  [[nodiscard]] bool complete() const {
    return openDisplay != nullptr && closeDisplay != nullptr && defaultRootWindow != nullptr &&
           queryPointer != nullptr && getModifierMapping != nullptr && freeModifiermap != nullptr &&
           displayKeycodes != nullptr && getKeyboardMapping != nullptr && free != nullptr;
  }
};

std::optional<Xlib> loadXlib() {
  const auto library = DynamicLibrary::open("libX11.so.6", DynamicLibrary::Binding::immediate);
  if (!library) return std::nullopt;
  const Xlib x{
      library->function<OpenDisplay>("XOpenDisplay"),
      library->function<CloseDisplay>("XCloseDisplay"),
      library->function<DefaultRootWindow>("XDefaultRootWindow"),
      library->function<QueryPointer>("XQueryPointer"),
      library->function<GetModifierMapping>("XGetModifierMapping"),
      library->function<FreeModifiermap>("XFreeModifiermap"),
      library->function<DisplayKeycodes>("XDisplayKeycodes"),
      library->function<GetKeyboardMapping>("XGetKeyboardMapping"),
      library->function<Free>("XFree"),
  };
  if (!x.complete()) return std::nullopt;
  return x;
}

const std::optional<Xlib>& xlib() {
  static const std::optional<Xlib> loaded = loadXlib();
  return loaded;
}

std::uint64_t flagsOfKeySym(KeySym symbol) {
  switch (symbol) {
    case kAltL:
    case kAltR:
    case kMetaL:
    case kMetaR:
      return NSEventModifierFlagOption;
    case kSuperL:
    case kSuperR:
    case kHyperL:
    case kHyperR:
      return NSEventModifierFlagCommand;
    default:
      return 0;
  }
}

using ModifierKeySyms = std::array<std::vector<KeySym>, kModifierCount>;

// The keysyms of the keys on each held one of Mod1 to Mod5, from the
// server's modifier and keyboard mappings.
ModifierKeySyms heldModifierKeySyms(const Xlib& x, Display* display, unsigned state) {
  ModifierKeySyms keySyms;
  const std::unique_ptr<XModifierKeymap, int (*)(XModifierKeymap*)> modifiers(x.getModifierMapping(display),
                                                                              x.freeModifiermap);
  int minKeycode = 0;
  int maxKeycode = 0;
  x.displayKeycodes(display, &minKeycode, &maxKeycode);
  if (!modifiers || minKeycode < 1 || maxKeycode < minKeycode || maxKeycode > 255) return keySyms;
  int perKeycode = 0;
  const std::unique_ptr<KeySym, int (*)(void*)> symbols(
      x.getKeyboardMapping(display, static_cast<KeyCode>(minKeycode), maxKeycode - minKeycode + 1, &perKeycode),
      x.free);
  if (!symbols || perKeycode < 1) return keySyms;
  for (int index = kFirstModIndex; index < kModifierCount; ++index) {
    if ((state & (1U << static_cast<unsigned>(index))) == 0) continue;
    std::vector<KeySym>& held = keySyms.at(static_cast<std::size_t>(index));
    for (int slot = 0; slot < modifiers->max_keypermod; ++slot) {
      const int keycode = modifiers->modifiermap[index * modifiers->max_keypermod + slot];
      if (keycode < minKeycode || keycode > maxKeycode) continue;
      const KeySym* first = symbols.get() + (keycode - minKeycode) * perKeycode;
      held.insert(held.end(), first, first + perKeycode);
    }
  }
  return keySyms;
}

std::optional<std::uint64_t> queryModifierFlags(const Xlib& x, const std::string& name) {
  const std::unique_ptr<Display, int (*)(Display*)> display(x.openDisplay(name.c_str()), x.closeDisplay);
  if (!display) return std::nullopt;
  Window root = 0;
  Window child = 0;
  int rootX = 0;
  int rootY = 0;
  int windowX = 0;
  int windowY = 0;
  unsigned state = 0;
  // The state comes back even when the pointer is on another screen.
  x.queryPointer(display.get(), x.defaultRootWindow(display.get()), &root, &child, &rootX, &rootY, &windowX, &windowY,
                 &state);
  const bool modHeld = ((state >> kFirstModIndex) & 0x1fU) != 0;
  return modifierFlagsOfXState(state, modHeld ? heldModifierKeySyms(x, display.get(), state) : ModifierKeySyms{});
}

}  // namespace

// XOpenDisplay waits for ever on a server that takes the connection and never
// answers. The query runs on a thread of its own so that the launch goes on
// without the keys after a few seconds, leaving that thread to wait; a
// separate probe of the server first would cost a second connection on
// every launch.
std::optional<std::uint64_t> currentModifierFlags() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0' || !xlib()) return std::nullopt;
  auto answer = std::make_shared<std::promise<std::optional<std::uint64_t>>>();
  std::future<std::optional<std::uint64_t>> flags = answer->get_future();
  try {
    std::thread([answer, display = std::string(name)] {
      answer->set_value(queryModifierFlags(*xlib(), display));
    }).detach();
  } catch (const std::system_error&) {
    // No thread under the process's limits: no keys rather than a risk of
    // waiting for ever.
    return std::nullopt;
  }
  if (flags.wait_for(kAnswerBound) != std::future_status::ready) return std::nullopt;
  return flags.get();
}

// No modifier is fixed to Alt or Super: Option and Command go to whichever of
// Mod1 to Mod5 the mapping gives those keys.
std::uint64_t modifierFlagsOfXState(unsigned state, const std::array<std::vector<unsigned long>, 8>& modifierKeySyms) {
  std::uint64_t flags = 0;
  if ((state & kLockMask) != 0) flags |= NSEventModifierFlagCapsLock;
  if ((state & kShiftMask) != 0) flags |= NSEventModifierFlagShift;
  if ((state & kControlMask) != 0) flags |= NSEventModifierFlagControl;
  for (int index = kFirstModIndex; index < kModifierCount; ++index) {
    if ((state & (1U << static_cast<unsigned>(index))) == 0) continue;
    for (const KeySym symbol : modifierKeySyms.at(static_cast<std::size_t>(index))) flags |= flagsOfKeySym(symbol);
  }
  return flags;
}

}  // namespace platform
