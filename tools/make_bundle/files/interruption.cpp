/*
 * Runs work through the platform's signal handling and turns the reported outcome into a plain
 * return, an InputError or an Interrupted.
 */
#include "files/interruption.hpp"

#include <exception>
#include <stdexcept>
#include <string>

#include "model/tool_error.hpp"

namespace make_bundle {

void DeferredSignals::run(const std::function<void()>& work) const {
  const auto outcome = signals_.run([&work] {
    try {
      work();
    } catch (const std::exception& e) {
      // An empty message is read below as an unexpected end, so an exception without text is given
      // one here.
      if (*e.what() == '\0') throw std::runtime_error("cannot assemble the bundle");
      throw;
    }
  });
  if (outcome.failedCall != nullptr) {
    throw InputError(std::string("cannot assemble the bundle: ") + outcome.failedCall + " failed");
  }
  // Tested before done, so a reported signal wins over finished work.
  if (outcome.signal != 0) throw Interrupted(outcome.signal);
  if (outcome.done) return;
  throw InputError(outcome.message.empty() ? "cannot assemble the bundle: its assembly ended unexpectedly"
                                           : outcome.message);
}

}  // namespace make_bundle
