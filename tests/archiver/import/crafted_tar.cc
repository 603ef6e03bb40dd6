/*
 * Builds uncompressed ustar archives byte by byte from TarEntry values. Header fills a zeroed
 * 512-byte block at the fixed ustar offsets, with numbers as zero-padded octal and the checksum
 * written last. UstarArchive joins each header, a file's bytes padded to a block, and two zero
 * blocks.
 */
#include "tests/archiver/import/crafted_tar.h"

#include <cstdio>
#include <numeric>
#include <stdexcept>

namespace qorv::carrovan {
namespace {

constexpr std::size_t kBlock = 512;

void Put(std::string& header, std::size_t offset, std::size_t width, const std::string& text) {
  // A longer text throws rather than spill into the next field; a shorter one leaves the field's
  // tail as the zeros the block began with.
  if (text.size() > width) throw std::length_error("tar field too long: " + text);
  header.replace(offset, text.size(), text);
}

std::string Octal(unsigned long value, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*lo", digits, value);
  return text;
}

std::string Header(const TarEntry& entry) {
  std::string header(kBlock, '\0');
  const bool has_data = entry.type == TarEntry::kFile;
  Put(header, 0, 100, entry.name);
  Put(header, 100, 8, Octal(entry.mode, 7));
  Put(header, 108, 8, Octal(0, 7));
  Put(header, 116, 8, Octal(0, 7));
  Put(header, 124, 12, Octal(has_data ? entry.content.size() : 0, 11));
  Put(header, 136, 12, Octal(0, 11));
  header[156] = entry.type;
  if (!has_data) Put(header, 157, 100, entry.content);
  Put(header, 257, 6, std::string("ustar", 6));
  Put(header, 263, 2, "00");
  // The checksum is summed with its own field as eight spaces, over the bytes taken as unsigned.
  Put(header, 148, 8, "        ");
  const unsigned sum = std::accumulate(header.begin(), header.end(), 0u,
                                       [](unsigned s, char c) { return s + (unsigned char)c; });
  Put(header, 148, 8, Octal(sum, 6) + std::string(1, '\0') + " ");
  return header;
}

}  // namespace

std::string UstarArchive(const std::vector<TarEntry>& entries) {
  std::string archive;
  for (const TarEntry& entry : entries) {
    archive += Header(entry);
    if (entry.type != TarEntry::kFile) continue;
    archive += entry.content;
    // 5 bytes get 507 zeros; 512 bytes get none, since the outer modulo turns 512 into 0.
    archive.append((kBlock - entry.content.size() % kBlock) % kBlock, '\0');
  }
  archive.append(2 * kBlock, '\0');
  return archive;
}

}  // namespace qorv::carrovan
