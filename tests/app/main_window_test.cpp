#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/main_app.h"
#include "app/resource_ids.h"
#include "platform/system/text.h"
#include "player/playback.h"
#include "support/headless_main_window.h"

using platform::HeadlessDialog;
using platform::IconSize;
using test_support::HeadlessProgramWindows;
using test_support::tapCell;
using test_support::withMainWindow;

namespace {

constexpr char firstSong[] = "/usr/share/games/tecnoballz/musics/area1-game.mod";
constexpr char secondSong[] = "/usr/share/games/tecnoballz/musics/area2-game.mod";

class MainWindowTest : public ::testing::Test {
 protected:
  HeadlessProgramWindows system;
};

TEST_F(MainWindowTest, OpensEmptyCentredWithItsIconAndTheFocusOnTheSlider) {
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog& window) {
    EXPECT_EQ(window.caption(), u"Loomtune");
    EXPECT_TRUE(window.isCentred());
    EXPECT_EQ(window.icon(IconSize::Big), resource::applicationIcon);
    EXPECT_EQ(window.icon(IconSize::Small), resource::applicationIcon);
    EXPECT_EQ(window.focusedControlId(), resource::positionSlider);
    EXPECT_EQ(dialog.m_list.GetCount(), 0);
    EXPECT_EQ(dialog.m_list.GetCurSel(), platform::LB_ERR);
    EXPECT_EQ(dialog.GetDlgItem(resource::informationText)->GetWindowText(), u"");
    EXPECT_EQ(dialog.m_positionSlider.GetPos(), dialog.m_positionSlider.GetRangeMin());
    EXPECT_EQ(dialog.m_pressedCell, -1);
    EXPECT_EQ(window.clientRect(), (platform::Rect{0, 0, 240, 264}));
    EXPECT_EQ(dialog.m_list.GetWindowRect(), (platform::Rect{12, 12, 201, 159})) << "meets the play-list strip";
  });
}

// Only the keys of the table run anything: a letter with Ctrl, or a modifier more, is not its cell's key.
TEST_F(MainWindowTest, OnlyTheCellsOwnKeysRunTheirCommands) {
  withMainWindow(system, [&](CMainDlg&, HeadlessDialog& window) {
    EXPECT_FALSE(window.pressKey(platform::FCONTROL, 'X'));
    EXPECT_FALSE(window.pressKey(platform::FCONTROL | platform::FSHIFT, 'Q'));
    EXPECT_FALSE(window.pressKey(0, 'Q'));
    EXPECT_FALSE(window.pressKey(0, platform::VK_UP)) << "Up alone stays the slider's and the list's";
    EXPECT_TRUE(window.pressKey(0, 'X')) << "play with nothing selected does nothing, but is the key";
    EXPECT_FALSE(window.isEnded());
  });
}

struct MenuLine {
  std::u16string text;
  std::u16string shortcut;
};

bool operator==(const MenuLine& one, const MenuLine& other) {
  return one.text == other.text && one.shortcut == other.shortcut;
}

void PrintTo(const MenuLine& line, std::ostream* out) {
  *out << platform::encodeUtf8(line.text) << " [" << platform::encodeUtf8(line.shortcut) << "]";
}

// The popup menu's lines up to its second separator: the strips' commands.
std::vector<MenuLine> commandLines(const std::vector<platform::MenuItem>& menu) {
  std::vector<MenuLine> lines;
  int separators = 0;
  for (const platform::MenuItem& item : menu) {
    if (item.id == 0 && ++separators == 2) break;
    lines.push_back({item.text, item.shortcut});
  }
  return lines;
}

int itemNamed(const std::vector<platform::MenuItem>& menu, const std::u16string& text) {
  for (const platform::MenuItem& item : menu) {
    if (item.text == text) return item.id;
  }
  return 0;
}

