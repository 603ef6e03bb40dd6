#pragma once

#include <string_view>

// A window of the host hears the console commands whose output this process reads, so a
// user waiting on a long one sees that it is alive. Nothing is heard while no watcher is set.
namespace qorv::platform::process {

// Called on the thread that started the command, from inside the calls that wait for it.
class CommandWatcher {
 public:
  virtual ~CommandWatcher() = default;
  // A child was started with a standard stream on a descriptor of the caller's.
  virtual void Started(std::string_view command_line) = 0;
  // Bytes the child wrote, in the console code page, as they arrive: what the caller reads
  // and what the child writes to a standard error that would otherwise be discarded.
  virtual void Output(std::string_view bytes) = 0;
  // Called every kWatchTickMilliseconds while the caller waits and nothing arrives.
  virtual void Waiting() = 0;
  // The child was waited for, or its owner let go of it.
  virtual void Ended() = 0;
};

inline constexpr int kWatchTickMilliseconds = 100;

// nullptr: nobody watches. The caller keeps ownership and resets before destroying it.
void SetCommandWatcher(CommandWatcher* watcher);

// Ends the command heard now, with everything it started (its process group), as a user who
// gives up waiting on it: its output ends and it is reported as killed (SIGKILL), so its
// caller takes its failure path. False when no command is heard. Called from a watcher's
// call or on the thread that waits for the command.
bool CancelCurrentCommand();

// Whether a command was ended by CancelCurrentCommand since the last call, which clears the
// mark: a caller whose tool failed tells the user's own choice from a broken tool by it.
bool TakeCancellation();

}  // namespace qorv::platform::process
