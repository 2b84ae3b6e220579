// The main window on real Qt widgets (offscreen), driven with QTest mouse and
// key events as a user would drive it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFileDialog>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <functional>
#include <string>

#include "app/main_dlg.h"
#include "app/program_resources.h"
#include "app/resource_ids.h"
#include "platform/audio/scripted_wave_output.h"
#include "platform/qt/qt_window_system.h"
#include "platform/system/text.h"
#include "player/playback.h"
#include "support/headless_main_window.h"
#include "support/test_pictures.h"

using platform::QtWindowSystem;
using platform::ShownDialog;
using platform::ShownKind;

namespace {

constexpr char firstSong[] = "/usr/share/games/tecnoballz/musics/area1-game.mod";
constexpr char secondSong[] = "/usr/share/games/tecnoballz/musics/area2-game.mod";

// A real press and release at a client point, delivered to the widget under it.
void tap(QDialog& window, QPoint client) {
  QWidget* target = window.childAt(client);
  if (target == nullptr) target = &window;
  const QPoint local = target->mapFrom(&window, client);
  QTest::mousePress(target, Qt::LeftButton, {}, local);
  QTest::mouseRelease(target, Qt::LeftButton, {}, local);
}

QPoint toQt(platform::Point point) { return {point.x, point.y}; }

// What each strip cell is for a screen reader and under the pointer.
struct DescribedCell {
  StripCell cell;
  const char* name;
  QStringList keys;
  const char* toolTip;
};

const DescribedCell describedCells[] = {
    {StripCell::Play, "Play", {"X"}, "Play (X)"},
    {StripCell::Pause, "Stop and rewind", {"C", "V"}, "Stop and rewind (C or V)"},
    {StripCell::Rewind, "Previous", {"Z"}, "Previous (Z)"},
    {StripCell::FastForward, "Next", {"B"}, "Next (B)"},
    {StripCell::List, "Options", {"Ctrl+P"}, "Options (Ctrl+P)"},
    {StripCell::Stop, "Quit", {"Ctrl+Q"}, "Quit (Ctrl+Q)"},
    {StripCell::Open, "Open play list", {"Ctrl+O"}, "Open play list (Ctrl+O)"},
    {StripCell::Save, "Save play list", {"Ctrl+S"}, "Save play list (Ctrl+S)"},
    {StripCell::Plus, "Add", {"Insert"}, "Add (Insert)"},
    {StripCell::Minus, "Remove", {"Delete"}, "Remove (Delete)"},
    {StripCell::ArrowUp, "Move up", {"Alt+Up"}, "Move up (Alt+Up)"},
    {StripCell::ArrowDown, "Move down", {"Alt+Down"}, "Move down (Alt+Down)"},
};

void saveScreenshot(QWidget& window, const QString& name) { EXPECT_TRUE(test_support::saveTestPicture(window, name)); }

// Whether rows first to last of two pictures of the same size are alike.
bool sameRows(const QImage& one, const QImage& other, int first, int last) {
  if (one.size() != other.size() || first > last) return false;
  for (int y = first; y <= last; ++y) {
    for (int x = 0; x < one.width(); ++x) {
      if (one.pixel(x, y) != other.pixel(x, y)) return false;
    }
  }
  return true;
}

// Whether any pixel has a colour, as the style's selection and focus tints have; text and frames are grey.
bool hasTint(const QImage& picture) {
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      const int lowest = std::min({pixel.red(), pixel.green(), pixel.blue()});
      const int highest = std::max({pixel.red(), pixel.green(), pixel.blue()});
      if (highest - lowest > 8) return true;
    }
  }
  return false;
}

// A song name of the given length made of words, as real names are.
std::string songNameOf(std::size_t length) {
  std::string name;
  while (name.size() < length) name += "The big march in space ";
  name.resize(length);
  return name;
}

