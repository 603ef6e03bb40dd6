/*
 * Builds PNG and WAV files byte by byte, without any codec library. FramedPng writes the signature
 * and then the IHDR, IDAT and IEND chunks. AppendChunk frames each chunk with a big-endian length
 * and a CRC-32 over its type and data. The pixel data is raw RGB scanlines, which StoredZlib wraps
 * in uncompressed deflate blocks followed by an Adler-32 trailer. ToneWav writes a 44-byte RIFF
 * header followed by 8-bit square-wave samples.
 */
#include "host/prefix/sample_media.h"

#include <algorithm>
#include <array>

namespace qorv::host {
namespace {

void AppendBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void AppendLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t Crc32(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> entries{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      // The reflected CRC-32 table that PNG chunks use, built once on the first call.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

uint32_t Adler32(std::string_view bytes) {
  uint32_t a = 1;
  uint32_t b = 0;
  for (unsigned char byte : bytes) {
    // Both sums are reduced modulo 65521 at every step, so neither overflows 32 bits.
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void AppendChunk(std::string& png, std::string_view type, std::string_view data) {
  AppendBigEndian(png, static_cast<uint32_t>(data.size()));
  const std::string typed = std::string(type).append(data);
  png += typed;
  AppendBigEndian(png, Crc32(typed));
}

// A zlib stream of uncompressed deflate blocks: no compressor needed for tiny images.
std::string StoredZlib(std::string_view raw) {
  constexpr size_t kMaxBlock = 65535;
  // The two-byte zlib header; the stored blocks and the checksum follow it.
  std::string out = "\x78\x01";
  size_t offset = 0;
  // A do-while, so even empty input gets one final block of length 0.
  do {
    const size_t length = std::min(kMaxBlock, raw.size() - offset);
    const bool last = offset + length == raw.size();
    // Bit 0 of the block header marks the last block, and zero type bits mean a stored block. LEN
    // and its ones' complement NLEN follow, little-endian: a length of 10 gives 0A 00 F5 FF.
    out += static_cast<char>(last ? 1 : 0);
    AppendLittleEndian(out, static_cast<uint32_t>(length), 2);
    AppendLittleEndian(out, static_cast<uint32_t>(~length & 0xFFFF), 2);
    out.append(raw.substr(offset, length));
    offset += length;
  } while (offset < raw.size());
  AppendBigEndian(out, Adler32(raw));
  return out;
}

Rgb Lighter(Rgb colour) {
  // Moves each channel halfway towards 255 with integer division: 100 becomes 100 + 77 = 177, and
  // 255 stays 255.
  auto lift = [](uint8_t c) { return static_cast<uint8_t>(c + (255 - c) / 2); };
  return {lift(colour.red), lift(colour.green), lift(colour.blue)};
}

std::string Scanlines(int width, int height, Rgb colour) {
  const Rgb frame = Lighter(colour);
  std::string raw;
  for (int y = 0; y < height; ++y) {
    // Each scanline starts with its filter byte, so a row takes 1 + 3 × width bytes.
    raw += '\0';  // filter type none
    for (int x = 0; x < width; ++x) {
      const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      const Rgb pixel = edge ? frame : colour;
      raw += static_cast<char>(pixel.red);
      raw += static_cast<char>(pixel.green);
      raw += static_cast<char>(pixel.blue);
    }
  }
  return raw;
}

}  // namespace

std::string FramedPng(int width, int height, Rgb colour) {
  std::string header;
  AppendBigEndian(header, static_cast<uint32_t>(width));
  AppendBigEndian(header, static_cast<uint32_t>(height));
  header +=
      std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", StoredZlib(Scanlines(width, height, colour)));
  AppendChunk(png, "IEND", "");
  return png;
}

std::string ToneWav(int hertz, int milliseconds) {
  constexpr int kRate = 8000;
  const int samples = kRate * milliseconds / 1000;
  // The number of samples in half a wave, at least 1. 440 Hz gives 8000 / 880 = 9, so the level
  // flips every 9 samples. Any pitch above 4000 Hz flips every sample.
  const int half_period = std::max(1, kRate / (2 * hertz));
  std::string wav = "RIFF";
  // The RIFF size counts everything after this field: 36 header bytes plus one byte per sample.
  AppendLittleEndian(wav, static_cast<uint32_t>(36 + samples), 4);
  wav += "WAVEfmt ";
  AppendLittleEndian(wav, 16, 4);     // format chunk size
  AppendLittleEndian(wav, 1, 2);      // PCM
  AppendLittleEndian(wav, 1, 2);      // mono
  AppendLittleEndian(wav, kRate, 4);  // samples per second
  AppendLittleEndian(wav, kRate, 4);  // bytes per second
  AppendLittleEndian(wav, 1, 2);      // block align
  AppendLittleEndian(wav, 8, 2);      // bits per sample
  wav += "data";
  AppendLittleEndian(wav, static_cast<uint32_t>(samples), 4);
  // The two levels lie 32 below and 32 above 0x80, the midpoint of unsigned 8-bit samples.
  for (int i = 0; i < samples; ++i) wav += static_cast<char>((i / half_period) % 2 ? 0xA0 : 0x60);
  return wav;
}

}  // namespace qorv::host
