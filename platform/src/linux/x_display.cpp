#include "x_display.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>

#include "file_descriptor.hpp"

namespace platform::detail {
namespace {

using Clock = std::chrono::steady_clock;

// A server on this machine answers in milliseconds, one across a network in
// well under a second.
constexpr auto kAnswerBound = std::chrono::seconds(3);
constexpr int kFirstTcpPort = 6000;
constexpr int kLastTcpPort = 65535;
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
  FileDescriptor connection;
  for (;;) {
    connection = FileDescriptor(::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (connection.get() < 0) return Outcome::absent;
    if (::connect(connection.get(), address, length) == 0) break;
    if (errno == EINPROGRESS) {
      if (!waitFor(connection.get(), POLLOUT, deadline)) return Outcome::silent;
      int error = 0;
      socklen_t size = sizeof(error);
      if (::getsockopt(connection.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
        return Outcome::absent;
      }
      break;
    }
    // A UNIX socket whose queue is full refuses with EAGAIN, where Xlib's
    // blocking connect waits for room: a busy server with many clients
    // connecting at once (a hundred dialogs asked for together) is no
    // silent one unless its queue stays full until the deadline.
    if (errno != EAGAIN) return Outcome::absent;
    if (Clock::now() >= deadline) return Outcome::silent;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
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
  if (display > kLastTcpPort - kFirstTcpPort) return Outcome::absent;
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

std::optional<DisplayAddress> parseDisplayName(std::string_view name) {
  DisplayAddress address;
  std::string_view protocol;
  if (const auto slash = name.rfind('/'); slash != std::string_view::npos) {
    protocol = name.substr(0, slash);
    name.remove_prefix(slash + 1);
  }
  const auto colon = name.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view host = name.substr(0, colon);
  std::string_view rest = name.substr(colon + 1);
  const char* const end = rest.data() + rest.size();
  // Digits only: from_chars would take a sign too.
  const auto startsWithDigit = [](std::string_view text) {
    return !text.empty() && std::isdigit(static_cast<unsigned char>(text.front())) != 0;
  };
  if (!startsWithDigit(rest)) return std::nullopt;
  const auto [afterNumber, error] = std::from_chars(rest.data(), end, address.number);
  if (error != std::errc()) return std::nullopt;
  rest.remove_prefix(static_cast<std::size_t>(afterNumber - rest.data()));
  if (!rest.empty()) {
    int screen = 0;
    if (rest.front() != '.' || !startsWithDigit(rest.substr(1))) return std::nullopt;
    const auto [afterScreen, screenError] = std::from_chars(rest.data() + 1, end, screen);
    if (screenError != std::errc() || afterScreen != end) return std::nullopt;
  }
  // A host ending in ':' asks for DECnet, which no X library speaks now.
  if (host.ends_with(':')) return std::nullopt;
  address.local = protocol == "unix" || (protocol.empty() && (host.empty() || host == "unix"));
  if (!address.local) {
    const bool bracketed = host.size() > 2 && host.front() == '[' && host.back() == ']';
    address.host = bracketed ? host.substr(1, host.size() - 2) : host;
    if (address.host.empty()) address.host = "localhost";
  }
  return address;
}

std::optional<std::string> unreachableDisplay() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return "DISPLAY is not set";
  const std::optional<DisplayAddress> address = parseDisplayName(name);
  if (!address) return std::string("DISPLAY (") + name + ") names no X display";
  const Clock::time_point deadline = Clock::now() + kAnswerBound;
  switch (address->local ? askLocal(address->number, deadline)
                         : askTcp(address->host.c_str(), address->number, deadline)) {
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