// Each test runs one main window.
class QtMainWindowTest : public ::testing::Test {
 protected:
  // Runs the main window modally; act runs inside its loop once it is shown.
  // A window that act leaves open is then ended with OK; a watchdog ends one
  // that hangs, so a fault cannot stop the test run.
  int run(const std::function<void(QDialog&)>& act) {
    windows.onNextShown([this, act](const ShownDialog& shown) {
      QDialog* window = &shown.dialog;
      QTimer::singleShot(20000, window, [this, window] {
        if (!window->isVisible()) return;
        ADD_FAILURE() << "the main window was left open";
        dialog.EndDialog(-2);
      });
      act(*window);
      if (window->isVisible()) dialog.EndDialog(platform::IDOK);
    });
    return dialog.DoModal();
  }

  void tapCell(QDialog& window, StripCell cell) { tap(window, toQt(test_support::cellCentre(dialog, cell))); }

  // The next file dialog picks hostPath, or is cancelled when it is empty.
  void answerFileDialog(const std::string& hostPath, bool* saving = nullptr) {
    windows.onNextShown([hostPath, saving](const ShownDialog& shown) {
      ASSERT_EQ(shown.kind, ShownKind::FileDialog);
      auto& fileDialog = static_cast<QFileDialog&>(shown.dialog);
      if (saving) *saving = fileDialog.acceptMode() == QFileDialog::AcceptSave;
      if (hostPath.empty()) {
        fileDialog.reject();
        return;
      }
      fileDialog.selectFile(QString::fromStdString(hostPath));
      static_cast<QDialog&>(fileDialog).accept();  // as the Open button does
    });
  }

  // Both songs added through the add dialog, the first selected.
  void addBothSongs() {
    answerFileDialog(firstSong);
    dialog.AddFile();
    answerFileDialog(secondSong);
    dialog.AddFile();
    dialog.m_list.SetCurSel(0);
  }

  QWidget* control(QDialog& window, int id) { return QtWindowSystem::controlWidget(window, id); }

  QWidget* stripOf(QDialog& window, StripCell cell) {
    return control(window, onTransportStrip(cell) ? resource::transportStrip : resource::playListStrip);
  }

  // The cell's interface as assistive technology finds it: a child of its strip's, at its place on the screen.
  QAccessibleInterface* accessibleCell(QDialog& window, StripCell cell) {
    QWidget* strip = stripOf(window, cell);
    QAccessibleInterface* stripInterface = QAccessible::queryAccessibleInterface(strip);
    if (!stripInterface) return nullptr;
    const QPoint centre = window.mapToGlobal(toQt(test_support::cellCentre(dialog, cell)));
    return stripInterface->childAt(centre.x(), centre.y());
  }

  // The tooltip the pointer resting at a client point shows.
  QString toolTipAt(QDialog& window, QPoint client) {
    QWidget* target = window.childAt(client);
    if (!target) target = &window;
    const QPoint local = target->mapFrom(&window, client);
    QHelpEvent help(QEvent::ToolTip, local, target->mapToGlobal(local));
    QApplication::sendEvent(target, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  }

  QtWindowSystem windows{programResources()};
  // Installed until the window, and the playback thread that posts to it, have ended.
  platform::ScopedWindowSystem installedWindows{windows};
  // A device of the test's own, which plays nothing out, so that the songs
  // have one to play on; installed until the window's playback has ended.
  platform::ScriptedWaveOutput output;
  platform::ScopedWaveOutput installedOutput{output};
  CMainDlg dialog{nullptr};
};

TEST_F(QtMainWindowTest, OpensWithTheFocusOnTheSliderAndNothingInIt) {
  run([&](QDialog& window) {
    EXPECT_EQ(window.windowTitle(), "Loomtune");
    EXPECT_EQ(window.size(), QSize(240, 264));
    EXPECT_EQ(window.focusWidget(), control(window, resource::positionSlider));
    auto* list = qobject_cast<QListWidget*>(control(window, resource::playList));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    auto* text = qobject_cast<QLabel*>(control(window, resource::informationText));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().isEmpty());
    auto* slider = qobject_cast<QSlider*>(control(window, resource::positionSlider));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), slider->minimum());
    EXPECT_EQ(dialog.m_transportRect, (platform::Rect{12, 226, 225, 250}));
    EXPECT_EQ(dialog.m_playListRect, (platform::Rect{201, 12, 225, 159}));

