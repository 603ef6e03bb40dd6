/*
 * Builds project archives for the import tests by laying out a staging tree in the work folder and
 * running the system's bsdtar, zip or a Python script on it as a child process. The constructor
 * makes each layout folder but the settings file; Add, AddLink and WriteSettings fill the tree,
 * and Pack then archives the top-level names that exist plus any extra names. PackEntries instead
 * writes hand-made ustar entries to a raw tar and has bsdtar copy them into the chosen kind, so
 * their order and headers stay as written. Each packing step throws std::runtime_error when its
 * child exits non-zero.
 */
#include "tests/archiver/import/project_archive.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "archiver/support/archive_layout.h"
#include "platform/processes/child_locale.h"
#include "platform/text/codepage.h"

namespace qorv::carrovan {
namespace {

namespace fs = std::filesystem;
namespace layout = archive_layout;

// Runs the system's program of that name (found in /usr/bin or /bin, whatever the caller's
// PATH puts first) with its arguments in `folder`, without a shell, in the locale the prefix
// gives that program, so that the unpacker reads names as the packer wrote them; its exit
// status.
int RunIn(const fs::path& folder, const std::vector<std::string>& arguments) {
  // execvp takes non-const pointers; they point into `arguments`, which this function holds until
  // waitpid returns, so they stay valid through the exec.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // The locale entries are built before the fork, keyed by the program name in the first argument,
  // so the child only sets variables, changes folder and execs.
  std::vector<std::string> locale =
      platform::child_locale::ChildEnvironmentEntries(arguments.front());
  pid_t pid = fork();
  if (pid == 0) {
    // putenv keeps the pointer it is given, so the strings must live until the exec; they do, in
    // the child's copy of `locale`.
    for (std::string& entry : locale) putenv(entry.data());
    // Fixing PATH makes execvp look only in /usr/bin, then /bin, whatever the caller's PATH held.
    setenv("PATH", "/usr/bin:/bin", 1);
    // A failed chdir skips the exec and a failed exec returns; both end in _exit(127), a non-zero
    // status the callers treat as failure, without running the parent's exit handlers in the
    // child.
    if (chdir(folder.c_str()) == 0) execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal yields -1, which every caller treats like any other non-zero exit.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HasAbsoluteName(const std::vector<std::string>& names) {
  return std::ranges::any_of(names, [](const std::string& name) { return name.starts_with('/'); });
}

// bsdtar keeps names verbatim with -P. zip drops a leading "/", so names like that go into
// a zip archive through bsdtar's zip format.
std::vector<std::string> PackCommand(ArchiveKind kind, const fs::path& archive,
                                     const std::vector<std::string>& extra) {
  // A bz2 archive always goes through bsdtar with -P, so "../" and absolute extra names keep their
  // form; -j compresses with bzip2.
  if (kind == ArchiveKind::kBz2) return {"bsdtar", "-P", "-cjf", archive.string()};
  // zip would strip a leading "/", so an absolute extra name switches to bsdtar writing the zip
  // format.
  if (HasAbsoluteName(extra)) return {"bsdtar", "-P", "--format", "zip", "-cf", archive.string()};
  // -y stores symbolic links as links instead of the files they point to, so AddLink members
  // arrive as links in zip archives too.
  return {"zip", "-q", "-r", "-9", "-y", archive.string()};
}

}  // namespace

std::string KindName(ArchiveKind kind) { return kind == ArchiveKind::kBz2 ? "bz2" : "zip"; }

std::string ArchiveExtension(ArchiveKind kind) {
  return kind == ArchiveKind::kBz2 ? ".tar.bz2" : ".zip";
}

ProjectArchive::ProjectArchive(fs::path work_folder)
    : work_(std::move(work_folder)), tree_(work_ / "tree") {
  for (std::string_view name : layout::kMembers) {
    // The settings file is a file of the layout, written by WriteSettings, so no folder is made
    // under its name.
    if (name != layout::kSettingsFile) fs::create_directories(tree_ / name);
  }
}

void ProjectArchive::Add(const std::string& member, const std::string& content) const {
  // Parent folders are made first so a member can sit at any depth; an existing file is
  // overwritten.
  fs::create_directories((tree_ / member).parent_path());
  std::ofstream(tree_ / member, std::ios::binary) << content;
}

void ProjectArchive::AddLink(const std::string& member, const fs::path& target) const {
  fs::create_directories((tree_ / member).parent_path());
  // The target is stored as given, relative or absolute, so a link may point outside the tree;
  // create_symlink fails when the name already exists.
  fs::create_symlink(target, tree_ / member);
}

void ProjectArchive::WriteSettings(const std::string& project_name,
                                   const std::string& stage_image_name) const {
  // The text is converted to the ANSI code page with CRLF line ends, so a non-ASCII name such as
  // "Gartenbühne.png" is written in the single-byte form the export uses.
  Add(std::string(layout::kSettingsFile),
      platform::codepage::Utf8ToAnsi("[General]\r\nstgimgname=" + stage_image_name +
                                     "\r\nprojectname=" + project_name + "\r\n"));
}

fs::path ProjectArchive::PackEntries(ArchiveKind kind, const std::string& base_name,
                                     const std::vector<TarEntry>& entries) const {
  const fs::path raw = work_ / (base_name + ".raw.tar");
  std::ofstream(raw, std::ios::binary) << UstarArchive(entries);
  const fs::path archive = work_ / (base_name + ArchiveExtension(kind));
  std::vector<std::string> command{"bsdtar", "-P", "-cjf", archive.string()};
  if (kind == ArchiveKind::kZip)
    command = {"bsdtar", "-P", "--format", "zip", "-cf", archive.string()};
  // "@file" makes bsdtar copy the entries of an existing archive as they are, so crafted headers
  // pass into the new archive unchanged.
  command.push_back("@" + raw.string());
  if (RunIn(work_, command) != 0) throw std::runtime_error("cannot pack " + archive.string());
  // The raw tar is removed only after a successful run; a failure throws first and leaves it in
  // the work folder.
  fs::remove(raw);
  return archive;
}

fs::path ProjectArchive::Pack(ArchiveKind kind, const std::string& base_name,
                              const std::vector<std::string>& extra) const {
  const fs::path archive = work_ / (base_name + ArchiveExtension(kind));
  std::vector<std::string> command = PackCommand(kind, archive, extra);
  for (std::string_view name : layout::kMembers) {
    // symlink_status counts a top-level name replaced by a link, such as "images" in the link
    // tests, so it is packed as the link itself; names removed from the tree are left out.
    if (fs::exists(fs::symlink_status(tree_ / name))) command.emplace_back(name);
  }
  command.insert(command.end(), extra.begin(), extra.end());
  // Running in the tree makes layout names and relative extras such as "../outside.txt" resolve
  // from the tree.
  if (RunIn(tree_, command) != 0) throw std::runtime_error("cannot pack " + archive.string());
  return archive;
}

fs::path ProjectArchive::PackForeign(const std::string& maker, ArchiveKind kind) const {
  const fs::path archive = work_ / (maker + ArchiveExtension(kind));
  // python3 is named by its absolute path; the script gets the maker name and the archive path to
  // write.
  if (RunIn(work_, {"/usr/bin/python3", QORV_FOREIGN_ARCHIVES, maker, archive.string()}) != 0) {
    throw std::runtime_error("cannot write " + archive.string());
  }
  return archive;
}

}  // namespace qorv::carrovan
