// The options dialog and the About box on real Qt widgets (offscreen), driven
// with QTest as a user would drive them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "app/options_dlg.h"
#include "app/program_resources.h"
#include "app/resource_ids.h"
#include "platform/qt/qt_window_system.h"
#include "settings/buffer_settings.h"
#include "support/german_numbers.h"

namespace {

using platform::QtWindowSystem;
using platform::ShownDialog;

// The cast is unchecked, so the id must be that of a track bar.
platform::TrackBarPeer& trackBar(const ShownDialog& shown, int id) {
  return *static_cast<platform::TrackBarPeer*>(shown.peer->control(id));
}

std::u16string text(const ShownDialog& shown, int id) { return shown.peer->control(id)->text(); }

// Gives the real Qt slider behind a control, for mouse and focus work. The id must belong to a
// slider, because the result of the cast is dereferenced at once.
QSlider& slider(const ShownDialog& shown, int id) {
  return *qobject_cast<QSlider*>(QtWindowSystem::controlWidget(shown.dialog, id));
}

// Asks the style where it draws the handle, as a drag only starts when the press lands on it. The
// option is filled in by hand because QSlider's own initStyleOption is protected; a value left out
// could move the computed handle away from the drawn one.
QPoint handleCentre(QSlider& bar) {
  QStyleOptionSlider option;
  option.initFrom(&bar);
  option.orientation = bar.orientation();
  option.minimum = bar.minimum();
  option.maximum = bar.maximum();
  option.sliderPosition = bar.sliderPosition();
  option.sliderValue = bar.value();
  option.singleStep = bar.singleStep();
  option.pageStep = bar.pageStep();
  option.upsideDown = bar.invertedAppearance();
  option.subControls = QStyle::SC_SliderHandle;
  return bar.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &bar).center();
}

// Keys go where the user's keys go: to the focused control.
void pressKey(const ShownDialog& shown, Qt::Key key) {
  QWidget* focused = shown.dialog.focusWidget();
  // If nothing in the dialog has the focus, the key goes to the dialog itself.
  QTest::keyClick(focused ? focused : &shown.dialog, key);
}

// The text expected for a buffer size in milliseconds, in seconds with one decimal: 800 and 801
// both give "0.8s", 3000 gives "3.0s". One step of the track bar therefore need not change the
// text.
std::u16string bufferText(int bufferMs) {
  char shown[16];
  std::snprintf(shown, sizeof shown, "%.1fs", static_cast<double>(static_cast<float>(bufferMs) * 0.001f));
  // Widening char by char is enough because the text is plain ASCII.
  return std::u16string(shown, shown + std::char_traits<char>::length(shown));
}

std::u16string refillText(int refillPercent) {
  const std::string digits = std::to_string(refillPercent) + "%";
  return std::u16string(digits.begin(), digits.end());
}

class QtOptionsDialog : public ::testing::Test {
 protected:
  // The settings are global, so each test starts by putting them back to the defaults; otherwise
  // the values left by the test before would show up in the dialog.
  void SetUp() override {
    BufferSettings = {defaultBufferMs, defaultRefillPercent};
    platform::installWindowSystem(&system);
  }
  void TearDown() override {
    // The window system is a member of the fixture, so it is uninstalled before it is destroyed
    // and no pointer to it is left behind.
    platform::installWindowSystem(nullptr);
    // Checks made inside an action never run if its dialog does not open, and the test could pass
    // without them. An action still queued at the end reveals that.
    EXPECT_EQ(system.queuedShownActions(), 0u) << "a dialog that the test meant to act on was not shown";
  }

  // Runs the options dialog from start to end and returns its result code. The action must be
  // queued first, since DoModal returns only once the dialog has ended; for the same reason the
  // action itself has to close the dialog.
  int open(QtWindowSystem::ShownHook action) {
    system.onNextShown(std::move(action));
    COptionsDlg dialog(nullptr);
    return dialog.DoModal();
  }

  QtWindowSystem system{programResources()};
};

// One track bar with its value box, the settings field it writes, as a member pointer, and the
// function that formats the expected text. This lets one test body cover both bars.
struct Drag {
  int trackBarId;
  int valueBoxId;
  std::int32_t BufferSettingsRecord::*stored;
  std::u16string (*expectedText)(int);
  const char* name;
};

void PrintTo(const Drag& drag, std::ostream* out) { *out << drag.name; }

class QtOptionsDialogDrag : public QtOptionsDialog, public ::testing::WithParamInterface<Drag> {};

