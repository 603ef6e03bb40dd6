#pragma once

#include <sys/types.h>

// Children nobody waits for are reaped here, so a long-running host gathers no zombies.
namespace qorv::platform::process::reaper {

void Adopt(pid_t child);

// Reaps the adopted children that have ended; never blocks.
void ReapEnded();

}  // namespace qorv::platform::process::reaper
