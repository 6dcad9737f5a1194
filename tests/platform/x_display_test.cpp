/*
 * Checks how display names are parsed, by a table, and that unreachableDisplay does not give up on
 * a server that is only busy. The second test plays the server itself: it listens on a free
 * display number, fills the queue with clients, and lets a thread accept them after a delay while
 * the main thread asks. DISPLAY belongs to the whole process, so it is changed for that one call
 * and then put back.
 */
#include "x_display.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::detail::DisplayAddress;
using platform::detail::parseDisplayName;
using platform::detail::unreachableDisplay;

// Display names as libxcb reads them: where each points, or that it names
// no display.
TEST(ParseDisplayName, FollowsTheXLibrariesReading) {
  struct Case {
    const char* name;
    std::optional<DisplayAddress> address;
  };
  // The rows show the last colon parting host and number: ::1:9 is host ::1, display 9. A screen
  // number must be well formed but is dropped, so :12.3 gives 12. Numbers are digits alone,
  // without sign or space, and one too large is refused.
  const Case cases[] = {
      {":0", DisplayAddress{true, "", 0}},
      {":12.3", DisplayAddress{true, "", 12}},
      {"unix:3", DisplayAddress{true, "", 3}},
      {"unix/:6", DisplayAddress{true, "", 6}},
      {"unix/host:7", DisplayAddress{true, "", 7}},
      {"host:4", DisplayAddress{false, "host", 4}},
      {"host.example:1.0", DisplayAddress{false, "host.example", 1}},
      {"tcp/host:5", DisplayAddress{false, "host", 5}},
      {"tcp/:5", DisplayAddress{false, "localhost", 5}},
      {"[::1]:8", DisplayAddress{false, "::1", 8}},
      {"::1:9", DisplayAddress{false, "::1", 9}},
      {"inet6/::1:0", DisplayAddress{false, "::1", 0}},
      {"", std::nullopt},
      {"0", std::nullopt},
      {":", std::nullopt},
      {":x", std::nullopt},
      {":1.", std::nullopt},
      {":1.x", std::nullopt},
      {":1.2.3", std::nullopt},
      {":1 ", std::nullopt},
      {":-1", std::nullopt},
      {":+3", std::nullopt},
      {":1.-2", std::nullopt},
      {":99999999999", std::nullopt},
      {"host::10", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseDisplayName(c.name), c.address) << '"' << c.name << '"';
}

// A server busy with clients connecting at once: its queue is full for a
// moment, and a client's connect would wait for room, as Xlib's does.
TEST(UnreachableDisplay, ServerWhoseQueueIsFullForAMomentAnswers) {
  int server = -1;
  std::string name;
  sockaddr_un address{};
  socklen_t length = 0;
  for (int number = 5000; number < 6000 && server < 0; ++number) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(descriptor, 0);
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    address = {};
    address.sun_family = AF_UNIX;
    // The zero byte left at the start puts the name in Linux's abstract namespace, so no file is
    // made that would have to be removed.
    std::memcpy(address.sun_path + 1, path.data(), path.size());
    // The length ends with the name, as in an abstract name trailing zeros would count too:
    // /tmp/.X11-unix/X5000 has 20 characters, so 21 bytes of sun_path are used.
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    // A number whose socket file exists is passed over, since a real server may own it. The
    // backlog of 0 keeps the queue as short as it can be.
    if (::access(path.c_str(), F_OK) != 0 && ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::listen(descriptor, 0) == 0) {
      server = descriptor;
      name = ":" + std::to_string(number);
    } else {
      ::close(descriptor);
    }
  }
  ASSERT_GE(server, 0) << "no free display number";
  // Clients that fill the queue until it refuses the next.
  std::vector<int> waiting;
  for (int tries = 0; tries < 64; ++tries) {
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    waiting.push_back(client);
    // A nonblocking connect to a Unix socket fails with EAGAIN when the queue is full, where a
    // blocking one would wait.
    if (::connect(client, reinterpret_cast<sockaddr*>(&address), length) != 0 && errno == EAGAIN) break;
  }
  ASSERT_EQ(errno, EAGAIN) << "the queue never filled";
  // After a moment the server takes every connection and answers it.
  std::atomic<bool> done = false;
  std::thread serving([&] {
    // The delay lets the main thread reach unreachableDisplay while the queue is still full.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<int> accepted;
    while (!done) {
      pollfd entry{server, POLLIN, 0};
      // The short wait brings the loop back to look at done even when no client comes.
      if (::poll(&entry, 1, 20) <= 0) continue;
      const int connection = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      // Connections stay open until the end, so that the client under test does not find its own
      // closed early.
      accepted.push_back(connection);
      const char answer = 1;
      EXPECT_EQ(::send(connection, &answer, 1, MSG_NOSIGNAL), 1);
    }
    for (const int connection : accepted) ::close(connection);
  });
  const char* previous = std::getenv("DISPLAY");
  // Copied, because setenv may invalidate the pointer getenv gave.
  const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
  ::setenv("DISPLAY", name.c_str(), 1);
  const auto reason = unreachableDisplay();
  if (saved) {
    ::setenv("DISPLAY", saved->c_str(), 1);
  } else {
    ::unsetenv("DISPLAY");
  }
  // The order matters: join would wait for ever without done, and the thread uses server until it
  // has ended.
  done = true;
  serving.join();
  for (const int client : waiting) ::close(client);
  ::close(server);
  EXPECT_EQ(reason, std::nullopt);
}

}  // namespace
