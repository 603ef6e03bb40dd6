#pragma once

#include <cstdint>
#include <string>

// Small valid media files for an example installation, made from nothing.
namespace qorv::host {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

// A PNG image of one colour with a lighter frame, so icons are told apart at a glance.
std::string FramedPng(int width, int height, Rgb colour);

// A WAV file (8 kHz, 8-bit mono) holding a short tone of that pitch.
std::string ToneWav(int hertz, int milliseconds);

}  // namespace qorv::host
