#include "app/program_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/resource_ids.h"

using platform::XpmImage;

namespace {

// An XPM image read back into colour values per pixel.
struct Picture {
  int width = 0;
  int height = 0;
  int colours = 0;
  std::vector<std::string> pixels;  // row by row, one colour value per pixel

  const std::string& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Picture read(XpmImage image) {
  Picture picture;
  int charsPerPixel = 0;
  EXPECT_EQ(std::sscanf(image[0], "%d %d %d %d", &picture.width, &picture.height, &picture.colours, &charsPerPixel), 4);
  EXPECT_EQ(charsPerPixel, 1);
  std::map<char, std::string> palette;
  for (int i = 1; i <= picture.colours; ++i) {
    const std::string line = image[i];
    EXPECT_EQ(line.substr(1, 3), " c ") << line;
    palette[line[0]] = line.substr(4);
  }
  for (int y = 0; y < picture.height; ++y) {
    const std::string row = image[1 + picture.colours + y];
    EXPECT_EQ(static_cast<int>(row.size()), picture.width) << "row " << y;
    for (char key : row) {
      EXPECT_TRUE(palette.contains(key)) << "row " << y;
      picture.pixels.push_back(palette[key]);
    }
  }
  return picture;
}

constexpr char black[] = "#000000";
constexpr char white[] = "#FFFFFF";
constexpr char grey[] = "#808080";

// Each cell between two frame lines: white inside, with a grey symbol.
void expectFramedCells(const Picture& strip, const std::vector<int>& lines, bool across) {
  const int length = across ? strip.width : strip.height;
  const int depth = across ? strip.height : strip.width;
  auto pixel = [&](int along, int side) -> const std::string& {
    return across ? strip.at(along, side) : strip.at(side, along);
  };
  for (int along = 0; along < length; ++along) {
    const bool isLine = std::find(lines.begin(), lines.end(), along) != lines.end();
    EXPECT_EQ(pixel(along, 0), black) << "outer frame at " << along;
    EXPECT_EQ(pixel(along, depth - 1), black) << "outer frame at " << along;
    if (isLine) {
      for (int side = 0; side < depth; ++side) EXPECT_EQ(pixel(along, side), black) << "line " << along;
    } else {
      EXPECT_EQ(pixel(along, 1), white) << "inside at " << along;
    }
  }
  for (std::size_t cell = 0; cell + 1 < lines.size(); ++cell) {
    int greyPixels = 0;
    for (int along = lines[cell] + 1; along < lines[cell + 1]; ++along) {
      for (int side = 1; side < depth - 1; ++side) {
        const std::string& colour = pixel(along, side);
        EXPECT_TRUE(colour == white || colour == grey) << "cell " << cell;
        greyPixels += colour == grey;
      }
    }
    EXPECT_GT(greyPixels, 20) << "cell " << cell << " has no symbol";
  }
}

struct StripCase {
  const char* name;
  int bitmap;
  int width;
  int height;
  std::vector<int> frameLines;  // across the strip's length
  bool across;                  // cells side by side; otherwise one above the other
};

void PrintTo(const StripCase& strip, std::ostream* out) { *out << strip.name; }

class StripBitmap : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripBitmap, IsSixFramedCellsOfAtMost16Colours) {
  const StripCase& c = GetParam();
  const Picture strip = read(programResources().bitmap(c.bitmap));
  EXPECT_EQ(strip.width, c.width);
  EXPECT_EQ(strip.height, c.height);
  EXPECT_LE(strip.colours, 16);
  expectFramedCells(strip, c.frameLines, c.across);
}

INSTANTIATE_TEST_SUITE_P(
    ProgramResources, StripBitmap,
    ::testing::Values(StripCase{"Transport", resource::transportBitmap, 213, 24, {0, 36, 71, 106, 141, 176, 212}, true},
                      StripCase{"PlayList", resource::playListBitmap, 24, 147, {0, 24, 48, 73, 98, 122, 146}, false}),
    [](const ::testing::TestParamInfo<StripCase>& testParam) { return std::string(testParam.param.name); });

TEST(ProgramResourcesTest, IconComesInTwoSizesLargestFirst) {
  const auto resources = programResources();
  const auto* sizes = resources.icon(resource::applicationIcon);
  ASSERT_NE(sizes, nullptr);
  ASSERT_EQ(sizes->size(), 2u);
  const Picture large = read((*sizes)[0]);
  const Picture small = read((*sizes)[1]);
  EXPECT_EQ(large.width, 32);
  EXPECT_EQ(large.height, 32);
  EXPECT_EQ(small.width, 16);
  EXPECT_EQ(small.height, 16);
  EXPECT_LE(large.colours, 16);
  EXPECT_LE(small.colours, 16);
}

}  // namespace
