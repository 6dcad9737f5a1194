/*
 * Starts programs and follows them to their end, capturing their output if asked. start opens the
 * child's streams, passes a setup to detail::startChild and returns a State that owns the child.
 * startProgram hands that State to a caller that waits when it likes, while runProgram drives it
 * to the end itself, under a deadline, an output limit and the caller's done check. Both go
 * through State::follow, the loop that reaps the program and reads its pipes. exitStatus is the
 * mark they share: once it is set, the process ID is signalled no more.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include "file_descriptor.hpp"
#include "platform/environment.hpp"
#include "platform/exception.hpp"
#include "platform/process.hpp"
#include "processes/child_start.hpp"
#include "processes/child_watch.hpp"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
using detail::FileDescriptor;

constexpr auto kDonePollInterval = std::chrono::milliseconds(20);
constexpr int kSignalStatusBase = 128;

[[noreturn]] void cannotStart(const std::string& reason) { throw Exception(kProcessStartFailure, reason); }

[[noreturn]] void failSystemCall(const std::string& what, int error) {
  throw Exception(kProcessSystemFailure, what + " failed: " + std::strerror(error));
}

// Whether the error is that a resource of ours ran out.
bool isOurShortage(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

// A change with a value sets the variable, one without removes it. Changed names are left out of
// the copy first and only those with a value added back, so the old entry never stands beside the
// new one.
std::vector<std::string> childEnvironment(const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> entries;
  for (const auto& [name, value] : environmentVariables()) {
    if (!changes.contains(name)) entries.push_back(name + "=" + value);
  }
  for (const auto& [name, value] : changes) {
    if (value) entries.push_back(name + "=" + *value);
  }
  return entries;
}

// Above 2, so that the child's dup2 onto its standard streams overwrites
// none of them: a caller may run with one of those closed.
FileDescriptor aboveStandardStreams(FileDescriptor fd) {
  // A failed descriptor passes through as it is, for the caller to test.
  if (fd.get() < 0 || fd.get() > STDERR_FILENO) return fd;
  FileDescriptor moved(::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
  return moved;
}

FileDescriptor openForChild(const std::string& path, int flags, mode_t mode = 0) {
  FileDescriptor opened = aboveStandardStreams(FileDescriptor(::open(path.c_str(), flags | O_CLOEXEC, mode)));
  if (opened.get() < 0) {
    // Running out of descriptors or memory says nothing about the path, so it is thrown as
    // kProcessSystemFailure, while a missing or forbidden file is a kProcessStartFailure.
    if (isOurShortage(errno)) failSystemCall("open " + path, errno);
    cannotStart(path + ": " + std::strerror(errno));
  }
  return opened;
}

struct Pipe {
  FileDescriptor readEnd;
  FileDescriptor writeEnd;
};

Pipe makePipe() {
  std::array<int, 2> ends{};
  if (const int error = detail::openPipe(ends); error != 0) failSystemCall("pipe", error);
  Pipe pipe{aboveStandardStreams(FileDescriptor(ends[0])), aboveStandardStreams(FileDescriptor(ends[1]))};
  if (pipe.readEnd.get() < 0 || pipe.writeEnd.get() < 0) failSystemCall("fcntl", errno);
  return pipe;
}

// Puts both kinds of end into one number, as shells do: exit code 3 stays 3, death by SIGKILL (9)
// becomes 128 + 9 = 137.
int statusOf(int waitStatus) {
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : kSignalStatusBase + WTERMSIG(waitStatus);
}

// Rounded up, so that 0.3 ms left waits 1 ms instead of spinning on waits of 0. A time already
// past gives 0, never a negative wait.
std::chrono::milliseconds timeUntil(Clock::time_point until) {
  return std::max(std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()), std::chrono::milliseconds(0));
}

// Every case calls a function that does not return, so none falls into the next. The account case
// may read settings.account because start asks for a change of account only when it is set.
[[noreturn]] void failStart(const detail::ChildFailure& failure, const RunSettings& settings) {
  const std::string reason = std::strerror(failure.error);
  switch (failure.step) {
    case detail::ChildStep::pipe:
      failSystemCall("pipe", failure.error);
    case detail::ChildStep::fork:
      failSystemCall("fork", failure.error);
    case detail::ChildStep::program:
      cannotStart(reason);
    case detail::ChildStep::streams:
      cannotStart("cannot give it its descriptors: " + reason);
    case detail::ChildStep::workingFolder:
      cannotStart("cannot enter " + settings.workingFolder + ": " + reason);
    case detail::ChildStep::limits:
      cannotStart("cannot set its resource limits: " + reason);
    case detail::ChildStep::account:
      cannotStart("cannot run it as user " + std::to_string(settings.account->user) + " and group " +
                  std::to_string(settings.account->group) + ": " + reason);
  }
  cannotStart(reason);
}

std::vector<std::pair<int, rlim_t>> resourceLimits(const ResourceLimits& limits) {
  std::vector<std::pair<int, rlim_t>> resources;
  if (limits.addressSpace) resources.emplace_back(RLIMIT_AS, static_cast<rlim_t>(*limits.addressSpace));
  if (limits.openFiles) resources.emplace_back(RLIMIT_NOFILE, static_cast<rlim_t>(*limits.openFiles));
  return resources;
}

sigset_t signalSet(const std::vector<int>& signals) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : signals) sigaddset(&set, signal);
  return set;
}

}  // namespace

// A started program: its exit, watched with its captured streams, and what
// they said.
struct StartedProgram::State {
  // -1 until the start has succeeded, and again after a failed wait.
  pid_t pid = -1;
  bool ownProcessGroup = false;
  std::optional<int> exitStatus{};  // once reaped
  Clock::time_point exited{};
  // Index 0 is standard output, 1 standard error, here as in texts. A negative descriptor means
  // that the stream is not read, or no longer.
  std::array<FileDescriptor, 2> captured{};  // read ends, while read
  std::array<std::string, 2> texts{};
  // The limit for each stream by itself, not for the two together.
  std::size_t capturedBytes = 0;
  // How long captured streams are read once the program has exited.
  std::optional<std::chrono::milliseconds> afterExit{};
  std::unique_ptr<detail::ChildWatch> watch{};

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  State(State&&) = delete;
  State& operator=(State&&) = delete;
  // A wait that fails here has no one to tell: an exception out of a
  // destructor would end the process.
  ~State() {
    // A program not yet reaped is killed and then waited for, so that it neither runs on nor stays
    // a zombie. With no pid there is nothing to do.
    if (pid > 0 && !exitStatus) {
      ::kill(ownProcessGroup ? -pid : pid, SIGKILL);
      int status = 0;
      static_cast<void>(detail::waitForChild(pid, status));
    }
  }

  // What a wait for the program came to.
  enum class Followed { finished, timeUp, tooMuchOutput };

  // Waits until the program has exited and its captured streams have closed
  // or are given up, reading them meanwhile, or until the time has come.
  Followed follow(Clock::time_point until) {
    // Each round settles what is known before it waits again. Finished is tested before the time,
    // so a program that is through counts as finished even if the time has come too.
    for (;;) {
      const auto now = Clock::now();
      // With afterExit at 500 ms and an exit seen at 10 s, streams that a leftover process holds
      // open are given up at 10.5 s. Without afterExit they are read until they close.
      const auto streamsUntil = exitStatus && afterExit ? exited + *afterExit : Clock::time_point::max();
      if (exitStatus && now >= streamsUntil) giveUpStreams();
      if (exitStatus && captured[0].get() < 0 && captured[1].get() < 0) return Followed::finished;
      if (now >= until) return Followed::timeUp;
      // Sleeps to the nearer of the two times, so that neither the caller's limit nor the end of
      // the streams' extra time is overslept.
      const detail::ChildWatch::Ready ready = watch->wait(timeUntil(std::min(until, streamsUntil)));
      if (ready.exited) reap();
      if (!read(ready.streams)) return Followed::tooMuchOutput;
    }
  }

  // False once a stream has grown too long, which is given up then.
  bool read(const std::array<bool, 2>& ready) {
    std::array<char, 65536> buffer{};
    for (std::size_t i = 0; i < captured.size(); ++i) {
      // One read per ready stream and round, so a program that writes without pause cannot keep
      // follow from looking at the clock.
      if (!ready[i] || captured[i].get() < 0) continue;
      const ssize_t count = ::read(captured[i].get(), buffer.data(), buffer.size());
      if (count > 0) {
        texts[i].append(buffer.data(), static_cast<std::size_t>(count));
        // Exactly the limit is allowed: with 10 bytes, a text of 10 goes on and one of 11 ends the
        // run. The excess stays in the text, and runProcess tells by that size which stream was
        // too long.
        if (texts[i].size() <= capturedBytes) continue;
        giveUpStreams();
        return false;
      }
      // A count of 0 is the end of the stream. An interrupted read leaves it open for the next
      // round; any other error gives it up.
      if (count == 0 || errno != EINTR) giveUp(i);
    }
    return true;
  }

  void reap() {
    int status = 0;
    if (const int error = detail::waitForChild(pid, status); error != 0) {
      // Nothing is left to kill or wait for, and the destructor, which tests pid, then does
      // neither.
      pid = -1;
      failSystemCall("waitpid", error);
    }
    exitStatus = statusOf(status);
    // The moment the exit was noticed, from which afterExit counts and runProgram works out how
    // long the program ran.
    exited = Clock::now();
  }

  void giveUp(std::size_t stream) {
    if (captured[stream].get() < 0) return;
    // The watch lets go while the descriptor is still open: once closed, its number may be given
    // to another file.
    watch->forgetStream(stream);
    captured[stream].reset();
  }

  void giveUpStreams() {
    for (std::size_t i = 0; i < captured.size(); ++i) giveUp(i);
  }

  // Only before the program is reaped: its process ID, and its group's,
  // cannot be another's then.
  void end(int signal) const {
    if (!exitStatus) ::kill(ownProcessGroup ? -pid : pid, signal);
  }
};

StartedProgram::StartedProgram(std::unique_ptr<State> state) : state_(std::move(state)) {}
StartedProgram::StartedProgram(StartedProgram&& other) noexcept = default;
StartedProgram& StartedProgram::operator=(StartedProgram&& other) noexcept = default;
StartedProgram::~StartedProgram() = default;

int StartedProgram::id() const { return state_->pid; }

void StartedProgram::signal(int signal) const {
  // Reaches the program alone, even when it leads its own group; State::end signals the whole
  // group.
  if (!state_->exitStatus) ::kill(state_->pid, signal);
}

// Null means that the time ran out; the program runs on and may be waited for again.
std::optional<int> StartedProgram::wait(std::chrono::milliseconds limit) {
  if (state_->follow(Clock::now() + limit) != State::Followed::finished) return std::nullopt;
  return state_->exitStatus;
}

namespace {

// Starts the program, captured streams and all.
std::unique_ptr<StartedProgram::State> start(const std::string& program, const std::vector<std::string>& arguments,
                                             const RunSettings& settings) {
  FileDescriptor input;
  FileDescriptor output;
  std::array<Pipe, 2> pipes{};
  if (settings.streams != Streams::ours) {
    input = openForChild(settings.input.empty() ? "/dev/null" : settings.input, O_RDONLY);
  }
  if (settings.streams == Streams::file) {
    output = openForChild(settings.output, O_WRONLY | O_CREAT | O_TRUNC, S_IRUSR | S_IWUSR);
  } else if (settings.streams == Streams::captured) {
    pipes = {makePipe(), makePipe()};
  }
  // For a file both streams share one descriptor, and so one file offset: neither overwrites what
  // the other wrote.
  const int outputEnd = settings.streams == Streams::captured ? pipes[0].writeEnd.get() : output.get();
  const int errorEnd = settings.streams == Streams::captured ? pipes[1].writeEnd.get() : output.get();

  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // Ours as it is when nothing changes: no copy to make.
  const auto environment =
      settings.environment.empty() ? std::vector<std::string>{} : childEnvironment(settings.environment);
  const auto limits = resourceLimits(settings.limits);
  const auto ignored = settings.ignoredSignals ? std::optional(signalSet(*settings.ignoredSignals)) : std::nullopt;
  // The setup mostly points into settings and the locals above, which must therefore live until
  // startChild has returned.
  detail::ChildSetup setup{.input = input.get(),
                           .output = outputEnd,
                           .error = errorEnd,
                           .closedStreams = &settings.closedStreams,
                           .keptDescriptors = &settings.keptDescriptors,
                           .environment = settings.environment.empty() ? nullptr : &environment,
                           .workingFolder = settings.workingFolder.empty() ? nullptr : settings.workingFolder.c_str(),
                           .limits = &limits,
                           .blocked = signalSet(settings.blockedSignals),
                           .ignored = ignored ? &*ignored : nullptr,
                           .ownProcessGroup = settings.ownProcessGroup,
                           .endsWithParent = settings.endsWithCaller};
  if (settings.account) {
    setup.changesAccount = true;
    setup.user = settings.account->user;
    setup.group = settings.account->group;
  }

  auto state = std::make_unique<StartedProgram::State>();
  state->ownProcessGroup = settings.ownProcessGroup;
  state->capturedBytes = settings.capturedBytes;
  state->afterExit = settings.afterExit;
  pid_t pid = 0;
  if (const detail::ChildFailure failure = detail::startChild(pid, program, argv, setup); failure.error != 0) {
    failStart(failure, settings);
  }
  // From here on the State answers for the child: if making the watch or settings.started throws,
  // its destructor kills and reaps the program.
  state->pid = pid;
  // Only the child may hold the write ends: ours would keep us from seeing
  // the end of its output.
  for (std::size_t i = 0; i < pipes.size(); ++i) {
    pipes[i].writeEnd.reset();
    state->captured[i] = std::move(pipes[i].readEnd);
  }
  state->watch =
      std::make_unique<detail::ChildWatch>(pid, std::array<int, 2>{state->captured[0].get(), state->captured[1].get()});
  if (settings.started) settings.started(pid);
  return state;
}

}  // namespace

StartedProgram startProgram(const std::string& program, const std::vector<std::string>& arguments,
                            const RunSettings& settings) {
  // Pipes are read only inside follow. Between the caller's waits nobody would empty them, and the
  // program would block on a full one.
  if (settings.streams == Streams::captured) {
    cannotStart("a program waited for by its caller cannot have its streams captured");
  }
  return StartedProgram(start(program, arguments, settings));
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const RunSettings& settings) {
  // Taken before the start, so the time limit covers the starting too.
  const auto startedAt = Clock::now();
  const auto owned = start(program, arguments, settings);
  StartedProgram::State& running = *owned;
  using Followed = StartedProgram::State::Followed;
  const auto deadline = settings.time ? startedAt + *settings.time : Clock::time_point::max();

  RunResult result;
  for (;;) {
    // done is asked only while the program runs. Waiting is then cut into slices of 20 ms, or less
    // when the deadline is nearer, to ask between them.
    const bool asking = settings.done && !running.exitStatus;
    const Followed followed = running.follow(asking ? std::min(deadline, Clock::now() + kDonePollInterval) : deadline);
    if (followed == Followed::finished) break;
    if (followed == Followed::tooMuchOutput) {
      result.end = RunEnd::tooMuchOutput;
    } else if (Clock::now() >= deadline) {
      // Exited, only what it left behind holds the streams.
      if (running.exitStatus) break;
      result.end = RunEnd::outOfTime;
    } else if (asking && settings.done(running.pid)) {
      result.end = RunEnd::done;
    } else {
      // Only a slice has passed and done said no, or was not asked: wait for the next.
      continue;
    }
    // Told to end: what it writes meanwhile is read, but not waited for once
    // it has exited.
    result.ran = (running.exitStatus ? running.exited : Clock::now()) - startedAt;
    running.afterExit = std::chrono::milliseconds(0);
    running.end(SIGTERM);
    // Anything but finished brings SIGKILL: the grace has run out, or a stream has grown too long
    // meanwhile.
    if (running.follow(Clock::now() + settings.grace) != Followed::finished) {
      running.end(SIGKILL);
      // Given up before the last wait, so that it ends with the program's exit, whoever else holds
      // the pipes. It needs no time limit, as SIGKILL cannot be caught or ignored.
      running.giveUpStreams();
      running.follow(Clock::time_point::max());
    }
    break;
  }
  running.giveUpStreams();
  // A program that was told to end has its time already, taken before SIGTERM, so the grace does
  // not count.
  if (result.end == RunEnd::exited) result.ran = running.exited - startedAt;
  // Set on every way out of the loop: each break follows a finished wait, a test of exitStatus or
  // the wait after SIGKILL.
  result.exitStatus = *running.exitStatus;
  result.standardOutput = std::move(running.texts[0]);
  result.standardError = std::move(running.texts[1]);
  return result;
}

}  // namespace platform
