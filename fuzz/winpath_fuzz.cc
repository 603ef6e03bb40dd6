// Windows paths on any text, in a scratch prefix whose C: and D: are empty folders: the
// normal form is absolute and stable, and a mapped path never leaves its drive's folder.
// The current folder stays where libFuzzer reads and writes its corpus, so relative paths
// land on Z: and are normalised but not mapped.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/error.h"
#include "platform/files/winpath.h"

namespace {

namespace fs = std::filesystem;
namespace winpath = qorv::platform::winpath;

struct Drive {
  char letter;
  fs::path root;
};

fs::path scratch;
Drive drive_c;
Drive drive_d;

void RemoveScratch() {
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
}

bool Below(const fs::path& path, const fs::path& root) {
  fs::path relative = path.lexically_normal().lexically_relative(root);
  return !relative.empty() && *relative.begin() != "..";
}

std::string WithoutTrailingSeparator(std::string path) {
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

void CheckMapping(const std::string& normal) {
  const Drive& drive = normal[0] == 'C' ? drive_c : drive_d;
  fs::path host;
  try {
    host = winpath::ToHost(normal);
  } catch (const qorv::platform::Error&) {
    return;  // a name Windows cannot hold
  }
  FUZZ_CHECK(Below(host, drive.root));
  // Nothing exists on the empty drives, so every component keeps its case.
  if (drive.letter == 'C') FUZZ_CHECK(winpath::ToWindows(host) == WithoutTrailingSeparator(normal));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "qorv-winpath-fuzz-XXXXXX").string();
  scratch = mkdtemp(pattern.data());
  std::atexit(RemoveScratch);
  fs::path prefix = scratch / "prefix";
  drive_c = {'C', prefix / "drive_c"};
  drive_d = {'D', scratch / "outside"};
  fs::create_directories(drive_c.root);
  fs::create_directories(drive_d.root);
  fs::create_directories(prefix / "dosdevices");
  fs::create_symlink(drive_d.root, prefix / "dosdevices" / "d:");
  drive_d.root = prefix / "dosdevices" / "d:";
  setenv("QORV_PREFIX", prefix.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view path(reinterpret_cast<const char*>(data), size);
  winpath::IsValidName(path);
  std::string normal;
  try {
    normal = winpath::Normalize(path);
  } catch (const qorv::platform::Error&) {
    return 0;
  }
  FUZZ_CHECK(winpath::IsAbsolute(normal));
  FUZZ_CHECK(winpath::Normalize(normal) == normal);
  // Z: is the machine's own root; its folders are not ours to search.
  if (normal[0] == 'C' || normal[0] == 'D') CheckMapping(normal);
  return 0;
}
