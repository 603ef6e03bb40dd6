#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/archiver/import/crafted_tar.h"

namespace qorv::carrovan {

enum class ArchiveKind { kBz2, kZip };

// "bz2" or "zip", for test names and archive file names.
std::string KindName(ArchiveKind kind);
// ".tar.bz2" or ".zip".
std::string ArchiveExtension(ArchiveKind kind);

// A staging tree in the layout of a project archive, its ten folders made, packed by the
// real bsdtar or zip. Also makes what no export would: links and members outside the tree.
class ProjectArchive {
 public:
  explicit ProjectArchive(std::filesystem::path work_folder);

  // A file of the tree, by its member path ("ddfs/Spot.xml").
  void Add(const std::string& member, const std::string& content) const;
  // A symbolic link of the tree, stored as a link in both kinds.
  void AddLink(const std::string& member, const std::filesystem::path& target) const;
  // settings.ini with its two keys, as the export writes it.
  void WriteSettings(const std::string& project_name, const std::string& stage_image_name) const;

  // Packs the top-level names that exist, then `extra` names as given (relative to the
  // tree, such as "../outside.txt", or absolute), into the work folder; returns the
  // archive's host path.
  std::filesystem::path Pack(ArchiveKind kind, const std::string& base_name,
                             const std::vector<std::string>& extra = {}) const;

  // Packs exactly the entries, in their order and as they are written, into the work
  // folder; returns the archive's host path. A zip archive holds no hard links.
  std::filesystem::path PackEntries(ArchiveKind kind, const std::string& base_name,
                                    const std::vector<TarEntry>& entries) const;

  // The archive foreign_archives.py writes as the program `maker` would ("pax", "gnutar",
  // "ansitar", "utf8zip", "oemzip"), into the work folder; returns its host path.
  std::filesystem::path PackForeign(const std::string& maker, ArchiveKind kind) const;

  const std::filesystem::path& tree() const { return tree_; }

 private:
  std::filesystem::path work_;
  std::filesystem::path tree_;
};

}  // namespace qorv::carrovan
