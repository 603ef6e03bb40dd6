/*
 * Starts the media server with its output and errors on two pipes and keeps only the read ends.
 * Start-up is confirmed from the first error line; Received then drains the output until end of
 * stream or timeout and waits for the process to end.
 */
#include "host/demo/media_server_child.h"

#include <poll.h>
#include <unistd.h>

#include "host/prefix/built_programs.h"
#include "host/script/statement_error.h"
#include "platform/files/winpath.h"
#include "platform/processes/pipe.h"

namespace qorv::host {
namespace {

using platform::process::Pipe;

constexpr int kPatienceMilliseconds = 10'000;

// Everything up to the end of the stream or the first line end, whichever comes first,
// waiting at most kPatienceMilliseconds for each piece.
std::string ReadUntil(int fd, bool stop_at_line_end) {
  std::string text;
  char c = 0;
  pollfd polled{fd, POLLIN, 0};
  // A poll that times out after kPatienceMilliseconds, or a read that gives end of stream or an
  // error, ends the text, so a silent server costs at most that long per byte.
  while (poll(&polled, 1, kPatienceMilliseconds) == 1 && read(fd, &c, 1) == 1) {
    if (stop_at_line_end && c == '\n') break;
    text += c;
  }
  return text;
}

Pipe NewPipe() {
  auto pipe = Pipe::Create();
  if (!pipe) throw StatementError("media server: no descriptors left for its output");
  return std::move(*pipe);
}

}  // namespace

MediaServerChild::MediaServerChild() {
  Pipe output = NewPipe();
  Pipe errors = NewPipe();
  server_.emplace(platform::process::Process::Start(
      platform::winpath::ToWindows(BuiltMediaServer()) + " --once 127.0.0.1 12679",
      {.input = platform::process::kNullStream,
       .output = output.write_end.get(),
       .error = errors.write_end.get()}));
  output_ = std::move(output.read_end);
  errors_ = std::move(errors.read_end);
  // The write ends held here must close, or the reads would never see end of stream once the
  // server exits.
  output.write_end.Reset();
  errors.write_end.Reset();
  const std::string said = ReadUntil(errors_.get(), true);
  if (said.rfind("listening on ", 0) != 0) throw StatementError("media server: " + said);
}

std::string MediaServerChild::Received() {
  std::string received = ReadUntil(output_.get(), false);
  server_->Wait();
  return received;
}

}  // namespace qorv::host