    saveScreenshot(window, "main-window.png");
  });
}

// The name stays on the first line, cut with "…" when it is too long, and the
// sample count is whole on the second line; the tooltip holds a cut text whole.
TEST_F(QtMainWindowTest, TheInformationTextKeepsTheSampleCountOnItsSecondLine) {
  run([&](QDialog& window) {
    auto* text = qobject_cast<QLabel*>(control(window, resource::informationText));
    ASSERT_NE(text, nullptr);
    // The same box showing only the second line, to compare the pictures with.
    QLabel secondLineOnly(&window);
    secondLineOnly.setFrameStyle(text->frameStyle());
    secondLineOnly.setGeometry(text->geometry());
    secondLineOnly.setAlignment(text->alignment());
    secondLineOnly.setText(QStringLiteral("\nNumber of samples: 31"));
    secondLineOnly.hide();
    const QFontMetrics metrics = text->fontMetrics();
    const int secondLineTop = text->contentsRect().top() + text->margin() + metrics.lineSpacing();
    // The first line's descenders may touch the second line's top rows; its capitals start below them.
    const int secondLineCapitals = secondLineTop + metrics.ascent() - metrics.capHeight();

    for (const std::size_t length : {0, 21, 28, 255}) {
      SCOPED_TRACE(length);
      std::string name = length == 21 ? std::string("Journey to the stars!") : songNameOf(length);
      ASSERT_EQ(name.size(), length);
      dialog.ShowModule({.loaded = true, .name = name, .positions = 8, .samples = 31});
      QCoreApplication::processEvents();

      const QString full = QStringLiteral("Module name: %1\nNumber of samples: 31").arg(QString::fromStdString(name));
      const QStringList lines = text->text().split(u'\n');
      ASSERT_EQ(lines.size(), 2) << text->text().toStdString();
      EXPECT_EQ(lines[1], QStringLiteral("Number of samples: 31"));
      const QString firstLine = full.section(u'\n', 0, 0);
      if (lines[0] == firstLine) {
        EXPECT_TRUE(text->toolTip().isEmpty());
      } else {
        EXPECT_TRUE(lines[0].endsWith(QChar(0x2026))) << lines[0].toStdString();
        EXPECT_TRUE(firstLine.startsWith(lines[0].chopped(1))) << lines[0].toStdString();
        EXPECT_EQ(text->toolTip(), full);
      }
      EXPECT_EQ(length == 0 || length == 21, lines[0] == firstLine) << "only the short names are shown whole";
      for (const QString& line : lines) {
        EXPECT_LE(metrics.horizontalAdvance(line), text->contentsRect().width()) << line.toStdString();
      }
      EXPECT_LE(secondLineTop + metrics.height(), text->contentsRect().bottom() + 1)
          << "the second line does not fit in the box";

      const QImage shown = text->grab().toImage();
      EXPECT_TRUE(sameRows(shown, secondLineOnly.grab().toImage(), secondLineCapitals, shown.height() - 1))
          << "the picture's second line is not the sample count alone";
      saveScreenshot(window, QStringLiteral("information-text-%1.png").arg(length));
    }
    EXPECT_EQ(dialog.GetDlgItem(resource::informationText)->GetWindowText(),
              u"Module name: " + platform::decodeWindows1252(songNameOf(255)) + u"\nNumber of samples: 31")
        << "the program's text is kept whole";
  });
}