// Drags the handle with the mouse and samples position, setting and text after each move, then
// compares them once the dialog has closed. Collecting first keeps failed assertions out of the
// action, where an early return would skip the key that closes the dialog.
TEST_P(QtOptionsDialogDrag, EveryIntermediatePositionIsStoredAndShown) {
  const Drag& drag = GetParam();
  std::vector<int> positions;
  std::vector<int> stored;
  std::vector<std::u16string> shownTexts;
  int storedAfterRelease = 0;
  std::u16string shownAfterRelease;
  open([&](const ShownDialog& shown) {
    QSlider& bar = slider(shown, drag.trackBarId);
    QPoint at = handleCentre(bar);
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, at);
    for (int step = 0; step < 6; ++step) {
      // Six moves of 5 pixels take the handle 30 pixels to the right of where it was pressed.
      at.rx() += 5;
      QTest::mouseMove(&bar, at);
      // Read directly after the move and with the button still down, so a value stored only on
      // release would be caught.
      positions.push_back(trackBar(shown, drag.trackBarId).position());
      stored.push_back(BufferSettings.*drag.stored);
      shownTexts.push_back(text(shown, drag.valueBoxId));
    }
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, at);
    storedAfterRelease = BufferSettings.*drag.stored;
    shownAfterRelease = text(shown, drag.valueBoxId);
    pressKey(shown, Qt::Key_Escape);
  });

  // The comparisons below index all three vectors and call back(), so the number of samples has to
  // be right first.
  ASSERT_EQ(positions.size(), 6u);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      // Without this, a handle that never moved would pass: its position, setting and text would
      // all still agree.
      EXPECT_GT(positions[i], positions[i - 1]) << "the thumb did not follow the mouse";
    }
    EXPECT_EQ(stored[i], positions[i]);
    EXPECT_EQ(shownTexts[i], drag.expectedText(positions[i]));
  }
  EXPECT_EQ(storedAfterRelease, positions.back());
  EXPECT_EQ(shownAfterRelease, drag.expectedText(positions.back()));
  // Checked again after Escape has closed the dialog: leaving that way does not bring the old
  // value back.
  EXPECT_EQ(BufferSettings.*drag.stored, positions.back());
}

INSTANTIATE_TEST_SUITE_P(BothTrackBars, QtOptionsDialogDrag,
                         ::testing::Values(Drag{resource::bufferSlider, resource::bufferValue,
                                                &BufferSettingsRecord::bufferMs, bufferText, "Buffer"},
                                           Drag{resource::refillSlider, resource::refillValue,
                                                &BufferSettingsRecord::refillPercent, refillText, "Refill"}),
                         [](const ::testing::TestParamInfo<Drag>& testParam) {
                           return std::string(testParam.param.name);
                         });

TEST_F(QtOptionsDialog, OpensWithTheFocusOnTheBufferSizeAndStoresNothing) {
  QWidget* focused = nullptr;
  QWidget* bufferBar = nullptr;
  std::u16string bufferShown, refillShown;
  open([&](const ShownDialog& shown) {
    focused = shown.dialog.focusWidget();
    bufferBar = QtWindowSystem::controlWidget(shown.dialog, resource::bufferSlider);
    bufferShown = text(shown, resource::bufferValue);
    refillShown = text(shown, resource::refillValue);
    pressKey(shown, Qt::Key_Escape);
  });
  // Both pointers were taken while the dialog was open. Here they are only compared, not
  // dereferenced, as the dialog has already ended.
  EXPECT_EQ(focused, bufferBar);
  EXPECT_EQ(bufferShown, u"0.8s");
  EXPECT_EQ(refillShown, u"75%");
  // Opening sets the track bars' positions, and that must not write anything other than the
  // defaults to the settings.
  EXPECT_EQ(BufferSettings.bufferMs, 800);
  EXPECT_EQ(BufferSettings.refillPercent, 75);
}

TEST_F(QtOptionsDialog, TheCloseBoxRightAfterAMoveKeepsTheNewValue) {
  const int result = open([&](const ShownDialog& shown) {
    // One arrow key moves the bar by one step, from 800 to 801 ms. The box still reads "0.8s", so
    // the stored number is what shows the move.
    pressKey(shown, Qt::Key_Right);  // the buffer-size track bar has the focus
    shown.dialog.close();            // what the window manager's close button does
  });
  // Closing the window counts as cancelling, yet the moved value stays because it was stored
  // during the move.
  EXPECT_EQ(result, platform::IDCANCEL);
  EXPECT_EQ(BufferSettings.bufferMs, 801);
  EXPECT_EQ(BufferSettings.refillPercent, 75);
}

