#include "platform/processes/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/files/winpath.h"
#include "platform/processes/child_locale.h"
#include "platform/processes/program_search.h"
#include "platform/processes/reaper.h"
#include "platform/processes/watched_command.h"

extern char** environ;

namespace qorv::platform::process {
namespace {

constexpr int kChildDescriptorsFrom = 3;

bool IsReplaced(std::string_view entry) {
  for (std::string_view name : {"QORV_CMDLINE=", "QORV_PREFIX=", "LC_ALL=", "LOCPATH="}) {
    if (entry.starts_with(name)) return true;
  }
  return false;
}

std::vector<std::string> ChildEnvironment(std::string_view command_line,
                                          const std::filesystem::path& program) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!IsReplaced(*entry)) entries.emplace_back(*entry);
  }
  entries.push_back("QORV_CMDLINE=" + std::string(command_line));
  entries.push_back("QORV_PREFIX=" + winpath::Prefix().string());
  for (std::string& entry : child_locale::ChildEnvironmentEntries(program)) {
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

class FileActions {
 public:
  explicit FileActions(const Stdio& stdio) {
    posix_spawn_file_actions_init(&actions_);
    // Duplications first: opening /dev/null must not land on a descriptor still to be copied.
    Duplicate(stdio.input, STDIN_FILENO);
    Duplicate(stdio.output, STDOUT_FILENO);
    Duplicate(stdio.error, STDERR_FILENO);
    OpenNull(stdio.input, STDIN_FILENO, O_RDONLY);
    OpenNull(stdio.output, STDOUT_FILENO, O_WRONLY);
    OpenNull(stdio.error, STDERR_FILENO, O_WRONLY);
    posix_spawn_file_actions_addclosefrom_np(&actions_, kChildDescriptorsFrom);
  }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  void Duplicate(int from, int to) {
    if (from >= 0) posix_spawn_file_actions_adddup2(&actions_, from, to);
  }
  void OpenNull(int stream, int to, int flags) {
    if (stream == kNullStream)
      posix_spawn_file_actions_addopen(&actions_, to, "/dev/null", flags, 0);
  }
  posix_spawn_file_actions_t actions_;
};

bool children_in_this_group = false;

// What a command interpreter started by the platform (the leader of a session of its own)
// starts belongs to its group.
bool StartsChildrenInItsGroup() { return children_in_this_group && getsid(0) == getpid(); }

// The child starts with default signal handling and nothing blocked, whatever the host set,
// and without a terminal (see process.h).
class SpawnAttributes {
 public:
  SpawnAttributes() {
    posix_spawnattr_init(&attributes_);
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes_, &all);
    posix_spawnattr_setsigmask(&attributes_, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (StartsChildrenInItsGroup()) {
      posix_spawnattr_setpgroup(&attributes_, getpgrp());
      flags |= POSIX_SPAWN_SETPGROUP;
    } else {
      flags |= POSIX_SPAWN_SETSID;
    }
    posix_spawnattr_setflags(&attributes_, flags);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// A tool that runs wild (a decompression bomb grew bsdtar to 12 GB) must fail instead of
// exhausting the machine. 4 GiB of address space is many times what any of the console tools
// needs for a real archive, and well below the memory of the machines the host runs on.
// Sanitizer builds reserve terabytes of address space for their shadow memory in every
// program of the build, so there the children start unbounded.
#ifdef QORV_SANITIZE
constexpr rlim_t kChildAddressSpace = RLIM_INFINITY;
#else
constexpr rlim_t kChildAddressSpace = rlim_t{4} << 30;
#endif

// posix_spawn sets no resource limits: the bound is put on this process while it starts the
// child, which inherits it, and taken off at once. Starts are serialised, so no start sees
// another's bound as its own; for those few microseconds a new mapping of this process's
// other threads (the socket's name resolver) beyond the bound would fail.
class BoundedAddressSpace {
 public:
  BoundedAddressSpace() : lock_(mutex_) {
    getrlimit(RLIMIT_AS, &own_);
    if (own_.rlim_cur <= kChildAddressSpace) return;
    const rlimit bounded{kChildAddressSpace, own_.rlim_max};
    bounded_ = setrlimit(RLIMIT_AS, &bounded) == 0;
  }
  ~BoundedAddressSpace() {
    if (bounded_) setrlimit(RLIMIT_AS, &own_);
  }

 private:
  static inline std::mutex mutex_;
  std::lock_guard<std::mutex> lock_;
  rlimit own_{};
  bool bounded_ = false;
};

int ExitStatus(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return kNoExitStatus;
}

}  // namespace

Process Process::Start(std::string_view command_line, const Stdio& stdio) {
  reaper::ReapEnded();
  std::optional<Command> command = ResolveCommand(command_line);
  if (!command) throw Error(kFileNotFound, "Datei nicht gefunden");
  std::vector<std::string> arguments{command->program.string()};
  arguments.insert(arguments.end(), command->arguments.begin(), command->arguments.end());
  std::vector<std::string> environment = ChildEnvironment(command_line, command->program);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  Stdio streams = stdio;
  std::unique_ptr<WatchedCommand> watch = WatchedCommand::Prepare(streams);
  FileActions actions(streams);
  SpawnAttributes attributes;
  pid_t pid;
  int error = [&] {
    BoundedAddressSpace bound;
    return posix_spawn(&pid, command->program.c_str(), actions.get(), attributes.get(), argv.data(),
                       envp.data());
  }();
  if (error == ENOENT) throw Error(kFileNotFound, "Datei nicht gefunden");
  if (error != 0) throw Error(kPathFileAccess, "Fehler beim Zugriff auf Pfad/Datei");
  if (watch) watch->Started(pid, command_line);
  return Process(pid, std::move(watch));
}

Process::Process(pid_t pid, std::unique_ptr<WatchedCommand> watch)
    : pid_(pid), watch_(std::move(watch)) {}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), watch_(std::move(other.watch_)) {}

Process::~Process() {
  if (pid_ > 0) reaper::Adopt(pid_);
}

int Process::Wait() {
  if (watch_) watch_->AwaitEnd();
  int status;
  pid_t result;
  do {
    result = waitpid(pid_, &status, 0);
  } while (result < 0 && errno == EINTR);
  pid_ = -1;
  watch_.reset();
  return result < 0 ? kNoExitStatus : ExitStatus(status);
}

void StartChildrenInThisGroup() { children_in_this_group = true; }

void StartDetached(std::string_view command_line) { Process::Start(command_line, Stdio{}); }

}  // namespace qorv::platform::process