// Every key can be found from the window: the menu lists each strip command with its keys.
TEST_F(MainWindowTest, ThePopupMenuListsTheStripsCommandsWithTheirKeys) {
  withMainWindow(system, [&](CMainDlg&, HeadlessDialog& window) {
    window.rightClick({100, 100});
    ASSERT_EQ(system.menus.size(), 1u);
    EXPECT_EQ(commandLines(system.menus.back()), (std::vector<MenuLine>{
                                                     {u"Play", u"X"},
                                                     {u"Stop and rewind", u"C or V"},
                                                     {u"Previous", u"Z"},
                                                     {u"Next", u"B"},
                                                     {u"Options", u"Ctrl+P"},
                                                     {u"Quit", u"Ctrl+Q"},
                                                     {u"", u""},
                                                     {u"Open play list", u"Ctrl+O"},
                                                     {u"Save play list", u"Ctrl+S"},
                                                     {u"Add", u"Insert"},
                                                     {u"Remove", u"Delete"},
                                                     {u"Move up", u"Alt+Up"},
                                                     {u"Move down", u"Alt+Down"},
                                                 }));
  });
}

TEST_F(MainWindowTest, ACommandPickedFromThePopupMenuRunsAsItsCellDoes) {
  system.answerNextFileDialog(firstSong);
  system.answerNextFileDialog(secondSong);
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog& window) {
    window.rightClick({100, 100});
    const std::vector<platform::MenuItem> menu = system.menus.back();
    const auto pick = [&](const std::u16string& text) {
      system.answerNextMenu(itemNamed(menu, text));
      window.rightClick({100, 100});
    };
    pick(u"Add");
    pick(u"Add");
    ASSERT_EQ(dialog.m_list.GetCount(), 2);
    pick(u"Move up");
    EXPECT_EQ(dialog.m_list.GetText(0), u"area2-game.mod");
    pick(u"Next");
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
    EXPECT_STREQ(dialog.m_playback->fileName(), firstSong);
    pick(u"Remove");
    EXPECT_EQ(dialog.m_list.GetCount(), 1);
    EXPECT_FALSE(window.isEnded());
    pick(u"Quit");
    EXPECT_TRUE(window.isEnded());
  });
}

TEST_F(MainWindowTest, ConstructionLoadsTheIconAndKnowsNoPressedCell) {
  const CMainDlg dialog(nullptr);
  EXPECT_EQ(dialog.m_hIcon.resourceId, resource::applicationIcon);
  EXPECT_EQ(dialog.m_pressedCell, -1);
  EXPECT_EQ(dialog.templateId(), resource::mainDialog);
}

struct EndingCase {
  const char* name;
  std::function<void(CMainDlg&, HeadlessDialog&)> act;
  int result;
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

// Each case runs in a main window of its own.
class MainWindowEndingTest : public ::testing::TestWithParam<EndingCase> {
 protected:
  HeadlessProgramWindows system;
};

TEST_P(MainWindowEndingTest, EndsTheWindow) {
  bool ended = false;
  const int result = withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog& window) {
    GetParam().act(dialog, window);
    ended = window.isEnded();
  });
  EXPECT_TRUE(ended);
  EXPECT_EQ(result, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    StopCellEnterEscapeAndCloseButton, MainWindowEndingTest,
    ::testing::Values(
        EndingCase{"StopCell", [](CMainDlg& d, HeadlessDialog& w) { tapCell(d, w, StripCell::Stop); }, platform::IDOK},
        EndingCase{"StopCellsKey",
                   [](CMainDlg&, HeadlessDialog& w) { EXPECT_TRUE(w.pressKey(platform::FCONTROL, 'Q')); },
                   platform::IDOK},
        EndingCase{"Enter", [](CMainDlg&, HeadlessDialog& w) { w.pressEnter(); }, platform::IDOK},
        EndingCase{"Escape", [](CMainDlg&, HeadlessDialog& w) { w.pressEscape(); }, platform::IDCANCEL},
        EndingCase{"CaptionOkButton", [](CMainDlg&, HeadlessDialog& w) { w.pressCloseButton(); }, platform::IDOK}),
    [](const ::testing::TestParamInfo<EndingCase>& testParam) { return std::string(testParam.param.name); });