TEST_F(QtOptionsDialog, EscapeRightAfterAMoveKeepsTheNewValue) {
  const int result = open([&](const ShownDialog& shown) {
    QSlider& refill = slider(shown, resource::refillSlider);
    // The dialog opens with the focus on the buffer size, so without this the page key would move
    // the wrong bar.
    refill.setFocus();
    pressKey(shown, Qt::Key_PageUp);
    pressKey(shown, Qt::Key_Escape);
  });
  EXPECT_EQ(result, platform::IDCANCEL);
  // Page Up lowers the value, as on a Windows track bar. Only the direction matters here; the
  // exact steps are checked in the test of the refill keys.
  EXPECT_LT(BufferSettings.refillPercent, 75);
  EXPECT_EQ(BufferSettings.bufferMs, 800);
}

// The refill rate stops at 95 %; a page is 16 %.
TEST_F(QtOptionsDialog, TheRefillKeysReachTwentyAndNinetyFivePercent) {
  struct Step {
    Qt::Key key;
    int stored;
  };
  // Each step starts from the result of the one before: End gives 95, Page Up 95 - 16 = 79, Page
  // Down 79 + 16 = 95, Right stays at the limit of 95, Home gives 20 and Page Down 20 + 16 = 36.
  // Reordering the steps changes the expected values.
  const Step steps[] = {{Qt::Key_End, 95},   {Qt::Key_PageUp, 79}, {Qt::Key_PageDown, 95},
                        {Qt::Key_Right, 95}, {Qt::Key_Home, 20},   {Qt::Key_PageDown, 36}};
  std::vector<int> stored;
  std::vector<std::u16string> shownTexts;
  open([&](const ShownDialog& shown) {
    slider(shown, resource::refillSlider).setFocus();
    for (const Step& step : steps) {
      pressKey(shown, step.key);
      stored.push_back(BufferSettings.refillPercent);
      shownTexts.push_back(text(shown, resource::refillValue));
    }
    pressKey(shown, Qt::Key_Escape);
  });

  // Also guards the loop below, which uses the same index for the steps and for what was
  // collected.
  ASSERT_EQ(stored.size(), std::size(steps));
  for (std::size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(stored[i], steps[i].stored);
    EXPECT_EQ(shownTexts[i], refillText(steps[i].stored));
  }
}

TEST_F(QtOptionsDialog, EnterClosesTheOptionsWithoutPressingAbout) {
  // The focus is on a track bar when Enter is pressed, so the key has to reach the dialog's
  // default action. Had it pressed the About button, the dialog would not have ended with IDOK.
  const int result = open([](const ShownDialog& shown) { pressKey(shown, Qt::Key_Return); });
  EXPECT_EQ(result, platform::IDOK);
}

// What the user sees in a value box or an explanation.
std::string shownText(const ShownDialog& shown, int id) {
  // Reads the text from the Qt widget itself rather than through the peer, so it is what is really
  // displayed. A control that is neither a line edit nor a label gives an empty string, which
  // fails the comparisons in the test below.
  QWidget* control = QtWindowSystem::controlWidget(shown.dialog, id);
  if (auto* box = qobject_cast<QLineEdit*>(control)) return box->text().toStdString();
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text().toStdString();
  return {};
}

TEST_F(QtOptionsDialog, NumbersKeepTheirDecimalPointUnderAGermanLocale) {
  // Must exist before the dialog opens and stay alive until it has closed, so that every text is
  // formatted while it is in effect.
  const test_support::GermanNumbers german;
  // Without the German locale the test would pass without testing anything, so it fails and says
  // what is missing.
  ASSERT_TRUE(german.active()) << german.missing;
  std::string buffer, refill, bufferExplanation, refillExplanation, longestBuffer, shortestBuffer;
  open([&](const ShownDialog& shown) {
    buffer = shownText(shown, resource::bufferValue);
    refill = shownText(shown, resource::refillValue);
    bufferExplanation = shownText(shown, resource::bufferExplanation);
    refillExplanation = shownText(shown, resource::refillExplanation);
    // The two ends of the range are formatted again when the bar moves, which covers the texts
    // made after opening as well as the first one.
    pressKey(shown, Qt::Key_End);  // the buffer-size track bar has the focus
    longestBuffer = shownText(shown, resource::bufferValue);
    pressKey(shown, Qt::Key_Home);
    shortestBuffer = shownText(shown, resource::bufferValue);
    pressKey(shown, Qt::Key_Escape);
  });
  EXPECT_EQ(buffer, "0.8s");
  EXPECT_EQ(refill, "75%");
  EXPECT_EQ(bufferExplanation,
            "Higher values may make the player more reliable, but increase the delay.  Default is 0.8 seconds.");
  EXPECT_EQ(refillExplanation,
            "Determines how much of the buffer gets played before it's refilled.  Lower values may may make the "
            "player more reliable.  Default is 75%.");
  EXPECT_EQ(longestBuffer, "3.0s");
  EXPECT_EQ(shortestBuffer, "0.5s");
}