TEST_F(QtMainWindowTest, NoRowIsDrawnAsSelectedWhileNoneIs) {
  run([&](QDialog& window) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* list = qobject_cast<QListWidget*>(control(window, resource::playList));
    ASSERT_NE(list, nullptr);
    for (const char16_t* name : {u"one.mod", u"two.mod", u"three.mod"}) dialog.m_list.AddString(name);
    const auto rows = [&] { return list->viewport()->grab().toImage(); };
    QTest::keyClick(window.focusWidget(), Qt::Key_Tab);  // from the slider to the list, as a keyboard user does
    ASSERT_EQ(window.focusWidget(), list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    ASSERT_EQ(dialog.m_list.GetCurSel(), 2);
    ASSERT_TRUE(hasTint(rows())) << "the selected row is drawn as selected";

    tapCell(window, StripCell::Minus);  // the last entry goes, the focus stays on the list
    ASSERT_EQ(window.focusWidget(), list);
    EXPECT_EQ(dialog.m_list.GetCurSel(), platform::LB_ERR);
    EXPECT_FALSE(hasTint(rows())) << "right after the last entry was removed";
    saveScreenshot(window, QStringLiteral("list-after-removing-the-last-entry.png"));

    // Taking the focus again, the list makes its first row current without selecting it.
    QTest::keyClick(list, Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(window.focusWidget(), list);
    EXPECT_EQ(dialog.m_list.GetCurSel(), platform::LB_ERR);
    EXPECT_FALSE(hasTint(rows())) << "after the list took the focus again";
  });
}

TEST_F(QtMainWindowTest, TheSliderShowsItsFocus) {
  run([&](QDialog& window) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget* slider = control(window, resource::positionSlider);
    ASSERT_TRUE(slider->hasFocus()) << "the slider has the focus from the start";
    const QImage focusedAtStart = slider->grab().toImage();
    saveScreenshot(*slider, QStringLiteral("slider-with-the-focus.png"));
    control(window, resource::playList)->setFocus();
    const QImage unfocused = slider->grab().toImage();
    EXPECT_NE(focusedAtStart, unfocused) << "the slider looks the same with the focus and without";
    dialog.m_positionSlider.SetFocus();
    EXPECT_EQ(slider->grab().toImage(), focusedAtStart) << "the focus given back is shown again";
  });
}

