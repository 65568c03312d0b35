// Golden displayed frames: the CRC-32 of the frame as the display shows it (640 x 480 RGB
// through the DAC), checked against a small text file of "<name> <CRC>" lines beside the test.
// With U5_UPDATE_GOLDEN set the file is rewritten with this run's values (the other entries
// kept); with U5_SAVE_FRAMES naming a directory each frame is also saved there as
// "<name>.png" for a person to look at.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/crc32.h"
#include "platform/display.h"
#include "platform/png.h"

class FrameGolden {
 public:
  explicit FrameGolden(std::string path) : path_(std::move(path)) {
    std::ifstream in(path_);
    std::string name, crc;
    while (in >> name >> crc) values_[name] = uint32_t(std::stoul(crc, nullptr, 16));
  }
  ~FrameGolden() {
    if (!Updating() || !changed_) return;
    std::ofstream out(path_, std::ios::trunc);
    for (const auto& [name, crc] : values_) {
      char line[96];
      std::snprintf(line, sizeof line, "%s %08X\n", name.c_str(), unsigned(crc));
      out << line;
    }
  }
  static bool Updating() { return std::getenv("U5_UPDATE_GOLDEN") != nullptr; }

  // The displayed frame's CRC; saved as "<name>.png" when asked.
  static uint32_t FrameCrc(const char* name) {
    const std::vector<uint8_t> rgb = DisplayFrameRgb();
    if (const char* dir = std::getenv("U5_SAVE_FRAMES"))
      PngWriteRgb((std::string(dir) + "/" + name + ".png").c_str(), 640, 480, rgb.data());
    return Crc32Update(0, rgb.data(), int32_t(rgb.size()));
  }
  // The displayed frame against its recorded value; its CRC.
  uint32_t Check(const char* name) {
    const uint32_t crc = FrameCrc(name);
    if (Updating()) {
      values_[name] = crc;
      changed_ = true;
      return crc;
    }
    auto it = values_.find(name);
    if (it == values_.end())
      ADD_FAILURE() << name << " has no golden CRC; run with U5_UPDATE_GOLDEN=1";
    else
      EXPECT_EQ(crc, it->second) << name;
    return crc;
  }

 private:
  std::string path_;
  std::map<std::string, uint32_t> values_;
  bool changed_ = false;
};
