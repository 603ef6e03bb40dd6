/*
 * Chooses a packer from the archive's extension, builds its command line and runs it from the
 * staging root into a fresh folder beside the archive, then moves the result over the archive; it
 * also removes the staging tree through cmd.exe. Pack drives the order: NewPackingFolder,
 * RunPacker under a CurrentFolder guard, an existence check, the replacing move, then removal of
 * the packing folder. The process's current folder is the shared state, and the guard restores it
 * however RunPacker leaves.
 */
#include "archiver/export/packing.h"

#include <unistd.h>

#include "archiver/support/archive_layout.h"
#include "archiver/support/mod_output.h"
#include "platform/files/fileapi.h"
#include "platform/files/winpath.h"
#include "platform/processes/process.h"
#include "platform/text/textcase.h"

namespace qorv::carrovan::packing {
namespace {

namespace fileapi = platform::fileapi;
namespace winpath = platform::winpath;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string MemberList() {
  std::string list;
  // Each member gets a leading space, so the list can follow the quoted archive path directly.
  for (std::string_view member : archive_layout::kMembers) list.append(" ").append(member);
  return list;
}

bool Exists(const std::string& windows_path) { return !fileapi::FindFiles(windows_path).empty(); }

// The current folder is the process's: it is set for the packer and always put back.
class CurrentFolder {
 public:
  explicit CurrentFolder(std::string_view folder) : previous_(winpath::CurrentDirectory()) {
    winpath::SetCurrentDirectory(folder);
  }
  ~CurrentFolder() {
    // The failure is swallowed because the destructor is noexcept, and a throw here would
    // terminate the process.
    try {
      winpath::SetCurrentDirectory(previous_);
    } catch (const std::exception&) {
    }
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::string previous_;
};

bool RunPacker(Packer packer, std::string_view packer_short_path, std::string_view new_path) {
  // A missing packer has no short path; the line would start its first option instead.
  if (packer_short_path.empty()) return false;
  const CurrentFolder staging(archive_layout::StagingRoot());
  // status stays kNotStarted unless the run sets it, so only a reported exit status of 0 counts as
  // success.
  int status = kNotStarted;
  RunAndCapture(PackCommandLine(packer, packer_short_path, new_path), true, false, true, &status);
  return status == 0;
}

}  // namespace

std::optional<Packer> PackerFor(std::string_view archive_path) {
  const std::size_t dot = archive_path.find_last_of('.');
  const std::string_view extension =
      dot == std::string_view::npos ? archive_path : archive_path.substr(dot + 1);
  if (platform::textcase::EqualIgnoringCase(extension, "bz2")) return Packer::kBsdtar;
  if (platform::textcase::EqualIgnoringCase(extension, "zip")) return Packer::kZip;
  return std::nullopt;
}

std::string_view ToolName(Packer packer) { return packer == Packer::kBsdtar ? "bsdtar" : "zip"; }

std::string PackCommandLine(Packer packer, std::string_view packer_short_path,
                            std::string_view archive_path) {
  const char* options = packer == Packer::kBsdtar ? " -vcjf " : " -r -9 ";
  return std::string(packer_short_path) + options + Quoted(archive_path) + MemberList();
}

std::string NewPackingFolder(std::string_view archive_path) {
  // find_last_of gives npos when there is no backslash, and npos + 1 wraps to 0, so the folder is
  // then empty and candidates are relative names.
  const std::string folder(archive_path.substr(0, archive_path.find_last_of('\\') + 1));
  // For C:\out\a.zip in process 412 the candidates are C:\out\~412-0, then ~412-1, and so on until
  // one is free.
  const std::string stem = folder + "~" + std::to_string(getpid()) + "-";
  for (int attempt = 0;; ++attempt) {
    std::string candidate = stem + std::to_string(attempt);
    if (!Exists(candidate)) return candidate;
  }
}

bool Pack(Packer packer, std::string_view packer_short_path, std::string_view archive_path) {
  const std::string folder = NewPackingFolder(archive_path);
  const std::string new_path =
      folder + std::string(archive_path.substr(archive_path.find_last_of('\\')));
  bool packed = false;
  try {
    // && stops at the first failed step, so the move happens only after the folder exists, the
    // packer exited with 0 and the new file is there; an exception leaves packed false.
    packed = fileapi::MakeSureDirectoryPathExists(folder + "\\") &&
             RunPacker(packer, packer_short_path, new_path) && Exists(new_path) &&
             fileapi::MoveFileReplacing(new_path, archive_path);
  } catch (const std::exception&) {
  }
  fileapi::RemoveTree(folder);
  return packed;
}

std::string RemovalCommandLine() {
  return "cmd.exe /c rmdir /Q /S " + Quoted(archive_layout::StagingRoot());
}

void RemoveStagingTree() {
  try {
    platform::process::Process::Start(RemovalCommandLine(), platform::process::Stdio{}).Wait();
  } catch (const std::exception&) {
  }
}

}  // namespace qorv::carrovan::packing