TEST_F(QtMainWindowTest, EnterOnTheFocusedSliderEndsWithOk) {
  const int result = run([&](QDialog& window) {
    QTest::keyClick(control(window, resource::positionSlider), Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
  });
  EXPECT_EQ(result, platform::IDOK);
}

TEST_F(QtMainWindowTest, EscapeEndsWithCancel) {
  const int result = run([&](QDialog& window) {
    QTest::keyClick(control(window, resource::positionSlider), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
  });
  EXPECT_EQ(result, platform::IDCANCEL);
}

TEST_F(QtMainWindowTest, TheCloseButtonEndsWithOk) {
  const int result = run([&](QDialog& window) {
    window.close();
    EXPECT_FALSE(window.isVisible());
  });
  EXPECT_EQ(result, platform::IDOK);
}

TEST_F(QtMainWindowTest, PlayListCellsReachTheirCommands) {
  run([&](QDialog& window) {
    answerFileDialog(firstSong);
    tapCell(window, StripCell::Plus);
    answerFileDialog(secondSong);
    tapCell(window, StripCell::Plus);
    ASSERT_EQ(dialog.m_list.GetCount(), 2) << "plus adds the picked file";
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
    EXPECT_EQ(dialog.m_paths[1], u"\\usr\\share\\games\\tecnoballz\\musics\\area2-game.mod");

    tapCell(window, StripCell::ArrowUp);
    EXPECT_EQ(dialog.m_list.GetText(0), u"area2-game.mod") << "arrow up";
    tapCell(window, StripCell::ArrowDown);
    EXPECT_EQ(dialog.m_list.GetText(1), u"area2-game.mod") << "arrow down";
    tapCell(window, StripCell::Minus);
    EXPECT_EQ(dialog.m_list.GetCount(), 1) << "minus";
    tapCell(window, StripCell::BottomRows);
    EXPECT_EQ(windows.queuedShownActions(), 0u);
    EXPECT_EQ(dialog.m_list.GetCount(), 1) << "the bottom rows run nothing";

    bool saving = false;
    answerFileDialog("", &saving);
    tapCell(window, StripCell::Save);
    EXPECT_TRUE(saving) << "save asks where to save";
    EXPECT_EQ(windows.queuedShownActions(), 0u);
    answerFileDialog("", &saving);
    tapCell(window, StripCell::Open);
    EXPECT_FALSE(saving) << "open asks for a play list";
    EXPECT_EQ(windows.queuedShownActions(), 0u);
    EXPECT_TRUE(window.isVisible());
  });
}

TEST_F(QtMainWindowTest, TransportCellsReachTheirCommands) {
  run([&](QDialog& window) {
    addBothSongs();

    tapCell(window, StripCell::Play);
    EXPECT_STREQ(dialog.m_playback->fileName(), firstSong) << "play";
    saveScreenshot(window, "main-window-playing.png");
    tapCell(window, StripCell::FastForward);
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1) << "fast-forward";
    EXPECT_STREQ(dialog.m_playback->fileName(), secondSong);
    tapCell(window, StripCell::Rewind);
    EXPECT_EQ(dialog.m_list.GetCurSel(), 0) << "rewind";
    EXPECT_STREQ(dialog.m_playback->fileName(), firstSong);

    dialog.m_positionSlider.SetRange(0, 10, true);
    dialog.m_positionSlider.SetPos(5);
    tapCell(window, StripCell::Pause);
    EXPECT_EQ(dialog.m_positionSlider.GetPos(), 0) << "pause rewinds";

    int shownTemplate = 0;
    windows.onNextShown([&](const ShownDialog& shown) {
      shownTemplate = shown.templateId;
      QTest::keyClick(&shown.dialog, Qt::Key_Escape);
    });
    tapCell(window, StripCell::List);
    EXPECT_EQ(shownTemplate, resource::optionsDialog) << "list opens the options";
    EXPECT_TRUE(window.isVisible());

    tapCell(window, StripCell::Stop);
    EXPECT_FALSE(window.isVisible()) << "stop ends the program";
  });
}

// Each key does what its cell does, pressed wherever the keyboard is: the
// slider (where the window opens with it) or the list.
TEST_F(QtMainWindowTest, EveryStripCellHasAKeyThatDoesWhatTheCellDoes) {
  run([&](QDialog& window) {
    addBothSongs();
    QWidget* list = control(window, resource::playList);
    QWidget* slider = control(window, resource::positionSlider);
    bool saving = false;
    int shownTemplate = 0;
    auto showsTemplate = [&] {
      windows.onNextShown([&](const ShownDialog& shown) {
        shownTemplate = shown.templateId;
        QTest::keyClick(&shown.dialog, Qt::Key_Escape);
      });
    };
    struct KeyCase {
      const char* cell;
      QWidget* focus;
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      std::function<void()> arrange;
      std::function<void()> check;
    };
    const KeyCase cases[] = {
        {"play", slider, Qt::Key_X, Qt::NoModifier, [] {},
         [&] { EXPECT_STREQ(dialog.m_playback->fileName(), firstSong); }},
        {"fast-forward", slider, Qt::Key_B, Qt::NoModifier, [] {},
         [&] {
           EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
           EXPECT_STREQ(dialog.m_playback->fileName(), secondSong);
         }},
        {"rewind", list, Qt::Key_Z, Qt::NoModifier, [] {},
         [&] {
           EXPECT_EQ(dialog.m_list.GetCurSel(), 0);
           EXPECT_STREQ(dialog.m_playback->fileName(), firstSong);
         }},
        {"pause (C)", slider, Qt::Key_C, Qt::NoModifier, [&] { dialog.m_positionSlider.SetPos(5); },
         [&] {
           EXPECT_EQ(dialog.m_positionSlider.GetPos(), 0);
           EXPECT_FALSE(dialog.m_playback->playing());
         }},
        {"pause (V)", list, Qt::Key_V, Qt::NoModifier,
         [&] {
           dialog.PlaySelected();
           dialog.m_positionSlider.SetPos(5);
         },
         [&] {
           EXPECT_EQ(dialog.m_positionSlider.GetPos(), 0);
           EXPECT_FALSE(dialog.m_playback->playing());
         }},
        {"arrow down", list, Qt::Key_Down, Qt::AltModifier, [] {},
         [&] {
           EXPECT_EQ(dialog.m_list.GetText(1), u"area1-game.mod");
           EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
         }},
        {"arrow up", slider, Qt::Key_Up, Qt::AltModifier, [] {},
         [&] { EXPECT_EQ(dialog.m_list.GetText(0), u"area1-game.mod"); }},
        {"minus", list, Qt::Key_Delete, Qt::NoModifier, [] {}, [&] { EXPECT_EQ(dialog.m_list.GetCount(), 1); }},
        {"plus", slider, Qt::Key_Insert, Qt::NoModifier, [&] { answerFileDialog(secondSong); },
         [&] { EXPECT_EQ(dialog.m_list.GetCount(), 2); }},
        {"save", list, Qt::Key_S, Qt::ControlModifier, [&] { answerFileDialog("", &saving); },
         [&] { EXPECT_TRUE(saving); }},
        {"open", slider, Qt::Key_O, Qt::ControlModifier, [&] { answerFileDialog("", &saving); },
         [&] { EXPECT_FALSE(saving); }},
        {"list", slider, Qt::Key_P, Qt::ControlModifier, showsTemplate,
         [&] { EXPECT_EQ(shownTemplate, resource::optionsDialog); }},
        {"stop", list, Qt::Key_Q, Qt::ControlModifier, [] {}, [&] { EXPECT_FALSE(window.isVisible()); }},
    };
    for (const KeyCase& keyCase : cases) {
      SCOPED_TRACE(keyCase.cell);
      ASSERT_TRUE(window.isVisible());
      // The keys are the active window's; a dialog that closed may have left none active.
      window.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
      keyCase.focus->setFocus();
      keyCase.arrange();
      QTest::keyClick(keyCase.focus, keyCase.key, keyCase.modifiers);
      EXPECT_EQ(windows.queuedShownActions(), 0u) << "the dialog the key should open did not show";
      keyCase.check();
    }
  });
}

// Tells how often the song was sought, as the media controls are told.
class SeekCount final : public PlaybackObserver {
 public:
  int seeks = 0;
  void seeked(std::int64_t) override { ++seeks; }
};

// Moving the entry that plays, by its keys with the focus on the slider or
// the list, or by its cells, is an edit of the list: the song goes on where it is.
TEST_F(QtMainWindowTest, MovingThePlayingEntryLeavesItsSongWhereItIs) {
  SeekCount seekCount;
  dialog.m_mediaControls = &seekCount;
  run([&](QDialog& window) {
    addBothSongs();
    dialog.PlaySelected();
    ASSERT_TRUE(dialog.m_playback->playing());
    const MODULE* playing = dialog.m_playback->module();
    QWidget* list = control(window, resource::playList);
    QWidget* slider = control(window, resource::positionSlider);
    struct MoveCase {
      const char* name;
      std::function<void()> move;
      int selectedAfter;
    };
    const MoveCase cases[] = {
        {"Alt+Down on the slider", [&] { QTest::keyClick(slider, Qt::Key_Down, Qt::AltModifier); }, 1},
        {"Alt+Up on the slider", [&] { QTest::keyClick(slider, Qt::Key_Up, Qt::AltModifier); }, 0},
        {"Alt+Down on the list", [&] { QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier); }, 1},
        {"Alt+Up on the list", [&] { QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier); }, 0},
        {"the arrow down cell", [&] { tapCell(window, StripCell::ArrowDown); }, 1},
        {"the arrow up cell", [&] { tapCell(window, StripCell::ArrowUp); }, 0},
    };
    slider->setFocus();
    for (const MoveCase& moveCase : cases) {
      SCOPED_TRACE(moveCase.name);
      seekCount.seeks = 0;
      window.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
      moveCase.move();
      EXPECT_EQ(dialog.m_list.GetCurSel(), moveCase.selectedAfter) << "the entry did not move";
      EXPECT_EQ(dialog.m_list.GetText(moveCase.selectedAfter), u"area1-game.mod");
      EXPECT_EQ(seekCount.seeks, 0) << "the song was sought";
      EXPECT_EQ(dialog.m_playback->module(), playing);
      EXPECT_TRUE(dialog.m_playback->playing());
    }
  });
  dialog.m_mediaControls = nullptr;
}

