#include "x_display.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <xcb/xcb.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/detail/file_descriptor.hpp"

namespace platform::detail {
namespace {

using Clock = std::chrono::steady_clock;

// A server on this machine answers in milliseconds, one across a network in
// well under a second.
constexpr auto kAnswerBound = std::chrono::seconds(3);
constexpr int kFirstTcpPort = 6000;
constexpr std::string_view kUnixSocketFolder = "/tmp/.X11-unix/X";

// The connection's opening request in the client's byte order ('l', little
// endian): protocol 11.0, no authorization. Any answer, even a refusal,
// shows the server alive.
constexpr std::array<unsigned char, 12> kSetupRequest{'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};

enum class Outcome { answered, absent, silent };

int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

bool waitFor(int descriptor, short events, Clock::time_point deadline) {
  pollfd entry{descriptor, events, 0};
  int ready = 0;
  do {
    ready = ::poll(&entry, 1, millisecondsUntil(deadline));
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

// Connects without blocking, sends the opening request and waits for the
// first byte of the answer until deadline.
Outcome ask(const sockaddr* address, socklen_t length, Clock::time_point deadline) {
  const FileDescriptor connection(::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (connection.get() < 0) return Outcome::absent;
  if (::connect(connection.get(), address, length) != 0) {
    // A UNIX socket whose queue is full refuses with EAGAIN: a server that
    // takes no connections.
    if (errno == EAGAIN) return Outcome::silent;
    if (errno != EINPROGRESS) return Outcome::absent;
    if (!waitFor(connection.get(), POLLOUT, deadline)) return Outcome::silent;
    int error = 0;
    socklen_t size = sizeof(error);
    if (::getsockopt(connection.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return Outcome::absent;
  }
  // MSG_NOSIGNAL: a server gone meanwhile must not raise SIGPIPE in a JVM.
  if (::send(connection.get(), kSetupRequest.data(), kSetupRequest.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(kSetupRequest.size())) {
    return Outcome::absent;
  }
  if (!waitFor(connection.get(), POLLIN, deadline)) return Outcome::silent;
  unsigned char first = 0;
  return ::recv(connection.get(), &first, 1, 0) == 1 ? Outcome::answered : Outcome::absent;
}

// Xlib's order: the abstract socket first, then the socket file.
Outcome askLocal(int display, Clock::time_point deadline) {
  const std::string path = std::string(kUnixSocketFolder) + std::to_string(display);
  for (const bool abstract : {true, false}) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name starts with a NUL, a file's path ends with one.
    std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    if (const Outcome outcome = ask(reinterpret_cast<const sockaddr*>(&address), length, deadline);
        outcome != Outcome::absent) {
      return outcome;
    }
  }
  return Outcome::absent;
}

Outcome askTcp(const char* host, int display, Clock::time_point deadline) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host, std::to_string(kFirstTcpPort + display).c_str(), &hints, &found) != 0) {
    return Outcome::absent;
  }
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owned(found, &::freeaddrinfo);
  Outcome outcome = Outcome::absent;
  for (const addrinfo* entry = found; entry != nullptr && outcome != Outcome::answered; entry = entry->ai_next) {
    if (const Outcome tried = ask(entry->ai_addr, entry->ai_addrlen, deadline); tried != Outcome::absent) {
      outcome = tried;
    }
  }
  return outcome;
}

}  // namespace

std::optional<std::string> unreachableDisplay() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return "DISPLAY is not set";
  char* rawHost = nullptr;
  int display = 0;
  if (xcb_parse_display(name, &rawHost, &display, nullptr) == 0) {
    return std::string("DISPLAY (") + name + ") names no X display";
  }
  const std::unique_ptr<char, decltype(&std::free)> host(rawHost, &std::free);
  const Clock::time_point deadline = Clock::now() + kAnswerBound;
  const bool local = *host == '\0' || std::string_view(host.get()) == "unix";
  switch (local ? askLocal(display, deadline) : askTcp(host.get(), display, deadline)) {
    case Outcome::answered:
      return std::nullopt;
    case Outcome::absent:
      return std::string("no X server is running at DISPLAY ") + name;
    case Outcome::silent:
      break;
  }
  return std::string("the X server at DISPLAY ") + name + " does not answer within " +
         std::to_string(kAnswerBound.count()) + " s";
}

}  // namespace platform::detail
