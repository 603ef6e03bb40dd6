#pragma once

#include <string>

namespace qorv::carrovan {

// The text returned in place of output when the command line's program cannot be started.
inline constexpr const char* kCreateProcessFailed =
    "Failed to create process, check the path of the command line.";

// The exit status handed back when no child ran to be waited for.
inline constexpr int kNotStarted = -1;

// Runs the command line as a hidden child with its standard output and/or standard error
// on one pipe and returns everything written there, decoded from the OEM code page
// (`OemConvert`) or the ANSI code page. Returns once every holder of the pipe has closed
// it, then reaps the child. Raises Error(kInvalidArgument) when neither stream is asked
// for. Returns kCreateProcessFailed when the program cannot be started and "" when no pipe
// can be made. `ExitStatus`, when given, receives the child's exit status, or kNotStarted.
std::string RunAndCapture(const std::string& CommandLine, bool StdOut, bool StdErr, bool OemConvert,
                          int* ExitStatus = nullptr);

// RunAndCapture without the decoding: the bytes as the child wrote them, for callers that
// must see a tool's output in the code page the tool wrote it in.
std::string RunAndCaptureBytes(const std::string& CommandLine, bool StdOut, bool StdErr,
                               int* ExitStatus = nullptr);

}  // namespace qorv::carrovan