// One way of ending the About box. A plain function pointer is enough, as the lambdas below
// capture nothing.
struct AboutEnding {
  void (*end)(const ShownDialog& about);
  const char* name;
};

void PrintTo(const AboutEnding& ending, std::ostream* out) { *out << ending.name; }

class QtAboutBox : public QtOptionsDialog, public ::testing::WithParamInterface<AboutEnding> {};

// Runs two modal dialogs inside each other. The options action moves the buffer size, queues a
// second action and clicks About; that second action looks at both dialogs and ends the About box,
// after which the first continues and checks that the options are back as they were.
TEST_P(QtAboutBox, OpensOverTheOptionsAndClosesBackToThem) {
  int aboutTemplate = 0;
  bool aboutOnTop = false;
  bool optionsStillOpen = false;
  bool aboutClosed = false;
  std::u16string bufferBefore, bufferAfter;
  int positionBefore = 0, positionAfter = 0;
  open([&](const ShownDialog& options) {
    pressKey(options, Qt::Key_Right);
    bufferBefore = text(options, resource::bufferValue);
    positionBefore = trackBar(options, resource::bufferSlider).position();
    // Queued before the click, because the About box opens and runs its own loop inside that
    // click. mouseClick returns only after the box has ended, so the lines after it see the
    // options dialog again.
    system.onNextShown([&](const ShownDialog& about) {
      aboutTemplate = about.templateId;
      aboutOnTop = QApplication::activeModalWidget() == &about.dialog;
      optionsStillOpen = options.dialog.isVisible();
      GetParam().end(about);
    });
    QTest::mouseClick(QtWindowSystem::controlWidget(options.dialog, resource::aboutButton), Qt::LeftButton);
    // With the About box gone, the options dialog must be the active modal window again.
    aboutClosed = QApplication::activeModalWidget() == &options.dialog;
    bufferAfter = text(options, resource::bufferValue);
    // The position is compared as well as the text, since 800 and 801 show the same "0.8s" and the
    // text alone could hide a lost step.
    positionAfter = trackBar(options, resource::bufferSlider).position();
    pressKey(options, Qt::Key_Escape);
  });
  EXPECT_EQ(aboutTemplate, resource::aboutDialog);
  EXPECT_TRUE(aboutOnTop);
  EXPECT_TRUE(optionsStillOpen);
  EXPECT_TRUE(aboutClosed);
  EXPECT_EQ(bufferAfter, bufferBefore);
  EXPECT_EQ(positionAfter, positionBefore);
  EXPECT_EQ(BufferSettings.bufferMs, 801);
}

INSTANTIATE_TEST_SUITE_P(
    EndedBy, QtAboutBox,
    ::testing::Values(AboutEnding{[](const ShownDialog& about) { pressKey(about, Qt::Key_Return); }, "Enter"},
                      AboutEnding{[](const ShownDialog& about) {
                                    // The OK button is found by its control id, which is the same
                                    // number as the result code IDOK.
                                    QTest::mouseClick(QtWindowSystem::controlWidget(about.dialog, platform::IDOK),
                                                      Qt::LeftButton);
                                  },
                                  "OkButton"}),
    [](const ::testing::TestParamInfo<AboutEnding>& testParam) { return std::string(testParam.param.name); });

// Pictures of both dialogs for the README, in the test output folder.
TEST_F(QtOptionsDialog, WritesScreenshotsOfBothDialogs) {
  const QString folder = qEnvironmentVariable("LOOMTUNE_TEST_OUTPUT", QDir::tempPath());
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString optionsFile = folder + "/options-dialog.png";
  const QString aboutFile = folder + "/about-box.png";
  // Pictures from an earlier run are removed first, so the checks at the end can't pass on old
  // files.
  QFile::remove(optionsFile);
  QFile::remove(aboutFile);
  bool optionsSaved = false, aboutSaved = false;
  open([&](const ShownDialog& options) {
    // grab() renders the widget into a pixmap, so this works offscreen too.
    optionsSaved = options.dialog.grab().save(optionsFile, "PNG");
    system.onNextShown([&](const ShownDialog& about) {
      aboutSaved = about.dialog.grab().save(aboutFile, "PNG");
      pressKey(about, Qt::Key_Return);
    });
    QTest::mouseClick(QtWindowSystem::controlWidget(options.dialog, resource::aboutButton), Qt::LeftButton);
    pressKey(options, Qt::Key_Escape);
  });
  EXPECT_TRUE(optionsSaved);
  EXPECT_TRUE(aboutSaved);
  // Loading the file again shows that it holds a readable picture, beyond save() having reported
  // success.
  EXPECT_FALSE(QPixmap(optionsFile).isNull());
  EXPECT_FALSE(QPixmap(aboutFile).isNull());
}

}  // namespace
