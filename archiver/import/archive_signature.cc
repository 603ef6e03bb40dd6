/*
 * Checks an archive's first four bytes against the bzip2 or zip signature and finds which of the
 * two types a file begins as.
 */
#include "archiver/import/archive_signature.h"

#include <string>

#include "platform/files/fileapi.h"
#include "platform/text/textcase.h"

namespace qorv::carrovan::archive_signature {
namespace {

using platform::textcase::EqualIgnoringCase;

// "BZh" and the block size, a digit from 1 to 9.
bool IsBzip2Start(std::string_view bytes) {
  return bytes.size() == 4 && bytes.starts_with("BZh") && bytes[3] >= '1' && bytes[3] <= '9';
}

bool IsZipStart(std::string_view bytes) {
  return bytes == std::string_view("PK\x03\x04", 4) || bytes == std::string_view("PK\x05\x06", 4);
}

}  // namespace

bool BeginsAs(std::string_view archive_path, std::string_view archive_type) {
  // Both checks need exactly four bytes, so a shorter start matches no type.
  const std::string start = platform::fileapi::ReadFileStart(archive_path, 4);
  if (EqualIgnoringCase(archive_type, "bz2")) return IsBzip2Start(start);
  if (EqualIgnoringCase(archive_type, "zip")) return IsZipStart(start);
  return false;
}

std::optional<std::string_view> TypeOf(std::string_view archive_path) {
  // bz2 is tried before zip, and each try reads the file again; the returned view points at a
  // string literal, so it stays valid after the call.
  for (std::string_view type : {"bz2", "zip"}) {
    if (BeginsAs(archive_path, type)) return type;
  }
  return std::nullopt;
}

}  // namespace qorv::carrovan::archive_signature