TEST_F(MainWindowTest, TheApplicationRunsTheMainWindowAndReturnsFalse) {
  CMainDlg* running = nullptr;
  CMainApp app;
  system.onNextDialog([&](HeadlessDialog& window) {
    running = app.m_pMainWnd;
    window.pressEnter();
  });
  EXPECT_FALSE(app.InitInstance());
  ASSERT_EQ(system.dialogsShown.size(), 1u);
  EXPECT_EQ(system.dialogsShown[0], resource::mainDialog);
  EXPECT_NE(running, nullptr);
  EXPECT_EQ(app.m_pMainWnd, nullptr) << "left pointing at a window that is gone";
}

// Each play-list cell, tapped on a list of two songs with the second selected.
TEST_F(MainWindowTest, PlayListCellsRunTheirCommands) {
  system.answerNextFileDialog(firstSong);
  system.answerNextFileDialog(secondSong);
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog& window) {
    tapCell(dialog, window, StripCell::Plus);
    tapCell(dialog, window, StripCell::Plus);
    ASSERT_EQ(system.fileRequests.size(), 2u) << "plus asks for a file";
    ASSERT_EQ(dialog.m_list.GetCount(), 2);
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);

    tapCell(dialog, window, StripCell::ArrowUp);
    EXPECT_EQ(dialog.m_list.GetText(0), u"area2-game.mod") << "arrow up";
    EXPECT_EQ(dialog.m_list.GetCurSel(), 0);
    tapCell(dialog, window, StripCell::ArrowDown);
    EXPECT_EQ(dialog.m_list.GetText(1), u"area2-game.mod") << "arrow down";
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);

    tapCell(dialog, window, StripCell::Minus);
    EXPECT_EQ(dialog.m_list.GetCount(), 1) << "minus";
    tapCell(dialog, window, StripCell::BottomRows);
    EXPECT_EQ(system.fileRequests.size(), 2u) << "the bottom rows run nothing";
    EXPECT_EQ(dialog.m_list.GetCount(), 1);

    tapCell(dialog, window, StripCell::Save);
    ASSERT_EQ(system.fileRequests.size(), 3u);
    EXPECT_TRUE(system.fileRequests.back().save) << "save asks where to save";
    tapCell(dialog, window, StripCell::Open);
    ASSERT_EQ(system.fileRequests.size(), 4u);
    EXPECT_FALSE(system.fileRequests.back().save) << "open asks for a play list";
    EXPECT_FALSE(window.isEnded());
  });
}

TEST_F(MainWindowTest, TransportCellsRunTheirCommands) {
  system.answerNextFileDialog(firstSong);
  system.answerNextFileDialog(secondSong);
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog& window) {
    dialog.AddFile();
    dialog.AddFile();
    dialog.m_list.SetCurSel(0);

    tapCell(dialog, window, StripCell::Play);
    EXPECT_TRUE(dialog.m_playback->playing()) << "play";
    EXPECT_STREQ(dialog.m_playback->fileName(), firstSong);

    tapCell(dialog, window, StripCell::Pause);
    EXPECT_FALSE(dialog.m_playback->playing()) << "pause stops";

    tapCell(dialog, window, StripCell::FastForward);
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1) << "fast-forward";
    EXPECT_STREQ(dialog.m_playback->fileName(), secondSong);
    EXPECT_TRUE(dialog.m_playback->playing());

    tapCell(dialog, window, StripCell::Rewind);
    EXPECT_EQ(dialog.m_list.GetCurSel(), 0) << "rewind";
    EXPECT_STREQ(dialog.m_playback->fileName(), firstSong);

    bool optionsShown = false;
    system.onNextDialog([&](HeadlessDialog& options) {
      optionsShown = options.dialogTemplate().id == resource::optionsDialog;
      options.pressEscape();
    });
    tapCell(dialog, window, StripCell::List);
    EXPECT_TRUE(optionsShown) << "list opens the options";
    EXPECT_FALSE(dialog.m_playback->playing()) << "the options stop the song first";
    EXPECT_FALSE(window.isEnded());

    tapCell(dialog, window, StripCell::Stop);
    EXPECT_TRUE(window.isEnded()) << "stop ends the program";
    EXPECT_EQ(window.result(), platform::IDOK);
  });
}

}  // namespace
