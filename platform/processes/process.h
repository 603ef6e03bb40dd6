#pragma once

// processes/: console programs started as CreateProcess starts them: its command-line
// rules and program search, a hidden child without a console, pipes for its output, a
// locale for each program, its end awaited and watched; and the process environment a
// plug-in reads (TEMP, SystemDrive, ALLUSERSPROFILE, the special folders).

#include <sys/types.h>

#include <memory>
#include <string_view>

// Starting a Windows command line as a hidden child process, never through a shell. A hidden
// Windows console program has no console: it can never ask anything. So a child has no
// controlling terminal, reads /dev/null unless given an input, and runs with a bounded
// address space (a few GiB), so that a tool running wild fails instead of exhausting the
// machine.
//
// Process groups: a child starts a session of its own, and so leads a process group of its
// own, unless the starting process is a command interpreter started that way
// (StartChildrenInThisGroup): then its children join its process group. One started command
// and everything it starts (cmd.exe and both sides of its pipeline) thus form one process
// group whose id is the started child's pid; killpg on it reaches them all.
namespace qorv::platform::process {

// Where a child's standard stream goes: a descriptor of the caller, or one of these.
inline constexpr int kNullStream = -1;     // /dev/null
inline constexpr int kInheritStream = -2;  // the caller's own stream of that number

class WatchedCommand;

struct Stdio {
  int input = kNullStream;
  int output = kNullStream;
  int error = kNullStream;
};

// Exit status of a child that could not be waited for.
inline constexpr int kNoExitStatus = -1;

class Process {
 public:
  // Starts the command line: the program is found as FindProgram does (an unquoted spaced
  // path tried at each blank), the rest split into arguments with Windows paths mapped. The
  // child gets the caller's folder and environment plus QORV_CMDLINE (the command line),
  // QORV_PREFIX and the locale of its program (child_locale), and no descriptor but
  // its three streams. A child whose output the caller reads is heard by the command
  // watcher (command_watch.h) until it is waited for. Throws Error(kFileNotFound) when no
  // program is found and Error(kPathFileAccess) when it cannot be executed.
  static Process Start(std::string_view command_line, const Stdio& stdio);

  Process(Process&& other) noexcept;
  Process& operator=(Process&&) = delete;
  // A child not waited for is reaped once it has ended.
  ~Process();

  // Blocks until the child ends: its exit code, 128 + the signal that killed it, or
  // kNoExitStatus.
  int Wait();

 private:
  explicit Process(pid_t pid, std::unique_ptr<WatchedCommand> watch);
  pid_t pid_;
  std::unique_ptr<WatchedCommand> watch_;
};

// For a program that carries out one command of its starter (the command interpreter): what
// it starts from now on joins its process group, as long as it leads a session of its own
// (as every program the platform starts does); else each child starts its own session.
void StartChildrenInThisGroup();

// Starts the command line with every stream on /dev/null and does not wait; throws as
// Process::Start.
void StartDetached(std::string_view command_line);

}  // namespace qorv::platform::process
