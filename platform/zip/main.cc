// zip.exe: the machine's zip with the same arguments, then every non-ASCII UTF-8 name marked
// as UTF-8 in the archive it wrote, as the Windows build of that zip marks them.
#include <spawn.h>
#include <sys/wait.h>

#include <iostream>
#include <string>
#include <vector>

#include "platform/zip/utf8_name_flags.h"
#include "platform/zip/zip_arguments.h"

extern char** environ;

namespace {

// zip's own code for an archive it cannot read as a zip file.
constexpr int kFormatError = 3;
constexpr int kNotRun = 127;

// The machine's zip, found through PATH; its exit code, or 128 + the signal that ended it.
int RunZip(char** argv) {
  argv[0] = const_cast<char*>("zip");
  pid_t pid = 0;
  if (posix_spawnp(&pid, "zip", nullptr, nullptr, argv, environ) != 0) return kNotRun;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return kNotRun;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (const int status = RunZip(argv); status != 0) return status;
  const auto archive = qorv::platform::zip::WrittenArchive(arguments);
  if (!archive || !std::filesystem::exists(*archive)) return 0;
  const auto outcome = qorv::platform::zip::FlagUtf8Names(*archive);
  if (outcome.done) return 0;
  std::cerr << qorv::platform::zip::kStandInName << ": " << archive->string() << ": "
            << outcome.problem << "\n";
  return kFormatError;
}
