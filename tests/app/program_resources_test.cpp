#include "app/program_resources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/resource_ids.h"
#include "platform/window/window_styles.h"

using platform::ControlKind;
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

TEST(ProgramResourcesTest, TransportStripIsSixFramedCells) {
  const Picture strip = read(programResources().bitmap(resource::transportBitmap));
  EXPECT_EQ(strip.width, 213);
  EXPECT_EQ(strip.height, 24);
  EXPECT_LE(strip.colours, 16);
  expectFramedCells(strip, {0, 36, 71, 106, 141, 176, 212}, true);
}

TEST(ProgramResourcesTest, PlayListStripIsSixFramedCells) {
  const Picture strip = read(programResources().bitmap(resource::playListBitmap));
  EXPECT_EQ(strip.width, 24);
  EXPECT_EQ(strip.height, 147);
  EXPECT_LE(strip.colours, 16);
  expectFramedCells(strip, {0, 24, 48, 73, 98, 122, 146}, false);
}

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

struct ControlFacts {
  int id;
  ControlKind kind;
  const char16_t* text;
  int x, y, width, height;
  std::uint32_t style;
  std::uint32_t extendedStyle;
};

void expectControls(const platform::DialogTemplate& dialog, const std::vector<ControlFacts>& expected) {
  ASSERT_EQ(dialog.controls.size(), expected.size()) << "dialog " << dialog.id;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const platform::ControlTemplate& control = dialog.controls[i];
    const ControlFacts& facts = expected[i];
    SCOPED_TRACE("dialog " + std::to_string(dialog.id) + ", control " + std::to_string(i));
    EXPECT_EQ(control.id, facts.id);
    EXPECT_EQ(control.kind, facts.kind);
    EXPECT_EQ(control.text, facts.text);
    EXPECT_EQ((std::vector<int>{control.x, control.y, control.width, control.height}),
              (std::vector<int>{facts.x, facts.y, facts.width, facts.height}));
    EXPECT_EQ(control.style, facts.style);
    EXPECT_EQ(control.extendedStyle, facts.extendedStyle);
  }
}

using namespace platform;

TEST(ProgramResourcesTest, MainWindowTemplate) {
  const auto resources = programResources();
  const DialogTemplate* main = resources.dialog(resource::mainDialog);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->caption, u"Loomtune");
  EXPECT_EQ(main->style, WS_POPUP | WS_VISIBLE | WS_CAPTION);
  EXPECT_EQ(main->extendedStyle, WS_EX_CAPTIONOKBTN | WS_EX_APPWINDOW);
  EXPECT_EQ((std::vector<int>{main->x, main->y, main->width, main->height}), (std::vector<int>{0, 0, 137, 151}));
  EXPECT_EQ(main->fontName, u"System");
  EXPECT_EQ(main->fontPoints, 8);
  expectControls(*main, {
                            {1005, ControlKind::StaticText, u"", 7, 91, 122, 23, SS_LEFT, WS_EX_STATICEDGE},
                            {1007, ControlKind::TrackBar, u"Slider1", 7, 114, 122, 15,
                             TBS_HORZ | TBS_AUTOTICKS | TBS_NOTICKS | WS_TABSTOP, WS_EX_DLGMODALFRAME},
                            {1032, ControlKind::ListBox, u"", 7, 7, 108, 84,
                             LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0},
                            {1039, ControlKind::Picture, u"", 7, 129, 142, 20, SS_BITMAP, 0},
                            {1040, ControlKind::Picture, u"", 115, 7, 20, 90, SS_BITMAP, 0},
                        });
  EXPECT_EQ(main->controls[3].resourceId, resource::transportBitmap);
  EXPECT_EQ(main->controls[4].resourceId, resource::playListBitmap);
}

TEST(ProgramResourcesTest, OptionsAndAboutTemplates) {
  const auto resources = programResources();
  const DialogTemplate* options = resources.dialog(resource::optionsDialog);
  const DialogTemplate* about = resources.dialog(resource::aboutDialog);
  ASSERT_NE(options, nullptr);
  ASSERT_NE(about, nullptr);
  for (const DialogTemplate* dialog : {options, about}) {
    EXPECT_EQ(dialog->style, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    EXPECT_EQ(dialog->fontName, u"System");
    EXPECT_EQ(dialog->fontPoints, 8);
  }
  EXPECT_EQ(options->caption, u"Song Options");
  EXPECT_EQ((std::vector<int>{options->width, options->height}), (std::vector<int>{142, 151}));
  const std::uint32_t bar = TBS_HORZ | TBS_NOTICKS | WS_TABSTOP;
  const std::uint32_t label = SS_LEFT | WS_GROUP;
  const std::uint32_t box = WS_DISABLED | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
  expectControls(*options, {
                               {1024, ControlKind::TrackBar, u"", 10, 20, 90, 15, bar, WS_EX_CLIENTEDGE},
                               {IDC_STATIC, ControlKind::StaticText, u"Buffer size", 10, 10, 35, 8, label, 0},
                               {1029, ControlKind::StaticText, u"", 10, 40, 125, 35, label, 0},
                               {1025, ControlKind::TrackBar, u"", 10, 78, 90, 15, bar, WS_EX_CLIENTEDGE},
                               {IDC_STATIC, ControlKind::StaticText, u"Buffer refill rate", 10, 68, 52, 8, label, 0},
                               {1028, ControlKind::StaticText, u"", 10, 98, 125, 35, label, 0},
                               {1026, ControlKind::EditBox, u"", 105, 78, 30, 14, box, 0},
                               {1027, ControlKind::EditBox, u"", 105, 20, 30, 14, box, 0},
                               {1041, ControlKind::PushButton, u"about", 97, 0, 38, 10, WS_TABSTOP, 0},
                           });

  EXPECT_EQ(about->caption, u"About");
  EXPECT_EQ((std::vector<int>{about->width, about->height}), (std::vector<int>{138, 119}));
  ASSERT_EQ(about->controls.size(), 5u);
  EXPECT_EQ(about->controls[0].id, IDOK);
  EXPECT_EQ(about->controls[0].text, u"OK");
  EXPECT_EQ(about->controls[0].style, BS_DEFPUSHBUTTON | WS_TABSTOP);
  EXPECT_EQ(about->controls[1].kind, ControlKind::Icon);
  EXPECT_EQ(about->controls[1].resourceId, resource::applicationIcon);
  EXPECT_EQ(about->controls[2].text, u"Loomtune v.1.2");
  EXPECT_EQ(about->controls[3].style, SS_CENTER | WS_GROUP);
  EXPECT_FALSE(about->controls[3].text.empty());
  EXPECT_FALSE(about->controls[4].text.empty());
}

}  // namespace
