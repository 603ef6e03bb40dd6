/*
 * Checks which alternative images ReadStageFile takes from a stage file's Device sections, with
 * the DeviceCount value of the General section setting how many devices are read.
 */
#include "archiver/export/project_gathering.h"

#include <gtest/gtest.h>

#include "tests/platform/scratch_prefix.h"

namespace qorv::carrovan::gathering {
namespace {

class ReadStageFileTest : public ::testing::Test {
 protected:
  // Writes Fest.stg where the project's base filename points and returns only the alternative
  // images. The count is spliced in as raw text, so malformed values reach the parser.
  std::vector<std::string> ImagesWithCount(std::string_view count) {
    prefix_.Write(prefix_.drive_c() / "Shows" / "Fest.stg",
                  "[General]\r\nDeviceCount=" + std::string(count) +
                      "\r\n[Device3]\r\nALTIMAGE=drei.png\r\n[ device1 ]\r\nALTIMAGE=eins.png\r\n"
                      "[Device02]\r\nALTIMAGE=nie.png\r\n[Device2]\r\n[Device5]\r\nALTIMAGE=\r\n");
    return ReadStageFile({.name = "Fest",
                          .base_filename = "C:\\Shows\\Fest",
                          .folder = "C:\\Shows\\",
                          .base_name = "Fest"})
        .alternative_images;
  }

  testing::ScratchPrefix prefix_;
};

TEST_F(ReadStageFileTest, ImagesComeFromTheDeviceSectionsUpToTheCountWhateverItsSize) {
  using Images = std::vector<std::string>;
  // The result follows device numbers, not file order. "[ device1 ]" matches despite its spaces
  // and case, Device02 does not count as device 2, and Device2 has no image.
  EXPECT_EQ(ImagesWithCount("3"), (Images{"eins.png", "drei.png"}));
  // The largest int count gives the same two images, and the empty ALTIMAGE of Device5 adds
  // nothing.
  EXPECT_EQ(ImagesWithCount("2147483647"), (Images{"eins.png", "drei.png"}));
  EXPECT_EQ(ImagesWithCount("2"), (Images{"eins.png"}));
  // Zero, negative, out-of-range and non-numeric counts all yield no images.
  for (const char* none : {"0", "-2147483648", "99999999999", "zwei"}) {
    EXPECT_EQ(ImagesWithCount(none), Images{}) << none;
  }
}

}  // namespace
}  // namespace qorv::carrovan::gathering