TEST_F(QtMainWindowTest, TheSliderShowsTheTimeHeardInItsTooltipWhileASongPlays) {
  run([&](QDialog& window) {
    QWidget* slider = control(window, resource::positionSlider);
    const auto tipShown = [&] {
      QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), slider->mapToGlobal(QPoint(5, 5)));
      QApplication::sendEvent(slider, &help);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipShown(), QString()) << "nothing plays";
    answerFileDialog(firstSong);
    dialog.AddFile();
    dialog.PlaySelected();
    EXPECT_EQ(tipShown(), QStringLiteral("0:00 / ?"));
    dialog.StopAndRewind();
    tipShown();
    // The tip shown before fades out on Qt's own timer.
    QDeadlineTimer deadline(5000);
    while (QToolTip::isVisible() && !deadline.hasExpired()) QTest::qWait(10);
    EXPECT_FALSE(QToolTip::isVisible()) << "the tip goes when the song stops";
  });
}

TEST_F(QtMainWindowTest, ADragFromOneCellToAnotherRunsNothing) {
  run([&](QDialog& window) {
    const QPoint add = toQt(test_support::cellCentre(dialog, StripCell::Plus));
    const QPoint remove = toQt(test_support::cellCentre(dialog, StripCell::Minus));
    QTest::mousePress(&window, Qt::LeftButton, {}, add);
    QTest::mouseMove(&window, remove);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, remove);
    EXPECT_EQ(dialog.m_list.GetCount(), 0);
    EXPECT_EQ(dialog.m_pressedCell, cellNumber(StripCell::Plus));
    EXPECT_TRUE(window.isVisible());
  });
}

