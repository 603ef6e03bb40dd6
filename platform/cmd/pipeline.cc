/*
 * Connects two child processes through one pipe, then waits for the first and returns the second's
 * status.
 */
#include "platform/cmd/pipeline.h"

#include <optional>

#include "platform/processes/pipe.h"
#include "platform/processes/process.h"

namespace qorv::platform::cmd {

int RunPipeline(std::string_view first, std::string_view second, std::ostream& error) {
  std::optional<process::Pipe> pipe = process::Pipe::Create();
  if (!pipe) {
    error << "cannot create a pipe\n";
    return 1;
  }
  process::Process writer = process::Process::Start(
      first, {process::kInheritStream, pipe->write_end.get(), process::kInheritStream});
  // The parent's write end is closed so that the reader sees end of input once the first program
  // exits.
  pipe->write_end.Reset();
  std::optional<process::Process> reader;
  try {
    reader.emplace(process::Process::Start(
        second, {pipe->read_end.get(), process::kInheritStream, process::kInheritStream}));
  } catch (...) {
    // With nobody reading, the first program ends at its next write; no child outlives us.
    pipe->read_end.Reset();
    writer.Wait();
    throw;
  }
  // The read end is closed likewise, so the writer's writes fail once the reader has quit.
  pipe->read_end.Reset();
  writer.Wait();
  return reader->Wait();
}

}  // namespace qorv::platform::cmd
