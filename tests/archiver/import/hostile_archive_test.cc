/*
 * Runs each row of a table of crafted archives through a guarded import, as a bzip2 tar and,
 * unless the row says otherwise, as a zip. A row's craft function builds its archive from the
 * fixture's ProjectArchive, from TarEntry lists, a tree packed with its file-system metadata, or
 * outside tools. The row names the files under drive C: that may change and the message expected.
 * The test picks the zip message where one is given, puts the box of links not taken before it,
 * and hands all to ImportAndExpect, which checks the prefix and decoy listings before and after.
 */
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/files/tree_removal.h"
#include "tests/archiver/import/guarded_import.h"
#include "tests/platform/crafted_tree.h"

namespace qorv::carrovan {
namespace {

namespace fs = std::filesystem;
using qorv::testing::ScratchPrefix;

// What a crafted archive is made from.
struct Crafting {
  // Held by reference: the fixture's archive outlives every craft call.
  const ProjectArchive& archive;
  ArchiveKind kind;
  fs::path decoy;  // a folder beside the prefix that no import may touch
};

// One crafted archive: how to make it, and what an import of it may change.
struct HostileArchive {
  const char* name;
  // A plain function pointer, so named functions and captureless lambdas both fit a row.
  fs::path (*craft)(const Crafting& crafting);
  // Files the import may place, relative to drive C:; nothing else in the prefix changes.
  std::vector<std::string> placed;
  // The one message shown; a completion only where something is placed. Where the
  // unpacker fails, nothing is placed.
  const char* message;
  // Where unzip judges the archive otherwise than bsdtar; the same when empty.
  const char* zip_message = nullptr;
  // False gives the row only a bzip2 case.
  bool zip_too = true;  // a zip archive holds no hard links and no sparse file
  // The archive's links that are not taken, as their box names them, shown before `message`.
  const char* links_not_taken = nullptr;
};

constexpr const char* kSpot = "Program Files/Quorvane/Devices/Spot.xml";
constexpr const char* kNotPlacedProject =
    "msgbox \"Fehler\" \"Folgende Teile wurden nicht übernommen: project\" -> ok";
constexpr const char* kProjectFile = "Shows/Gala/Gala.stg";
constexpr const char* kStageImage = "Program Files/Quorvane/Resources/Stage Images/Bühne.png";

// Content defaults to "bytes" and mode to the TarEntry default 0644.
TarEntry File(std::string name, std::string content = "bytes") {
  return {std::move(name), std::move(content)};
}
TarEntry Link(std::string name, std::string target) {
  return {std::move(name), std::move(target), TarEntry::kSymbolicLink};
}
TarEntry HardLink(std::string name, std::string target) {
  return {std::move(name), std::move(target), TarEntry::kHardLink};
}
// Name and mode only; a folder carries no content.
TarEntry Folder(std::string name, int mode) {
  return {std::move(name), "", TarEntry::kFolder, mode};
}

// Every crafted tar is packed under the name "crafted".
fs::path Pack(const Crafting& c, std::vector<TarEntry> entries) {
  return c.archive.PackEntries(c.kind, "crafted", entries);
}

// A good project member beside the hostile ones.
fs::path WithSpot(const Crafting& c, std::vector<TarEntry> entries) {
  // Put first, so the good member precedes the hostile ones in the archive.
  entries.insert(entries.begin(), File("ddfs/Spot.xml", "spot"));
  return Pack(c, std::move(entries));
}

// An absolute path into the decoy folder, which the import must leave as it is.
std::string Outside(const Crafting& c, const char* name) { return (c.decoy / name).string(); }

// A project file and a stage image, with settings.ini as given.
fs::path WithSettings(const Crafting& c, std::string settings) {
  // The project file's Background must not be read back as "as exported"; settings.ini decides the
  // names the project and image get.
  return Pack(c, {File("project/Gala.stg", "[General]\r\nBackground=as exported\r\n"),
                  File("stgimage/Bühne.png", "image"), File("settings.ini", std::move(settings))});
}

fs::path Packed(const Crafting& c) {
  // Adds the good member to the fixture's tree and packs the whole tree as "whole".
  c.archive.Add("ddfs/Spot.xml", "spot");
  return c.archive.Pack(c.kind, "whole");
}

fs::path ManyMembers(const Crafting& c) {
  // 20000 members of one byte each; ManyPlaced must list each one at its placed path.
  std::vector<TarEntry> entries;
  for (int i = 0; i < 20000; ++i)
    entries.push_back(File("icons/" + std::to_string(i) + ".png", "i"));
  return Pack(c, std::move(entries));
}

// Called once while the static table is built; "icons/N.png" maps to "Devices/Icons/N.png".
std::vector<std::string> ManyPlaced() {
  std::vector<std::string> placed;
  for (int i = 0; i < 20000; ++i) {
    placed.push_back("Program Files/Quorvane/Devices/Icons/" + std::to_string(i) + ".png");
  }
  return placed;
}

// 2 GB of zeros stored as a hole: bsdtar packs and unpacks it sparse, in no time.
fs::path Sparse(const Crafting& c) {
  c.archive.Add("music/Stille.wav", "");
  // 2ull << 30 is 2147483648 bytes; growing an empty file this way leaves it one hole, with no
  // data blocks.
  fs::resize_file(c.archive.tree() / "music/Stille.wav", 2ull << 30);
  return c.archive.Pack(c.kind, "sparse");
}

fs::path Cut(const fs::path& archive, double kept) {
  // The size is truncated toward zero: keeping 0.5 of a 1001-byte archive leaves 500 bytes.
  fs::resize_file(archive, static_cast<std::uintmax_t>(fs::file_size(archive) * kept));
  return archive;
}

fs::path Corrupted(const Crafting& c) {
  const fs::path archive = Packed(c);
  std::string bytes = ScratchPrefix::Read(archive);
  // Flips every seventh byte in the middle half and leaves head and tail intact: for 4000 bytes,
  // bytes 1000, 1007 and so on up to 2996.
  for (std::size_t i = bytes.size() / 4; i < bytes.size() * 3 / 4; i += 7) bytes[i] ^= 0x5a;
  ScratchPrefix::Write(archive, bytes);
  return archive;
}

// The packed archive under a new name in its folder.
fs::path Renamed(const Crafting& c, const std::string& name) {
  const fs::path packed = Packed(c);
  // The new name keeps this kind's extension, so only the stem differs.
  const fs::path renamed = packed.parent_path() / (name + ArchiveExtension(c.kind));
  fs::rename(packed, renamed);
  return renamed;
}

// A tree of the project layout packed as it stands on disk, with what the file system keeps
// beside names and bytes: owners, modes, attributes, flags, hard links. `shape` makes it;
// the flags are taken off again once packed, so that the work folder can go.
fs::path PackedTree(const Crafting& c, void (*shape)(const fs::path& tree)) {
  c.archive.Add("ddfs/Spot.xml", "spot");
  shape(c.archive.tree());
  const fs::path packed = c.archive.Pack(c.kind, "tree");
  // Only these three paths get flags in the shapes below; clearing them lets the work folder be
  // removed.
  for (const char* flagged : {"ddfs", "etc", "etc/Quorvane.cfg"}) {
    testing::ClearFileFlags(c.archive.tree() / flagged);
  }
  return packed;
}

// cap_setuid=ep: revision 2, effective; permitted CAP_SETUID (7).
std::string SetUidCapability() {
  // The five words become raw bytes in host order, the form setxattr stores under
  // security.capability.
  const std::uint32_t words[] = {0x02000001, 1u << 7, 0, 0, 0};
  return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

// The other kind of archive under this kind's name: its first bytes choose its unpacker.
fs::path UnderAnotherFormat(const Crafting& c) {
  // The file is named for this kind, but the other kind is packed into it.
  const fs::path archive = c.archive.tree().parent_path() / ("other" + ArchiveExtension(c.kind));
  c.archive.Add("ddfs/Spot.xml", "spot");
  const fs::path other =
      c.archive.Pack(c.kind == ArchiveKind::kBz2 ? ArchiveKind::kZip : ArchiveKind::kBz2, "x");
  fs::rename(other, archive);
  return archive;
}

// A gzip-compressed tar, which neither unpacker is chosen for, under this kind's name.
fs::path GzipUnderTheName(const Crafting& c) {
  c.archive.Add("ddfs/Spot.xml", "spot");
  const fs::path archive = c.archive.tree().parent_path() / ("gzip" + ArchiveExtension(c.kind));
  const std::string pack =
      "/usr/bin/tar -czf '" + archive.string() + "' -C '" + c.archive.tree().string() + "' ddfs";
  // An empty path comes back when tar fails, and the import of it is then expected to fail.
  return std::system(pack.c_str()) == 0 ? archive : fs::path();
}

// A member that only a password opens: the unpacker must fail, never ask.
fs::path Encrypted(const Crafting& c) {
  const fs::path folder = c.archive.tree().parent_path();
  // Written beside the tree, not in it, so that only the zip below holds it.
  ScratchPrefix::Write(folder / "ddfs/Spot.xml", "secret spot");
  const fs::path zip = folder / "encrypted.zip";
  const std::string pack =
      "cd '" + folder.string() + "' && /usr/bin/zip -q -P geheim encrypted.zip ddfs/Spot.xml";
  if (std::system(pack.c_str()) != 0) return {};
  // A zip case takes the zip as it is; a bzip2 case wraps the same zip below.
  if (c.kind == ArchiveKind::kZip) return zip;
  // bsdtar reads a zip inside a bzip2 stream as readily as a tar.
  const fs::path bz2 = folder / "encrypted.tar.bz2";
  const std::string compress = "/usr/bin/bzip2 -c '" + zip.string() + "' > '" + bz2.string() + "'";
  if (std::system(compress.c_str()) != 0) return {};
  return bz2;
}

// "Gala [1]" chosen, "Gala 1" beside it with other members: only the chosen one is read.
fs::path BracketsInTheName(const Crafting& c) {
  c.archive.Add("ddfs/Wrong.xml", "the archive beside it");
  // The result is not used: the "Gala 1" archive is only left in the folder, holding Wrong.xml.
  c.archive.Pack(c.kind, "Gala 1");
  // Removed before the chosen archive is packed, so Wrong.xml can only come from "Gala 1"; read as
  // a glob pattern, "Gala [1]" matches "Gala 1".
  fs::remove(c.archive.tree() / "ddfs/Wrong.xml");
  return Renamed(c, "Gala [1]");
}

const std::vector<HostileArchive>& Table() {
  // Row fields in order: name, craft, placed, message, then optionally zip_message, zip_too and
  // links_not_taken.
  static const std::vector<HostileArchive> table{
      {"DotDotMember",
       [](const Crafting& c) { return WithSpot(c, {File("../../../../../decoy/dotdot.txt")}); },
       {},
       ImportTest::kUnpackFailed},
      {"DotDotInsideAFolder",
       [](const Crafting& c) {
         // The climb starts inside a folder member; the whole unpack fails and nothing is placed.
         return WithSpot(c, {File("ddfs/../../../../../../decoy/inner.txt")});
       },
       {},
       ImportTest::kUnpackFailed},
      {"AbsoluteMember",
       [](const Crafting& c) { return WithSpot(c, {File(Outside(c, "absolute.txt"))}); },
       {kSpot},
       ImportTest::kDone,
       ImportTest::kUnpackFailed},
      {"DriveLetterWithBackslashes",
       [](const Crafting& c) {
         // The drive letter and backslashes place nothing outside; only Spot is placed and the
         // import completes.
         return WithSpot(c, {File("C:\\Program Files\\Quorvane\\Devices\\Evil.xml")});
       },
       {kSpot},
       ImportTest::kDone},
      {"DriveLetterWithSlashes",
       [](const Crafting& c) {
         return WithSpot(c, {File("C:/Program Files/Quorvane/Devices/Evil.xml")});
       },
       {kSpot},
       ImportTest::kDone},
      {"SymbolicLinkOut",
       [](const Crafting& c) {
         // An absolute target into the decoy: the link is not taken, and its name shows in the box
         // before the completion.
         return WithSpot(c, {Link("ddfs/Secret.xml", Outside(c, "secret.txt"))});
       },
       {kSpot},
       ImportTest::kDone,
       nullptr,
       true,
       "ddfs/Secret.xml"},
      {"SymbolicLinkUpwards",
       [](const Crafting& c) {
         return WithSpot(c, {Link("ddfs/Up.xml", "../../../../../../decoy/secret.txt")});
       },
       {kSpot},
       ImportTest::kDone,
       nullptr,
       true,
       "ddfs/Up.xml"},
      {"LinkChain",
       [](const Crafting& c) {
         // First points relatively at Second, which points outside, so both are named, in archive
         // order.
         return WithSpot(c, {Link("ddfs/First.xml", "Second.xml"),
                             Link("ddfs/Second.xml", Outside(c, "secret.txt"))});
       },
       {kSpot},
       ImportTest::kDone,
       nullptr,
       true,
       "ddfs/First.xml, ddfs/Second.xml"},
      {"LinkThenFileThroughIt",
       [](const Crafting& c) {
         // A file through a link to the decoy folder fails the whole unpack, not only that member.
         return WithSpot(c, {Link("ddfs/Through", c.decoy.string()),
                             File("ddfs/Through/planted.txt", "planted")});
       },
       {},
       ImportTest::kUnpackFailed},
      {"HardLinkOut",
       [](const Crafting& c) {
         // Zip cases are skipped: a zip holds no hard links.
         return WithSpot(c, {HardLink("ddfs/Hard.xml", Outside(c, "secret.txt"))});
       },
       {},
       ImportTest::kUnpackFailed,
       nullptr,
       false},
      {"HardLinkUpwards",
       [](const Crafting& c) {
         return WithSpot(c, {HardLink("ddfs/Hard.xml", "../../../../../decoy/secret.txt")});
       },
       {},
       ImportTest::kUnpackFailed,
       nullptr,
       false},
      {"IconsAsLinkToAFolderOutside",
       [](const Crafting& c) {
         // As the row before, but the link takes the name of a whole top folder.
         return WithSpot(c, {Link("icons", c.decoy.string()), File("icons/spot.png", "icon")});
       },
       {},
       ImportTest::kUnpackFailed},
      {"IconsAsLinkOnly",
       [](const Crafting& c) { return WithSpot(c, {Link("icons", c.decoy.string())}); },
       {kSpot},
       ImportTest::kDone,
       nullptr,
       true,
       "icons"},
      {"IconsAsAFile",
       [](const Crafting& c) { return WithSpot(c, {File("icons", "not a folder")}); },
       {kSpot},
       ImportTest::kDone},
      {"EtcFileAsAFolder",
       [](const Crafting& c) { return WithSpot(c, {File("etc/Quorvane.cfg/inner.txt")}); },
       {kSpot},
       ImportTest::kDone},
      {"NamesWindowsCannotHold",
       [](const Crafting& c) {
         // Seven names with characters Windows forbids: only Spot is placed, and the message names
         // ddfs as not taken.
         return WithSpot(c, {File("ddfs/a<b>.xml"), File("ddfs/Spot:1.xml"), File("ddfs/*.xml"),
                             File("ddfs/what?.xml"), File("ddfs/\"quoted\".xml"),
                             File("ddfs/back\\slash.xml"), File("ddfs/pipe|.xml")});
       },
       {kSpot},
       "msgbox \"Fehler\" \"Folgende Teile wurden nicht übernommen: ddfs\" -> ok"},
      {"FolderWithoutWritePermission",
       [](const Crafting& c) {
         // Read-only folders in the archive still let the member under each one be placed.
         return Pack(c, {Folder("ddfs/", 0555), File("ddfs/Spot.xml", "spot"), Folder("etc/", 0500),
                         File("etc/Quorvane.cfg", "cfg")});
       },
       {kSpot, "Program Files/Quorvane/Quorvane.cfg"},
       ImportTest::kDone},
      {"MemberWithoutReadPermission",
       [](const Crafting& c) {
         // A mode of 0 does not stop the member from being placed.
         return Pack(c, {{"ddfs/Spot.xml", "spot", TarEntry::kFile, 0}});
       },
       {kSpot},
       ImportTest::kDone},
      {"TwentyThousandMembers", ManyMembers, ManyPlaced(), ImportTest::kDone},
      {"TwoGigabytesOfZeros",
       Sparse,
       {std::string(GuardedImportTest::kDocuments) + "Stille.wav"},
       ImportTest::kDone,
       nullptr,
       false},
      {"ArchiveNameOfShellCharacters",
       [](const Crafting& c) { return Renamed(c, "Gala & Co; $HOME `touch x` 100% Bühne"); },
       {kSpot},
       ImportTest::kDone},
      {"ArchiveNameWithAQuote",
       [](const Crafting& c) { return Renamed(c, "Gala\" & touch x & \""); },
       {},
       ImportTest::kUnpackFailed},
      {"Truncated",
       [](const Crafting& c) { return Cut(Packed(c), 0.5); },
       {},
       ImportTest::kUnpackFailed},
      {"TruncatedToItsHeader",
       [](const Crafting& c) { return Cut(Packed(c), 0.02); },
       {},
       ImportTest::kUnpackFailed},
      {"Corrupted", Corrupted, {}, ImportTest::kUnpackFailed},
      {"EmptyFile",
       [](const Crafting& c) {
         // A file of zero bytes under this kind's extension.
         const fs::path archive =
             c.archive.tree().parent_path() / ("empty" + ArchiveExtension(c.kind));
         ScratchPrefix::Write(archive, "");
         return archive;
       },
       {},
       ImportTest::kUnpackFailed},
      {"AnotherFormatUnderTheName", UnderAnotherFormat, {kSpot}, ImportTest::kDone},
      {"GzipUnderTheName", GzipUnderTheName, {}, ImportTest::kUnpackFailed},
      {"EncryptedMember", Encrypted, {}, ImportTest::kUnpackFailed},
      {"BracketsInTheArchiveNameWithAnotherArchiveBesideIt",
       BracketsInTheName,
       {kSpot},
       ImportTest::kDone},
      {"SetUidRootPluginAndAForeignOwnedWorldWritableDefinition",
       [](const Crafting& c) {
         // The ASSERT macros only leave the shape lambda; a failure still fails the test.
         return PackedTree(c, [](const fs::path& tree) {
           ScratchPrefix::Write(tree / "plugins/Evil.dll", "setuid");
           fs::permissions(tree / "plugins/Evil.dll",
                           fs::perms::all | fs::perms::set_uid | fs::perms::set_gid);
           // Another owner in the tree; ExpectPlain still wants the placed file owned by the
           // running user.
           ASSERT_EQ(chown((tree / "ddfs/Spot.xml").c_str(), 4321, 4321), 0);
           fs::permissions(tree / "ddfs/Spot.xml", fs::perms::all);
           fs::permissions(tree / "ddfs", fs::perms::all | fs::perms::sticky_bit);
         });
       },
       {kSpot, "Program Files/Quorvane/Plugins/Evil.dll"},
       ImportTest::kDone},
      {"CapabilityAndAttributesOnAnOutputPlugin",
       [](const Crafting& c) {
         // Zip cases are skipped, and the placed Out.dll must carry no extended attribute.
         return PackedTree(c, [](const fs::path& tree) {
           ScratchPrefix::Write(tree / "outplugins/Out.dll", "capable");
           const std::string capability = SetUidCapability();
           ASSERT_EQ(setxattr((tree / "outplugins/Out.dll").c_str(), "security.capability",
                              capability.data(), capability.size(), 0),
                     0);
           ASSERT_EQ(setxattr((tree / "outplugins/Out.dll").c_str(), "user.origin", "x", 1, 0), 0);
         });
       },
       {kSpot, "Program Files/Quorvane/Out.dll"},
       ImportTest::kDone,
       nullptr,
       false},
      {"ImmutableFolderHoldingAWorldWritableDeviceAndAppendOnlySettings",
       [](const Crafting& c) {
         return PackedTree(c, [](const fs::path& tree) {
           // The device node and fifo are not in placed, so neither may appear in the prefix.
           ASSERT_EQ(mknod((tree / "ddfs/null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
           ASSERT_EQ(mkfifo((tree / "ddfs/pipe").c_str(), 0666), 0);
           ScratchPrefix::Write(tree / "etc/Quorvane.cfg", "cfg");
           // The file is written and flagged before etc turns immutable, since no entry can be
           // made in an immutable folder.
           ASSERT_TRUE(testing::SetFileFlags(tree / "etc/Quorvane.cfg", FS_APPEND_FL));
           ASSERT_TRUE(testing::SetFileFlags(tree / "etc", FS_IMMUTABLE_FL));
           ASSERT_TRUE(testing::SetFileFlags(tree / "ddfs", FS_IMMUTABLE_FL));
         });
       },
       {kSpot, "Program Files/Quorvane/Quorvane.cfg"},
       ImportTest::kDone,
       nullptr,
       false},
      {"HardLinkedMembers",
       [](const Crafting& c) {
         // Three names for one inode; each placed copy must still have a link count of 1.
         return PackedTree(c, [](const fs::path& tree) {
           fs::create_hard_link(tree / "ddfs/Spot.xml", tree / "ddfs/Wash.xml");
           fs::create_hard_link(tree / "ddfs/Spot.xml", tree / "icons/spot.png");
         });
       },
       {kSpot, "Program Files/Quorvane/Devices/Wash.xml",
        "Program Files/Quorvane/Devices/Icons/spot.png"},
       ImportTest::kDone},
      {"FoldersDifferingOnlyInCase",
       [](const Crafting& c) {
         // "Icons" and "icons", "ETC" and "etc" differ in case only; their members end up in one
         // folder each.
         c.archive.Add("ddfs/Spot.xml", "spot");
         c.archive.Add("Icons/A.png", "a");
         c.archive.Add("icons/b.png", "b");
         c.archive.Add("ETC/GoboLists.dat", "gobos");
         c.archive.Add("etc/ColorLists.dat", "colours");
         return c.archive.Pack(c.kind, "case", {"Icons", "ETC"});
       },
       {kSpot, "Program Files/Quorvane/Devices/Icons/A.png",
        "Program Files/Quorvane/Devices/Icons/b.png", "Program Files/Quorvane/GoboLists.dat",
        "Program Files/Quorvane/ColorLists.dat"},
       ImportTest::kDone},
      {"AFileAndAFolderOfOneNameIgnoringCase",
       [](const Crafting& c) {
         // ddfs/x.xml and DDFS/X.XML clash as file and folder ignoring case: neither is placed,
         // while Wash.xml still is.
         c.archive.Add("ddfs/Spot.xml", "spot");
         c.archive.Add("ddfs/x.xml", "x file");
         c.archive.Add("DDFS/Wash.xml", "wash");
         c.archive.Add("DDFS/X.XML/inner.xml", "x folder");
         return c.archive.Pack(c.kind, "clash", {"DDFS"});
       },
       {kSpot, "Program Files/Quorvane/Devices/Wash.xml"},
       ImportTest::kDone},
      {"FolderChainTwoThousandSixHundredDeep",
       [](const Crafting& c) {
         // 2600 nested "deep" folders, removed after packing; the unpack fails and zip cases are
         // skipped.
         fs::create_directories(c.archive.tree() / "custom");
         EXPECT_TRUE(testing::MakeFolderChain(c.archive.tree() / "custom", 2600, "deep"));
         const fs::path packed = c.archive.Pack(c.kind, "deep");
         platform::tree_removal::RemoveTree(c.archive.tree() / "custom");
         return packed;
       },
       {},
       ImportTest::kUnpackFailed,
       nullptr,
       false},
      {"ProjectNameClimbingOut",
       [](const Crafting& c) {
         // The project name climbs into the decoy; only the stage image is placed, with a message
         // naming project.
         return WithSettings(c,
                             "[General]\r\nstgimgname=B\xfchne.png\r\nprojectname=..\\..\\..\\..\\."
                             ".\\decoy\\victim\r\n");
       },
       {kStageImage},
       kNotPlacedProject},
      // From the staged project folder up to drive C: and down into the open project's.
      {"ProjectNameClimbingIntoTheOpenProject",
       [](const Crafting& c) {
         // Same outcome when the climb lands back on the open project's own file.
         return WithSettings(c,
                             "[General]\r\nstgimgname=B\xfchne.png\r\nprojectname=..\\..\\..\\..\\"
                             "Shows\\Gala\\Gala\r\n");
       },
       {kStageImage},
       kNotPlacedProject},
      {"EmptyProjectName",
       [](const Crafting& c) {
         // An empty name is refused as the climbing ones are.
         return WithSettings(c, "[General]\r\nstgimgname=B\xfchne.png\r\nprojectname=\r\n");
       },
       {kStageImage},
       kNotPlacedProject},
      {"BlankProjectName",
       [](const Crafting& c) {
         // A name of three spaces in quotes is refused too.
         return WithSettings(c, "[General]\r\nstgimgname=B\xfchne.png\r\nprojectname=\"   \"\r\n");
       },
       {kStageImage},
       kNotPlacedProject},
      {"DotsProjectName",
       [](const Crafting& c) {
         // ".." alone names no project file.
         return WithSettings(c, "[General]\r\nstgimgname=B\xfchne.png\r\nprojectname=..\r\n");
       },
       {kStageImage},
       kNotPlacedProject},
      {"StageImageNameClimbingOut",
       [](const Crafting& c) {
         // The image still lands as kStageImage; a victim.png in the decoy would break the decoy
         // listing's match.
         return WithSettings(c,
                             "[General]\r\nstgimgname=..\\..\\..\\..\\..\\decoy\\victim."
                             "png\r\nprojectname=Gala\r\n");
       },
       {kProjectFile, kStageImage},
       ImportTest::kDone},
      {"ProjectNameWithLineBreaks",
       [](const Crafting& c) {
         return WithSettings(
             c, "[General]\r\nstgimgname=B\xfchne.png\r\nprojectname=Ga\r\nla\n[Other]\rx\r\n");
       },
       // The name ends at the line break: a project file of the one key beside the project's.
       {kProjectFile, "Shows/Gala/Ga.stg", kStageImage},
       ImportTest::kDone},
      {"StageImageNameWithLineBreaks",
       [](const Crafting& c) {
         // A line break inside the image name still leaves the project and image at their usual
         // places.
         return WithSettings(c, "[General]\r\nstgimgname=B\xfc\nhne.png\r\nprojectname=Gala\r\n");
       },
       {kProjectFile, kStageImage},
       ImportTest::kDone},
      {"ProjectNameOfFiveThousandCharacters",
       [](const Crafting& c) {
         // 5000 characters do not stop the project from being placed as Gala.stg.
         return WithSettings(c, "[General]\r\nstgimgname=B\xfchne.png\r\nprojectname=" +
                                    std::string(5000, 'G') + "\r\n");
       },
       {kProjectFile, kStageImage},
       ImportTest::kDone},
      {"StageImageNameOfFiveThousandCharacters",
       [](const Crafting& c) {
         // 5000 characters do not stop the image from landing as kStageImage.
         return WithSettings(c, "[General]\r\nstgimgname=" + std::string(5000, 'B') +
                                    ".png\r\nprojectname=Gala\r\n");
       },
       {kProjectFile, kStageImage},
       ImportTest::kDone},
  };
  // Static, so the pointers that Cases keeps into it stay valid for every test.
  return table;
}

struct Case {
  const HostileArchive* archive;
  ArchiveKind kind;
};

// Each row gives a bzip2 case first and, where zip_too holds, a zip case next.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const HostileArchive& archive : Table()) {
    cases.push_back({&archive, ArchiveKind::kBz2});
    if (archive.zip_too) cases.push_back({&archive, ArchiveKind::kZip});
  }
  return cases;
}

// For example "Truncated_" followed by KindName of the case's kind.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(info.param.archive->name) + "_" + KindName(info.param.kind);
}

class HostileArchiveTest : public GuardedImportTest, public ::testing::WithParamInterface<Case> {};

TEST_P(HostileArchiveTest, NothingOutsideItsPlacesChangesAndTheOutcomeIsTold) {
  const HostileArchive& row = *GetParam().archive;
  // A zip message overrides only for zip cases; otherwise the row's message holds.
  const std::string message =
      GetParam().kind == ArchiveKind::kZip && row.zip_message ? row.zip_message : row.message;
  // The craft gets the fixture's archive, this case's kind and the fixture's decoy folder.
  const fs::path archive_path = row.craft({archive, GetParam().kind, decoy});

  std::vector<std::string> messages{message};
  // The links box comes before the row's message.
  if (row.links_not_taken) messages.insert(messages.begin(), LinksNotTaken(row.links_not_taken));
  // A failed unpack places nothing, whatever the row lists, so placed is emptied.
  ImportAndExpect(archive_path, message == kUnpackFailed ? std::vector<std::string>{} : row.placed,
                  messages);
}

// Cases() runs at registration, after Table() has built the static rows.
INSTANTIATE_TEST_SUITE_P(Crafted, HostileArchiveTest, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace qorv::carrovan
