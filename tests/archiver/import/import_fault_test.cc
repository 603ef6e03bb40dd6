/*
 * Runs one import per fault case and checks that the installation changes only where the case
 * allows. A case either replaces the configured unpacker with a shell script that stops early or
 * hits a file-size limit, or it makes one file or folder under drive C: read-only. Every case
 * builds the same three-member archive, applies its fault, and passes the expected placed files
 * and message box to ImportAndExpect. Faults() keeps the cases in a function-local static, and
 * FaultPointers() hands their addresses out as test parameters, which stay valid for the whole
 * run.
 */
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/winpath.h"
#include "tests/archiver/import/guarded_import.h"
#include "tests/platform/crafted_tree.h"

namespace qorv::carrovan {
namespace {

namespace fs = std::filesystem;
using qorv::testing::ScratchPrefix;

// Paths relative to drive C:, used in the placed lists to name the members a case still expects to
// arrive.
constexpr const char* kSpot = "Program Files/Quorvane/Devices/Spot.xml";
constexpr const char* kConfiguration = "Program Files/Quorvane/Quorvane.cfg";
constexpr const char* kProject = "Shows/Gala/Gala.stg";

// A fault during one import, and what may come of it.
struct ImportFault {
  const char* name;
  ArchiveKind kind;
  // A shell script standing in for the unpacker, or none; it gets the unpacker's arguments.
  const char* unpacker_script;
  // Made read-only before the import, relative to drive C:.
  const char* read_only;
  // Empty for the unpacker cases, where no member is expected to arrive.
  std::vector<std::string> placed;
  const char* message;
};

// The scripts depend on the argument order of the import's command lines. For bsdtar, $2 is the
// archive and $4 the staging folder (-xf archive -C folder). For unzip, $1 is the archive and $3
// the folder (archive -d folder). The killed cases unpack only ddfs and then kill their own shell.
// The ulimit -f 16 cases cap written file size far below the 1 MiB configuration member.
const std::vector<ImportFault>& Faults() {
  static const std::vector<ImportFault> faults{
      {"BsdtarKilledHalfway",
       ArchiveKind::kBz2,
       "/usr/bin/bsdtar -xf \"$2\" -C \"$4\" ddfs\nkill -KILL $$\n",
       nullptr,
       {},
       ImportTest::kUnpackFailed},
      {"UnzipKilledHalfway",
       ArchiveKind::kZip,
       "/usr/bin/unzip -q \"$1\" 'ddfs/*' -d \"$3\"\nkill -KILL $$\n",
       nullptr,
       {},
       ImportTest::kUnpackFailed},
      {"DiskFullUnderBsdtar",
       ArchiveKind::kBz2,
       "ulimit -f 16\nexec /usr/bin/bsdtar \"$@\"\n",
       nullptr,
       {},
       ImportTest::kUnpackFailed},
      {"DiskFullUnderUnzip",
       ArchiveKind::kZip,
       "ulimit -f 16\nexec /usr/bin/unzip \"$@\"\n",
       nullptr,
       {},
       ImportTest::kUnpackFailed},
      {"ReadOnlyDestinationFile",
       ArchiveKind::kBz2,
       nullptr,
       kConfiguration,
       {kSpot, kProject},
       R"(msgbox "Fehler" "Folgende Teile wurden nicht übernommen: etc\Quorvane.cfg" -> ok)"},
      {"ReadOnlyProjectFile",
       ArchiveKind::kZip,
       nullptr,
       kProject,
       {kSpot, kConfiguration},
       R"(msgbox "Fehler" "Folgende Teile wurden nicht übernommen: project" -> ok)"},
      {"ReadOnlyProjectFolder",
       ArchiveKind::kBz2,
       nullptr,
       "Shows/Gala",
       {kSpot, kConfiguration},
       R"(msgbox "Fehler" "Folgende Teile wurden nicht übernommen: project" -> ok)"},
  };
  return faults;
}

// Names each instantiated test after its case, so every name in the table must be a unique, valid
// test-name identifier.
std::string FaultName(const ::testing::TestParamInfo<const ImportFault*>& info) {
  return info.param->name;
}

class ImportFaultTest : public GuardedImportTest,
                        public ::testing::WithParamInterface<const ImportFault*> {
 protected:
  // The configured unpacker becomes the script.
  void StandInUnpacker(ArchiveKind kind, const std::string& script) {
    // The script sits under the scratch folder, outside drive C:, and is stored in the settings by
    // its Windows path.
    const fs::path path = prefix.folder() / "tools" / "unpacker";
    ScratchPrefix::Write(path, "#!/bin/sh\n" + script);
    // fs::permissions replaces the bits by default, so the owner gets read, write and execute and
    // all other bits go.
    fs::permissions(path, fs::perms::owner_all);
    // Only the key for this case's archive kind is overwritten. The other tool keeps the path the
    // fixture stored.
    Store("Paths", kind == ArchiveKind::kBz2 ? "bsdtar" : "unzip",
          platform::winpath::ToWindows(path));
  }
};

// Pointers into the static table rather than copies, so each test parameter refers to the one
// table entry.
std::vector<const ImportFault*> FaultPointers() {
  std::vector<const ImportFault*> pointers;
  for (const ImportFault& fault : Faults()) pointers.push_back(&fault);
  return pointers;
}

TEST_P(ImportFaultTest, InstallationUnchangedWhereNothingWasMeantToChange) {
  const ImportFault& fault = *GetParam();
  ScratchPrefix::Write(ProjectFolder() / "Gala.stg", "this installation's project");
  archive.Add("ddfs/Spot.xml", "spot");
  // 1 << 20 bytes of 'c', far larger than the 16-block file limit the disk-full scripts set.
  archive.Add("etc/Quorvane.cfg", std::string(1 << 20, 'c'));
  archive.Add("project/Gala.stg", "imported project");
  const fs::path packed = archive.Pack(fault.kind, "fault");
  // Only the unpacker cases have a script; the read-only cases use the real tools.
  if (fault.unpacker_script) StandInUnpacker(fault.kind, fault.unpacker_script);
  // A folder's permissions bind every user but root; its immutable flag binds root too.
  const bool read_only_folder =
      fault.read_only && fs::is_directory(prefix.drive_c() / fault.read_only);
  // The write bits are cleared for a file and a folder alike. A file case relies on these bits
  // alone.
  if (fault.read_only) {
    fs::permissions(prefix.drive_c() / fault.read_only,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  if (read_only_folder) {
    ASSERT_TRUE(qorv::testing::SetFileFlags(prefix.drive_c() / fault.read_only, FS_IMMUTABLE_FL));
  }

  // Each case expects exactly one message box line: the case's own message.
  ImportAndExpect(packed, fault.placed, {fault.message});
  // Whatever the fault, the staging folder must be gone afterwards.
  EXPECT_FALSE(fs::exists(StagingFolder()));
  // The flag is cleared so the folder can be changed and removed again after the test.
  if (read_only_folder) qorv::testing::ClearFileFlags(prefix.drive_c() / fault.read_only);
}

// ValuesIn reads FaultPointers() once, when the suite is registered.
INSTANTIATE_TEST_SUITE_P(Faults, ImportFaultTest, ::testing::ValuesIn(FaultPointers()), FaultName);

}  // namespace
}  // namespace qorv::carrovan