// A screen reader finds each cell as a push button named for its command,
// with its keys and a press action, where the cell is drawn.
TEST_F(QtMainWindowTest, EveryStripCellIsANamedPushButtonWithItsKeys) {
  run([&](QDialog& window) {
    for (StripCell strip : {StripCell::Play, StripCell::Open}) {
      QAccessibleInterface* stripInterface = QAccessible::queryAccessibleInterface(stripOf(window, strip));
      ASSERT_NE(stripInterface, nullptr);
      EXPECT_EQ(stripInterface->role(), QAccessible::ToolBar);
      EXPECT_EQ(stripInterface->childCount(), 6);
    }
    for (const DescribedCell& described : describedCells) {
      SCOPED_TRACE(described.name);
      QAccessibleInterface* cell = accessibleCell(window, described.cell);
      ASSERT_NE(cell, nullptr) << "no cell where it is drawn";
      EXPECT_EQ(cell->role(), QAccessible::Button);
      EXPECT_EQ(cell->text(QAccessible::Name), QString::fromLatin1(described.name));
      EXPECT_EQ(cell->parent()->child(cell->parent()->indexOfChild(cell)), cell);
      const QRect shown = cell->rect();
      const QPoint centre = window.mapToGlobal(toQt(test_support::cellCentre(dialog, described.cell)));
      EXPECT_TRUE(shown.contains(centre));
      EXPECT_EQ(dialog.CellAt({window.mapFromGlobal(shown.topLeft()).x(), window.mapFromGlobal(shown.topLeft()).y()}),
                cellNumber(described.cell));
      EXPECT_EQ(
          dialog.CellAt({window.mapFromGlobal(shown.bottomRight()).x(), window.mapFromGlobal(shown.bottomRight()).y()}),
          cellNumber(described.cell));
      QAccessibleActionInterface* actions = cell->actionInterface();
      ASSERT_NE(actions, nullptr);
      EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
      EXPECT_EQ(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()), described.keys);
    }
  });
}

