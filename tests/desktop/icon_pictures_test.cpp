// The icon's pictures in the theme sizes, as the build renders them from the
// scalable drawing: outlines on whole pixels at every size, each size drawn
// at that size rather than enlarged, and the cassette's parts where the
// drawing puts them. Coordinates are in the drawing's units: a pixel at 32 px.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QSet>
#include <QString>
#include <cmath>

namespace {

constexpr int themeSizes[] = {16, 32, 48, 64, 128, 256};
constexpr double drawingUnits = 32;

// Where the shell's outer edges lie, in units, and its corners' radius.
constexpr double shellLeft = 2, shellRight = 30, shellTop = 6, shellBottom = 26, shellCorner = 1.5;

class IconPicture : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    const QString path = QStringLiteral(LOOMTUNE_ICON_THEME_DIR "/%1x%1/apps/loomtune.png").arg(GetParam());
    ASSERT_TRUE(picture_.load(path)) << path.toStdString();
    picture_ = picture_.convertToFormat(QImage::Format_ARGB32);
  }

  int size() const { return GetParam(); }
  int pixels(double units) const { return static_cast<int>(std::floor(units * size() / drawingUnits)); }
  QColor at(int x, int y) const { return QColor::fromRgba(picture_.pixel(x, y)); }

  QImage picture_;
};

TEST_P(IconPicture, IsSquareOfItsSizeWithTransparency) {
  EXPECT_EQ(picture_.width(), size());
  EXPECT_EQ(picture_.height(), size());
  EXPECT_EQ(at(0, 0).alpha(), 0);
}

// Each outer edge: the pixel outside is clear and the one inside fully drawn,
// along the whole side between the rounded corners. From 32 px on the
// outline is a pixel or more wide, so the edge pixel is pure black.
TEST_P(IconPicture, OutlineLiesOnWholePixels) {
  const int left = pixels(shellLeft), right = pixels(shellRight), top = pixels(shellTop), bottom = pixels(shellBottom);
  const int corner = static_cast<int>(std::ceil(shellCorner * size() / drawingUnits));
  const bool blackEdge = size() >= 32;
  auto expectEdge = [&](int outsideX, int outsideY, int insideX, int insideY) {
    EXPECT_EQ(at(outsideX, outsideY).alpha(), 0) << "outside at " << outsideX << "," << outsideY;
    const QColor inside = at(insideX, insideY);
    EXPECT_EQ(inside.alpha(), 255) << "inside at " << insideX << "," << insideY;
    if (blackEdge) {
      EXPECT_EQ(inside.rgb() & 0xFFFFFFu, 0u) << "edge at " << insideX << "," << insideY;
    }
  };
  for (int y = top + corner; y < bottom - corner; ++y) {
    expectEdge(left - 1, y, left, y);
    expectEdge(right, y, right - 1, y);
  }
  for (int x = left + corner; x < right - corner; ++x) {
    expectEdge(x, top - 1, x, top);
    expectEdge(x, bottom, x, bottom - 1);
  }
}

// An enlargement of the program's 16-colour picture keeps its six colours
// (five greys and clear); the round reels drawn at the size bring in-between shades.
TEST_P(IconPicture, IsDrawnAtItsSizeNotEnlarged) {
  QSet<QRgb> colours;
  for (int y = 0; y < size(); ++y) {
    for (int x = 0; x < size(); ++x) colours.insert(picture_.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 6);
}

struct Landmark {
  const char* part;
  double x, y;  // a point inside the part, in units
  QRgb colour;
  int fromSize;  // the smallest size at which the part covers the point's whole pixel
};

constexpr Landmark landmarks[] = {
    {"shell", 4.5, 19.5, 0xFF808080, 32},          {"label frame", 6.5, 12.5, 0xFF404040, 32},
    {"label", 8.5, 9.5, 0xFFC0C0C0, 32},           {"tape window", 16.5, 12.5, 0xFF404040, 32},
    {"left reel", 12.5, 13.5, 0xFFFFFFFF, 32},     {"right reel", 19.5, 13.5, 0xFFFFFFFF, 32},
    {"left hub", 11, 13, 0xFF404040, 64},          {"right hub", 21, 13, 0xFF404040, 64},
    {"head opening", 16.5, 22.5, 0xFF404040, 32},  {"left guide hole", 11, 23, 0xFFC0C0C0, 128},
    {"right guide hole", 21, 23, 0xFFC0C0C0, 128},
};

TEST_P(IconPicture, ShowsTheCassettesParts) {
  for (const Landmark& landmark : landmarks) {
    if (size() < landmark.fromSize) continue;
    EXPECT_EQ(QColor::fromRgba(picture_.pixel(pixels(landmark.x), pixels(landmark.y))).name(QColor::HexArgb),
              QColor::fromRgba(landmark.colour).name(QColor::HexArgb))
        << landmark.part;
  }
}

INSTANTIATE_TEST_SUITE_P(ThemeSizes, IconPicture, testing::ValuesIn(themeSizes),
                         [](const testing::TestParamInfo<int>& size) { return "px" + std::to_string(size.param); });

}  // namespace
