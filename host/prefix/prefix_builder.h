#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qorv::host {

// Built programs a prefix receives; a path that does not exist is left out.
struct InstallablePrograms {
  std::vector<std::filesystem::path> plugins;  // <Name>.dll, installed as Plugins\<Name>.dll
  std::filesystem::path cmd;                   // the stand-in cmd.exe
  // The shared libraries the plug-ins, cmd.exe and zip.exe use, installed beside each.
  std::vector<std::filesystem::path> libraries;
  std::filesystem::path zip;  // the stand-in zip.exe, in the tool folder
};

// Lays out the prefix that QORV_PREFIX names: drive C: with the host installation, the
// stand-in cmd.exe, the tool programs as links to the machine's own, the locale they run
// in (CompileChildLocale), the stand-in zip.exe among them, the Windows folders and the host's
// settings files with every installed plug-in active. Running it again over an existing prefix adds
// what is missing and updates the built programs (plug-ins, cmd.exe, zip.exe); settings, drive
// links and tool programs the user has changed are kept.
class PrefixBuilder {
 public:
  explicit PrefixBuilder(InstallablePrograms programs) : programs_(std::move(programs)) {}

  // Returns the file names of the installed plug-ins.
  std::vector<std::string> Build() const;

 private:
  void MakeDrives() const;
  void MakeFolders() const;
  std::vector<std::string> InstallPlugins() const;
  void InstallCmd() const;
  void InstallZip() const;
  void InstallLibraries() const;
  void LinkTools() const;
  void WriteSettings(const std::vector<std::string>& plugins) const;

  InstallablePrograms programs_;
};

}  // namespace qorv::host