TEST_F(QtMainWindowTest, TheSliderListAndTextHaveTheirNames) {
  run([&](QDialog& window) {
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(control(window, resource::positionSlider));
    EXPECT_EQ(slider->text(QAccessible::Name), QStringLiteral("Song position"));
    dialog.m_positionSlider.SetRange(0, 20, true);
    dialog.m_positionSlider.SetPos(7);
    ASSERT_NE(slider->valueInterface(), nullptr);
    EXPECT_EQ(slider->valueInterface()->currentValue().toInt(), 7);
    EXPECT_EQ(slider->valueInterface()->maximumValue().toInt(), 20);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(control(window, resource::playList));
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Play list"));
    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(control(window, resource::informationText));
    EXPECT_EQ(text->role(), QAccessible::StaticText);
  });
}

// Pressing through assistive technology runs the command as a click does,
// once the call that pressed has had its answer.
TEST_F(QtMainWindowTest, PressingACellThroughItsInterfaceRunsItsCommand) {
  run([&](QDialog& window) {
    addBothSongs();
    const auto press = [&](StripCell cell) {
      accessibleCell(window, cell)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };

    press(StripCell::Play);
    EXPECT_FALSE(dialog.m_playback->playing()) << "ran inside the call";
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.m_playback->playing(); }));
    EXPECT_STREQ(dialog.m_playback->fileName(), firstSong);

    press(StripCell::ArrowDown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.m_list.GetText(1) == u"area1-game.mod"; }));

    int shownTemplate = 0;
    windows.onNextShown([&](const ShownDialog& shown) {
      shownTemplate = shown.templateId;
      QTest::keyClick(&shown.dialog, Qt::Key_Escape);
    });
    press(StripCell::List);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownTemplate == resource::optionsDialog; }));

    press(StripCell::Stop);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); })) << "quit ends the program";
  });
}

// A cell whose command can do nothing now is shown insensitive.
TEST_F(QtMainWindowTest, CellsAreInsensitiveWhereTheirCommandCanDoNothing) {
  run([&](QDialog& window) {
    const auto sensitive = [&](StripCell cell) { return !accessibleCell(window, cell)->state().disabled; };
    const auto sensitiveCells = [&] {
      std::vector<std::string> names;
      for (const DescribedCell& described : describedCells) {
        if (sensitive(described.cell)) names.push_back(described.name);
      }
      return names;
    };
    using Names = std::vector<std::string>;
    const Names always{"Options", "Quit", "Open play list", "Save play list", "Add"};
    const auto with = [&](const Names& more) {
      Names names;
      for (const DescribedCell& described : describedCells) {
        const std::string name = described.name;
        if (std::count(always.begin(), always.end(), name) || std::count(more.begin(), more.end(), name))
          names.push_back(name);
      }
      return names;
    };
    EXPECT_EQ(sensitiveCells(), with({})) << "an empty list";
    addBothSongs();
    EXPECT_EQ(sensitiveCells(), with({"Play", "Next", "Remove", "Move down"})) << "the first of two selected";
    dialog.m_list.SetCurSel(1);
    EXPECT_EQ(sensitiveCells(), with({"Play", "Previous", "Remove", "Move up"})) << "the last of two selected";
    dialog.PlaySelected();
    dialog.m_list.SetCurSel(-1);
    EXPECT_EQ(sensitiveCells(), with({"Stop and rewind"})) << "playing, with no selection";
  });
}

// Resting the pointer on a cell tells its command and its keys.
TEST_F(QtMainWindowTest, EachCellsTooltipNamesItsCommandAndKeys) {
  run([&](QDialog& window) {
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); })) << "an earlier tip stays";
    EXPECT_EQ(toolTipAt(window, toQt(test_support::cellCentre(dialog, StripCell::BottomRows))), QString())
        << "the play-list strip's bottom rows are no cell";
    for (const DescribedCell& described : describedCells) {
      EXPECT_EQ(toolTipAt(window, toQt(test_support::cellCentre(dialog, described.cell))),
                QString::fromLatin1(described.toolTip));
    }
  });
}

}  // namespace
