/*
 * Runs a command line as a child process with its standard output, its standard error, or both
 * joined on one pipe. It reads that pipe to its end, then waits for the child. RunAndCapture calls
 * RunAndCaptureBytes and decodes the bytes it returns. The order is fixed: start the child, close
 * the parent's write end, read, then wait.
 */
#include "archiver/support/mod_output.h"

#include <optional>

#include "platform/error.h"
#include "platform/processes/pipe.h"
#include "platform/processes/process.h"
#include "platform/text/codepage.h"

namespace qorv::carrovan {
namespace {

namespace process = platform::process;

constexpr std::size_t kReadSize = 1024;

std::string ReadToEnd(int fd) {
  std::string bytes;
  char buffer[kReadSize];
  for (;;) {
    ssize_t count = process::ReadPipe(fd, buffer, sizeof buffer);
    // End of file and a read error both end the loop, and the bytes read so far are returned.
    if (count <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

process::Stdio StreamsOnPipe(int write_end, bool StdOut, bool StdErr) {
  process::Stdio stdio;
  // When both flags are set, both streams share one write end, so their output arrives interleaved
  // in the order the child wrote it.
  if (StdOut) stdio.output = write_end;
  if (StdErr) stdio.error = write_end;
  return stdio;
}

void Report(int* ExitStatus, int status) {
  if (ExitStatus != nullptr) *ExitStatus = status;
}

}  // namespace

std::string RunAndCaptureBytes(const std::string& CommandLine, bool StdOut, bool StdErr,
                               int* ExitStatus) {
  if (!StdOut && !StdErr) {
    throw platform::Error(platform::kInvalidArgument, "Ungültiger Prozeduraufruf oder Argument");
  }
  // Set first, so the early returns below leave kNotStarted in ExitStatus.
  Report(ExitStatus, kNotStarted);
  std::optional<process::Pipe> pipe = process::Pipe::Create();
  // The empty result here is distinct from kCreateProcessFailed, which marks a failed start.
  if (!pipe) return "";
  std::optional<process::Process> child;
  try {
    child.emplace(
        process::Process::Start(CommandLine, StreamsOnPipe(pipe->write_end.get(), StdOut, StdErr)));
  } catch (const platform::Error&) {
    return kCreateProcessFailed;
  }
  // The parent's own copy of the write end must be closed. Otherwise ReadToEnd never sees end of
  // file, because the parent itself still holds the pipe open.
  pipe->write_end.Reset();
  std::string bytes = ReadToEnd(pipe->read_end.get());
  // Waiting comes only after the pipe is drained. A child that fills the pipe buffer would block
  // on its write while the parent blocked in Wait.
  Report(ExitStatus, child->Wait());
  return bytes;
}

std::string RunAndCapture(const std::string& CommandLine, bool StdOut, bool StdErr, bool OemConvert,
                          int* ExitStatus) {
  const std::string bytes = RunAndCaptureBytes(CommandLine, StdOut, StdErr, ExitStatus);
  // Decoded once at the end: a multi-byte code page may split a character between reads.
  int code_page =
      OemConvert ? platform::codepage::OemCodePage() : platform::codepage::AnsiCodePage();
  return platform::codepage::ToUtf8(bytes, code_page);
}

}  // namespace qorv::carrovan
