/*
 * Shortens a message at whichever limit comes first, bytes or lines, and marks the cut.
 */
#include "text/alert_text.hpp"

#include <algorithm>
#include <cstddef>

#include "text/utf_conversion.hpp"

namespace platform::detail {

namespace {

constexpr std::size_t kMaxDialogBytes = 2000;
constexpr std::size_t kMaxDialogLines = 20;

}  // namespace

std::string alertDialogText(const std::string& message) {
  std::size_t end = std::min(message.size(), kMaxDialogBytes);
  std::size_t lines = 1;
  for (std::size_t i = 0; i < end; ++i) {
    if (message[i] == '\n' && ++lines > kMaxDialogLines) end = i;
  }
  // Past this return, end is a valid index, which the loop below needs.
  if (end == message.size()) return message;
  while (end > 0 && isContinuation(static_cast<unsigned char>(message[end]))) --end;
  return message.substr(0, end) + "\u2026";
}

}  // namespace platform::detail
