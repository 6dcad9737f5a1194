/*
 * Holds answers that take the place of the machine's own, each empty until one is injected. The
 * three optional values share one mutex and pass through store and load, while the panel function
 * is a lone atomic pointer. Injecting nothing, or null for the panel, restores the initial state.
 */
#include "injected_answers.hpp"

#include <atomic>
#include <mutex>

namespace platform::detail {

namespace {

// Read by any thread; a test sets them before the calls it makes.
struct Injected {
  std::mutex mutex;
  std::optional<std::int64_t> physicalMemory;
  std::optional<bool> insideSandboxContainer;
  std::optional<OperatingSystemVersion> operatingSystemVersion;
};

Injected& injected() {
  static Injected answers;
  return answers;
}

template <typename T>
void store(std::optional<T> Injected::*answer, std::optional<T> value) {
  const std::lock_guard lock(injected().mutex);
  injected().*answer = value;
}

// The result is copied before the lock is released, so no caller holds a reference into the shared
// state.
template <typename T>
std::optional<T> load(std::optional<T> Injected::*answer) {
  const std::lock_guard lock(injected().mutex);
  return injected().*answer;
}

// Set by tests before the panels they show; read on the panel's thread.
std::atomic<FilePanelStandIn> injectedPanel{nullptr};

}  // namespace

void injectPhysicalMemory(std::optional<std::int64_t> bytes) { store(&Injected::physicalMemory, bytes); }

void injectInsideSandboxContainer(std::optional<bool> inside) { store(&Injected::insideSandboxContainer, inside); }

void injectOperatingSystemVersion(std::optional<OperatingSystemVersion> version) {
  store(&Injected::operatingSystemVersion, version);
}

std::optional<std::int64_t> injectedPhysicalMemory() { return load(&Injected::physicalMemory); }

std::optional<bool> injectedInsideSandboxContainer() { return load(&Injected::insideSandboxContainer); }

std::optional<OperatingSystemVersion> injectedOperatingSystemVersion() {
  return load(&Injected::operatingSystemVersion);
}

// Release pairs with the acquire in injectedFilePanel: a thread that sees the pointer also sees
// what was written before it was stored.
void injectFilePanel(FilePanelStandIn standIn) { injectedPanel.store(standIn, std::memory_order_release); }

FilePanelStandIn injectedFilePanel() { return injectedPanel.load(std::memory_order_acquire); }

}  // namespace platform::detail
