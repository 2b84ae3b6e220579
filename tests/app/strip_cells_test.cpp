#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/resource_ids.h"
#include "platform/headless/headless_controls.h"
#include "player/playback.h"
#include "support/headless_main_window.h"

using platform::HeadlessDialog;
using platform::Point;
using platform::Rect;
using test_support::cellCentre;
using test_support::HeadlessProgramWindows;
using test_support::withMainWindow;

namespace {

class StripCellsTest : public ::testing::Test {
 protected:
  HeadlessProgramWindows system;
};

// The strips stand where the template and their bitmaps put them, in client pixels.
TEST_F(StripCellsTest, StripRectanglesAreTheStripsInClientCoordinates) {
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog&) {
    EXPECT_EQ(dialog.m_transportRect, (Rect{12, 226, 225, 250}));
    EXPECT_EQ(dialog.m_playListRect, (Rect{201, 12, 225, 159}));
  });
}

struct CellCase {
  const char* name;
  bool transport;  // offsets from the transport strip's top left, else the play-list strip's
  int dx;
  int dy;
  std::optional<StripCell> cell;  // none: on neither strip
};

const CellCase cellCases[] = {
    {"transport left edge", true, 0, 0, StripCell::Play},
    {"transport 35 right is play", true, 35, 12, StripCell::Play},
    {"transport 36 right is pause", true, 36, 12, StripCell::Pause},
    {"transport frame line 71 is pause", true, 71, 12, StripCell::Pause},
    {"transport 72 right is rewind", true, 72, 12, StripCell::Rewind},
    {"transport 143 is fast forward", true, 143, 12, StripCell::FastForward},
    {"transport 144 is list", true, 144, 12, StripCell::List},
    {"transport 180 is stop", true, 180, 12, StripCell::Stop},
    {"transport last column is stop", true, 212, 23, StripCell::Stop},
    {"transport right edge is outside", true, 213, 12, std::nullopt},
    {"transport bottom edge is outside", true, 10, 24, std::nullopt},
    {"above the transport strip", true, 10, -1, std::nullopt},
    {"left of the transport strip", true, -1, 12, std::nullopt},
    {"play list top row is open", false, 0, 0, StripCell::Open},
    {"play list row 23 is open", false, 12, 23, StripCell::Open},
    {"play list row 24 is save", false, 12, 24, StripCell::Save},
    {"play list row 48 is plus", false, 12, 48, StripCell::Plus},
    {"play list row 72 (frame line) is minus", false, 12, 72, StripCell::Minus},
    {"play list row 96 is arrow up", false, 12, 96, StripCell::ArrowUp},
    {"play list row 143 is arrow down", false, 12, 143, StripCell::ArrowDown},
    {"play list row 144 is the bottom rows", false, 12, 144, StripCell::BottomRows},
    {"play list row 146 is the bottom rows", false, 23, 146, StripCell::BottomRows},
    {"play list bottom edge is outside", false, 12, 147, std::nullopt},
    {"play list right edge is outside", false, 24, 12, std::nullopt},
    {"left of the play-list strip is the list box", false, -1, 12, std::nullopt},
};

TEST_F(StripCellsTest, CellAtFollowsTheGrid) {
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog&) {
    for (const CellCase& c : cellCases) {
      const Rect& strip = c.transport ? dialog.m_transportRect : dialog.m_playListRect;
      EXPECT_EQ(dialog.CellAt({strip.left + c.dx, strip.top + c.dy}), c.cell ? cellNumber(*c.cell) : -1) << c.name;
    }
    EXPECT_EQ(dialog.CellAt({0, 0}), -1) << "window corner";
    EXPECT_EQ(dialog.CellAt({100, 170}), -1) << "information text";
    EXPECT_EQ(dialog.CellAt({100, 100}), -1) << "list box";
  });
}

TEST_F(StripCellsTest, EveryCellCentreFindsItsCell) {
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog&) {
    for (StripCell cell : {StripCell::Play, StripCell::Pause, StripCell::Rewind, StripCell::FastForward,
                           StripCell::List, StripCell::Stop, StripCell::Open, StripCell::Save, StripCell::Plus,
                           StripCell::Minus, StripCell::ArrowUp, StripCell::ArrowDown, StripCell::BottomRows}) {
      EXPECT_EQ(dialog.CellAt(cellCentre(dialog, cell)), cellNumber(cell));
    }
  });
}

// The cells the window describes to the pointer and to assistive technology
// are where CellAt finds them, pixel for pixel: the last transport cell takes
// the strip's rest, and the play-list strip's bottom rows are in none.
TEST_F(StripCellsTest, TheDescribedCellsCoverTheirStripsAsCellAtDoes) {
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog& window) {
    for (int stripId : {resource::transportStrip, resource::playListStrip}) {
      SCOPED_TRACE(stripId);
      const auto* strip = dynamic_cast<const platform::HeadlessControl*>(window.control(stripId));
      ASSERT_NE(strip, nullptr);
      ASSERT_EQ(strip->cells().size(), 6u);
      const Rect area = strip->rect();
      for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
          int described = cellNumber(StripCell::BottomRows);
          for (const platform::PictureCell& cell : strip->cells()) {
            if (cell.area.contains({x, y})) described = cell.command;
          }
          ASSERT_EQ(dialog.CellAt({x, y}), described) << x << "," << y;
        }
      }
    }
  });
}

