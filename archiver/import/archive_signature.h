#pragma once

#include <optional>
#include <string_view>

// The first bytes each kind of project archive begins with. Checked before the unpacker
// starts: bsdtar reads any format it knows, and a few hundred bytes of another one (a
// recursive gzip, a looping disc image) kept it busy without end.
namespace qorv::carrovan::archive_signature {

// True when the file begins as an archive of the type: "bz2" a bzip2 stream, "zip" a zip
// file's first local header or the end record of an empty zip file (types compared ignoring
// case). False for any other type and for a file that cannot be read.
bool BeginsAs(std::string_view archive_path, std::string_view archive_type);

// The type the file begins as, "bz2" or "zip", whatever its name says; none for a file that
// begins as neither or cannot be read.
std::optional<std::string_view> TypeOf(std::string_view archive_path);

}  // namespace qorv::carrovan::archive_signature
