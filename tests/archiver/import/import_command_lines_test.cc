/*
 * Checks the exact command strings the import builds to unpack, move members and remove the
 * staging folder, and the fixed list of member moves with their destinations. Each expectation is
 * one literal string or one whole vector, so any change in quoting, flag order, path joining or
 * move order fails a comparison.
 */
#include "archiver/import/import_command_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archiver/import/member_moves.h"

namespace qorv::carrovan {
namespace {

// Only the tool path is left bare. The archive, the target folder and both move paths are each
// wrapped in double quotes, so a space such as the one in "Gala 1.tar.bz2" stays inside one
// argument.
TEST(ImportCommandLinesTest, ToolPathStandsFirstUnquotedAndEveryOtherPathQuoted) {
  EXPECT_EQ(
      import_command_lines::UnpackBz2(R"(C:\GnuWin32\bin\bsdtar.exe)",
                                      R"(D:\Archiv\Gala 1.tar.bz2)", R"(C:\temp\qorv_carrovan)"),
      R"(C:\GnuWin32\bin\bsdtar.exe -xf "D:\Archiv\Gala 1.tar.bz2" -C "C:\temp\qorv_carrovan")");
  EXPECT_EQ(import_command_lines::UnpackZip(R"(C:\bin\unzip.exe)", R"(D:\Gala.zip)",
                                            R"(C:\temp\qorv_carrovan)"),
            R"(C:\bin\unzip.exe "D:\Gala.zip" -d "C:\temp\qorv_carrovan")");
  // Move joins the staging folder directly to the member pattern, which already begins with a
  // backslash. It passes the destination through as given, with its trailing backslash and the
  // unresolved ".." segment.
  EXPECT_EQ(
      import_command_lines::Move(R"(C:\temp\qorv_carrovan)", R"(\stgimage\*.*)",
                                 R"(C:\Q\Plugins\..\Resources\Stage Images\)"),
      R"(cmd.exe /c move /Y "C:\temp\qorv_carrovan\stgimage\*.*" "C:\Q\Plugins\..\Resources\Stage Images\")");
  // rmdir runs with /S and /Q, so the staging folder and everything below it go without a prompt.
  EXPECT_EQ(import_command_lines::RemoveStagingFolder(R"(C:\temp\qorv_carrovan)"),
            R"(cmd.exe /c rmdir /Q /S "C:\temp\qorv_carrovan")");
}

TEST(MemberMovesTest, FifteenMovesInTheirOrder) {
  // The targets mix trailing backslashes: the music folder has none, yet its destination below
  // ends in one. The plug-in folder gets "\..\" appended for most destinations.
  const PlacementTargets targets{
      .plugin_folder = R"(C:\Q\Plugins)",
      .project_folder = R"(C:\Shows\Gala\)",
      .music_folder = R"(C:\Musik)",
      .user_settings_folder = R"(C:\Roaming\Fennoria\Quorvane\)",
      .machine_settings_folder = R"(C:\ProgramData\Fennoria\Quorvane\)",
  };
  std::vector<std::string> moves;
  for (const MemberMove& move : MemberMoves(targets)) {
    moves.push_back(move.Source() + " -> " + move.destination);
  }
  // The eight folder members move as \*.* into folders. The seven etc files move one by one: five
  // go to the folder above the plug-in folder, and the two settings files go to their own settings
  // folders.
  EXPECT_EQ(moves, (std::vector<std::string>{
                       R"(\ddfs\*.* -> C:\Q\Plugins\..\Devices\)",
                       R"(\icons\*.* -> C:\Q\Plugins\..\Devices\Icons\)",
                       R"(\images\*.* -> C:\Q\Plugins\..\Devices\Images\)",
                       R"(\stgimage\*.* -> C:\Q\Plugins\..\Resources\Stage Images\)",
                       R"(\plugins\*.* -> C:\Q\Plugins\..\Plugins\)",
                       R"(\outplugins\*.* -> C:\Q\Plugins\..\)",
                       R"(\project\*.* -> C:\Shows\Gala\)",
                       R"(\music\*.* -> C:\Musik\)",
                       R"(\etc\Quorvane.cfg -> C:\Q\Plugins\..\)",
                       R"(\etc\MIDIRemote.dat -> C:\Q\Plugins\..\)",
                       R"(\etc\DMXInRemote.dat -> C:\Q\Plugins\..\)",
                       R"(\etc\ColorLists.dat -> C:\Q\Plugins\..\)",
                       R"(\etc\GoboLists.dat -> C:\Q\Plugins\..\)",
                       R"(\etc\Qorv_User_Settings.ini -> C:\Roaming\Fennoria\Quorvane\)",
                       R"(\etc\Qorv_Machine_Settings.ini -> C:\ProgramData\Fennoria\Quorvane\)",
                   }));
}

}  // namespace
}  // namespace qorv::carrovan