// Press and release sequences, observed through the add cell (12), whose
// command asks for a file, and the remove cell (13) next to it.
enum class Where { AddCell, RemoveCell, BottomRows, Outside };
struct Step {
  bool press;
  Where where;
};

struct SequenceCase {
  const char* testName;
  const char* name;
  std::vector<Step> steps;
  int commandsRun;
};

const SequenceCase sequenceCases[] = {
    {"SameCell", "press and release on the same cell", {{true, Where::AddCell}, {false, Where::AddCell}}, 1},
    {"DraggedToAnotherCell", "dragged to another cell", {{true, Where::AddCell}, {false, Where::RemoveCell}}, 0},
    {"ReleasedOutside", "released outside both strips", {{true, Where::AddCell}, {false, Where::Outside}}, 0},
    {"ReleaseBeforeAnyPress", "release before any press", {{false, Where::AddCell}}, 0},
    {"PressOutsideThenRelease",
     "press outside, then release on a cell",
     {{true, Where::Outside}, {false, Where::AddCell}},
     0},
    {"PressOutsideKeepsLastPressedCell",
     "press outside keeps the last pressed cell",
     {{true, Where::AddCell}, {false, Where::RemoveCell}, {true, Where::Outside}, {false, Where::AddCell}},
     1},
    {"LaterPressReplacesIt",
     "a later press on another cell replaces it",
     {{true, Where::RemoveCell}, {true, Where::AddCell}, {false, Where::AddCell}},
     1},
    {"ReleaseKeepsPressedCell",
     "a release does not forget the pressed cell",
     {{true, Where::AddCell}, {false, Where::AddCell}, {false, Where::AddCell}},
     2},
    {"BottomRowsRunNothing", "the bottom rows run nothing", {{true, Where::BottomRows}, {false, Where::BottomRows}}, 0},
    {"PressedOnBottomRowsReleasedOnAdd",
     "pressed on the bottom rows, released on add",
     {{true, Where::BottomRows}, {false, Where::AddCell}},
     0},
};

void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

Point pointOf(const CMainDlg& dialog, Where where) {
  switch (where) {
    case Where::AddCell:
      return cellCentre(dialog, StripCell::Plus);
    case Where::RemoveCell:
      return cellCentre(dialog, StripCell::Minus);
    case Where::BottomRows:
      return cellCentre(dialog, StripCell::BottomRows);
    case Where::Outside:
      return {100, 170};  // the information text passes presses to the window
  }
  return {};
}

// Each case runs in a main window of its own.
class StripSequenceTest : public ::testing::TestWithParam<SequenceCase> {
 protected:
  HeadlessProgramWindows system;
};

TEST_P(StripSequenceTest, ACommandRunsOnlyWhenReleasedOnTheLastPressedCell) {
  const SequenceCase& c = GetParam();
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog& window) {
    for (const Step& step : c.steps) {
      const Point point = pointOf(dialog, step.where);
      step.press ? window.press(point) : window.release(point);
    }
    EXPECT_EQ(static_cast<int>(system.fileRequests.size()), c.commandsRun) << c.name;
    EXPECT_EQ(dialog.m_list.GetCount(), 0);
  });
}

INSTANTIATE_TEST_SUITE_P(PressAndRelease, StripSequenceTest, ::testing::ValuesIn(sequenceCases),
                         [](const ::testing::TestParamInfo<SequenceCase>& testParam) {
                           return std::string(testParam.param.testName);
                         });

TEST_F(StripCellsTest, PlayDraggedToFastForwardRunsNothingUntilReleasedOnPlay) {
  system.answerNextFileDialog("/usr/share/games/tecnoballz/musics/area1-game.mod");
  system.answerNextFileDialog("/usr/share/games/tecnoballz/musics/area2-game.mod");
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog& window) {
    dialog.AddFile();
    dialog.AddFile();
    dialog.m_list.SetCurSel(0);

    window.press(cellCentre(dialog, StripCell::Play));
    window.release(cellCentre(dialog, StripCell::FastForward));
    EXPECT_EQ(dialog.m_list.GetCurSel(), 0) << "fast-forward moved the selection";
    EXPECT_FALSE(dialog.m_playback->playing()) << "play ran";
    EXPECT_STREQ(dialog.m_playback->fileName(), "");

    window.press({100, 170});
    window.release(cellCentre(dialog, StripCell::Play));
    EXPECT_TRUE(dialog.m_playback->playing());
    EXPECT_STREQ(dialog.m_playback->fileName(), "/usr/share/games/tecnoballz/musics/area1-game.mod");
    EXPECT_EQ(dialog.m_list.GetCurSel(), 0);
  });
}

}  // namespace
