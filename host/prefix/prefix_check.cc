/*
 * Keeps a one-line note of the build kind in the prefix and turns the state of the prefix into
 * advice. RecordBuildKind writes the kind this binary was compiled as. PluginProblem first checks
 * that the plug-in file exists, then compares the stored kind with its own. PrefixProblem looks
 * only for drive_c. Messages that need the prefix rebuilt end with the init-prefix command for
 * this prefix.
 */
#include "host/prefix/prefix_check.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include "host/prefix/host_layout.h"
#include "platform/files/winpath.h"

namespace qorv::host {
namespace {

namespace fs = std::filesystem;

#ifdef QORV_SANITIZE
constexpr std::string_view kBuildKind = "sanitizers";
#else
constexpr std::string_view kBuildKind = "plain";
#endif

fs::path BuildKindFile() { return platform::winpath::Prefix() / "build-kind"; }

std::string WithWord(std::string_view kind) {
  return kind == "sanitizers" ? "with the sanitizers" : "without the sanitizers";
}

std::string InitPrefixAdvice() {
  return "run: qorv-host init-prefix \"" + platform::winpath::Prefix().string() + "\"";
}

}  // namespace

void RecordBuildKind() {
  std::ofstream file(BuildKindFile(), std::ios::trunc);
  file << kBuildKind << '\n';
  // Checked after writing, so a failed open and a failed write are both reported.
  if (!file) throw std::runtime_error("cannot write " + BuildKindFile().string());
}

std::string PrefixProblem() {
  const fs::path prefix = platform::winpath::Prefix();
  if (fs::is_directory(prefix / "drive_c")) return "";
  return "no prefix in " + prefix.string() + "; to make one, " + InitPrefixAdvice();
}

std::string PluginProblem(std::string_view name) {
  const std::string file = PluginFile(name);
  if (!fs::is_regular_file(platform::winpath::ToHost(file))) {
    const std::set<std::string> installed = InstalledPlugins();
    if (installed.empty()) {
      return "the prefix has no " + file + "; to install the plug-ins, " + InitPrefixAdvice();
    }
    std::string names;
    for (const std::string& installed_name : installed) {
      // The set yields the names sorted and they are joined with commas, e.g. "Alpha, Beta".
      names += (names.empty() ? "" : ", ") + installed_name;
    }
    return "the prefix has no " + file + "; the installed plug-ins are " + names;
  }
  std::string kind;
  // A missing or unreadable note leaves kind empty, which is accepted: a prefix without the note
  // passes.
  std::ifstream(BuildKindFile()) >> kind;
  if (kind.empty() || kind == kBuildKind) return "";
  return file + " comes from a build " + WithWord(kind) + ", this qorv-host from one " +
         WithWord(kBuildKind) + "; to install its own plug-ins, " + InitPrefixAdvice();
}

}  // namespace qorv::host
