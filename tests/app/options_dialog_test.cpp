/*
 * Checks that the options dialog stores and shows each slider value at once, keeps it however the
 * dialog is closed, and can open the about box on top of itself. The fixture resets the global
 * BufferSettings and installs a headless window system; open() then queues a script, runs the
 * dialog modally and returns its result. Scripts act while the dialog is open and must close it,
 * copying what they see into locals that are checked afterwards. Parameterized suites repeat this
 * for slider moves, ways of closing and ways of leaving the about box.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/options_dlg.h"
#include "app/program_resources.h"
#include "app/resource_ids.h"
#include "platform/headless/headless_window_system.h"
#include "settings/buffer_settings.h"

namespace {

using platform::HeadlessDialog;

// Compared word for word with the dialog's text. The defaults it names, 0.8 seconds here and 75 %
// in the next text, match the 800 and 75 expected of BufferSettings.
constexpr char16_t bufferExplanation[] =
    u"Higher values may make the player more reliable, but increase the delay.  Default is 0.8 seconds.";
constexpr char16_t refillExplanation[] =
    u"Determines how much of the buffer gets played before it's refilled.  Lower values may may make the player more "
    u"reliable.  Default is 75%.";

// The cast is unchecked: the id must name a track bar that exists in this dialog.
platform::TrackBarPeer& trackBar(HeadlessDialog& dialog, int id) {
  return *static_cast<platform::TrackBarPeer*>(dialog.control(id));
}

std::u16string text(HeadlessDialog& dialog, int id) { return dialog.control(id)->text(); }

// What the options dialog shows, captured while it is open.
struct Shown {
  // capture() fills these fields by position, so a field added or moved here needs the same change
  // there.
  int focus = 0;
  int bufferPosition = 0;
  int refillPosition = 0;
  std::u16string bufferValue;
  std::u16string refillValue;
  std::u16string bufferExplanation;
  std::u16string refillExplanation;
};

// Copies everything out by value, so the result stays usable after the dialog has closed.
Shown capture(HeadlessDialog& dialog) {
  return {dialog.focusedControlId(),
          trackBar(dialog, resource::bufferSlider).position(),
          trackBar(dialog, resource::refillSlider).position(),
          text(dialog, resource::bufferValue),
          text(dialog, resource::refillValue),
          text(dialog, resource::bufferExplanation),
          text(dialog, resource::refillExplanation)};
}

class OptionsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // BufferSettings is global and keeps what the previous test stored. Without this reset, the
    // defaults checked below would depend on the order of the tests.
    BufferSettings = {defaultBufferMs, defaultRefillPercent};
    platform::installWindowSystem(&system);
  }
  // GoogleTest calls this before it destroys the fixture, so the installed pointer is withdrawn
  // while the window system it points to still exists.
  void TearDown() override { platform::installWindowSystem(nullptr); }

  // Opens the options dialog with the script and answers its result.
  int open(platform::HeadlessWindowSystem::DialogScript script) {
    // Queued first because DoModal() returns only after the dialog has ended, and it is the script
    // that ends it.
    system.onNextDialog(std::move(script));
    COptionsDlg dialog(nullptr);
    return dialog.DoModal();
  }

  platform::HeadlessWindowSystem system{programResources()};
};

// Opens and closes the dialog without touching a slider, so any change in BufferSettings would
// come from its initialisation.
TEST_F(OptionsDialog, FirstOpeningShowsTheDefaultsWithoutStoringAnything) {
  Shown shown;
  std::u16string caption;
  int bufferMinimum = 0, bufferMaximum = 0, refillMinimum = 0, refillMaximum = 0, bufferPage = 0, refillPage = 0;
  open([&](HeadlessDialog& dialog) {
    shown = capture(dialog);
    caption = dialog.caption();
    bufferMinimum = trackBar(dialog, resource::bufferSlider).minimum();
    bufferMaximum = trackBar(dialog, resource::bufferSlider).maximum();
    refillMinimum = trackBar(dialog, resource::refillSlider).minimum();
    refillMaximum = trackBar(dialog, resource::refillSlider).maximum();
    bufferPage = trackBar(dialog, resource::bufferSlider).pageSize();
    refillPage = trackBar(dialog, resource::refillSlider).pageSize();
    dialog.pressEscape();
  });

  EXPECT_EQ(caption, u"Song Options");
  EXPECT_EQ(shown.focus, resource::bufferSlider);
  EXPECT_EQ(shown.bufferPosition, 800);
  EXPECT_EQ(shown.bufferValue, u"0.8s");
  EXPECT_EQ(shown.refillPosition, 75);
  EXPECT_EQ(shown.refillValue, u"75%");
  EXPECT_EQ(shown.bufferExplanation, bufferExplanation);
  EXPECT_EQ(shown.refillExplanation, refillExplanation);
  EXPECT_EQ(bufferMinimum, 500);
  EXPECT_EQ(bufferMaximum, 3000);
  EXPECT_EQ(refillMinimum, 20);
  EXPECT_EQ(refillMaximum, 95) << "at 100 % the device runs dry";
  EXPECT_EQ(bufferPage, 500);
  EXPECT_EQ(refillPage, 16);
  // Setting the ranges must not have stored their lower ends.
  EXPECT_EQ(BufferSettings.bufferMs, 800);
  EXPECT_EQ(BufferSettings.refillPercent, 75);
  EXPECT_EQ(system.dialogsShown, std::vector<int>{resource::optionsDialog});
}

struct Move {
  int trackBarId;
  // The position asked for, which may lie outside the slider's range; the stored fields hold what
  // must be left after limiting.
  int position;
  unsigned code;
  // Each row states both settings, so a move of one slider that disturbed the other would fail.
  // The untouched one keeps its default, 800 or 75.
  int storedBufferMs;
  int storedRefillPercent;
  std::u16string valueText;
  const char* name;
};

void PrintTo(const Move& move, std::ostream* out) { *out << move.name; }

// OptionsDialog already derives from Test, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class OptionsDialogMove : public OptionsDialog, public ::testing::WithParamInterface<Move> {};

TEST_P(OptionsDialogMove, StoresAndShowsTheTrackBarsValueAtOnce) {
  const Move& move = GetParam();
  const int valueBox = move.trackBarId == resource::bufferSlider ? resource::bufferValue : resource::refillValue;
  std::u16string shownWhileOpen;
  // Starts zeroed, which no row expects, so a script that did not run would fail the checks.
  BufferSettingsRecord storedWhileOpen{};
  open([&](HeadlessDialog& dialog) {
    dialog.moveTrackBar(move.trackBarId, move.position, move.code);
    shownWhileOpen = text(dialog, valueBox);
    // Copied before the dialog closes, which shows that the value is stored by the move itself and
    // not on closing.
    storedWhileOpen = BufferSettings;
    dialog.pressCloseButton();
  });

  EXPECT_EQ(shownWhileOpen, move.valueText);
  EXPECT_EQ(storedWhileOpen.bufferMs, move.storedBufferMs);
  EXPECT_EQ(storedWhileOpen.refillPercent, move.storedRefillPercent);
}

// Positions outside the range end at its limits: 0 becomes 500, 9999 becomes 3000, 5 becomes 20
// and 100 becomes 95. The seconds are rounded to one decimal, so 2049 shows 2.0s. 1250 is a true
// tie, since 1.25 is exact in binary, and it goes to the even digit, 1.2s. The codes vary from row
// to row because each kind of notification must lead to the same storing and showing.
INSTANTIATE_TEST_SUITE_P(
    EndsAndRounding, OptionsDialogMove,
    ::testing::Values(
        Move{resource::bufferSlider, 500, platform::TB_THUMBTRACK, 500, 75, u"0.5s", "BufferLeftEnd"},
        Move{resource::bufferSlider, 3000, platform::TB_THUMBTRACK, 3000, 75, u"3.0s", "BufferRightEnd"},
        Move{resource::bufferSlider, 0, platform::TB_TOP, 500, 75, u"0.5s", "BufferBelowRangeToTop"},
        Move{resource::bufferSlider, 9999, platform::TB_BOTTOM, 3000, 75, u"3.0s", "BufferAboveRangeToBottom"},
        // The single-precision product decides the tenth; in double it would be 0.8s.
        Move{resource::bufferSlider, 850, platform::TB_LINEDOWN, 850, 75, u"0.9s",
             "Buffer850ShowsSinglePrecisionTenth"},
        Move{resource::bufferSlider, 1250, platform::TB_PAGEDOWN, 1250, 75, u"1.2s", "BufferExactHalfOnPageStep"},
        Move{resource::bufferSlider, 2049, platform::TB_THUMBPOSITION, 2049, 75, u"2.0s", "BufferThumbPosition"},
        Move{resource::refillSlider, 20, platform::TB_PAGEUP, 800, 20, u"20%", "RefillLeftEnd"},
        Move{resource::refillSlider, 95, platform::TB_PAGEDOWN, 800, 95, u"95%", "RefillRightEnd"},
        Move{resource::refillSlider, 100, platform::TB_BOTTOM, 800, 95, u"95%", "RefillCappedBelow100"},
        Move{resource::refillSlider, 5, platform::TB_THUMBTRACK, 800, 20, u"20%", "RefillBelowRange"},
        Move{resource::refillSlider, 33, platform::TB_LINEUP, 800, 33, u"33%", "RefillLineStep"},
        Move{resource::refillSlider, 64, platform::TB_ENDTRACK, 800, 64, u"64%", "RefillEndTracking"}),
    [](const ::testing::TestParamInfo<Move>& testParam) { return std::string(testParam.param.name); });

// The handheld's end-of-tracking notification carries no position: the value
// must come from the track bar, not from the notification.
class ScrollProbe : public COptionsDlg {
 public:
  ScrollProbe() : COptionsDlg(nullptr) {}
  // Calls the handler directly, so a test can choose a code and a position that disagree with the
  // track bar.
  void notify(unsigned code, unsigned position, platform::TrackBar* bar) { OnHScroll(code, position, bar); }
};

TEST_F(OptionsDialog, ReadsThePositionFromTheTrackBarNotFromTheNotification) {
  // The probe is the dialog under test, so it is opened with its own DoModal() and not through
  // open(), which builds a plain COptionsDlg.
  ScrollProbe probe;
  std::u16string bufferShown, refillShown;
  system.onNextDialog([&](HeadlessDialog& dialog) {
    // The bars are placed first and then reported with position 0. Only a handler that asks the
    // bar itself can arrive at 1700 and 40.
    trackBar(dialog, resource::bufferSlider).setPosition(1700);
    trackBar(dialog, resource::refillSlider).setPosition(40);
    probe.notify(platform::TB_ENDTRACK, 0, &probe.m_bufferSlider);
    probe.notify(platform::TB_ENDTRACK, 0, &probe.m_refillSlider);
    bufferShown = text(dialog, resource::bufferValue);
    refillShown = text(dialog, resource::refillValue);
    dialog.pressEscape();
  });
  probe.DoModal();

  EXPECT_EQ(BufferSettings.bufferMs, 1700);
  EXPECT_EQ(BufferSettings.refillPercent, 40);
  EXPECT_EQ(bufferShown, u"1.7s");
  EXPECT_EQ(refillShown, u"40%");
}

TEST_F(OptionsDialog, EveryStepOfADragIsStoredAndShown) {
  std::vector<std::u16string> shown;
  std::vector<int> stored;
  open([&](HeadlessDialog& dialog) {
    // Settings and text are read after every step, so storing only when the drag ends would fail
    // on the first one.
    for (int position : {820, 900, 1000, 1150}) {
      dialog.moveTrackBar(resource::bufferSlider, position, platform::TB_THUMBTRACK);
      shown.push_back(text(dialog, resource::bufferValue));
      stored.push_back(BufferSettings.bufferMs);
    }
    // A drag finishes with these two notifications at the position already reached. They must
    // leave the stored 1150 as it is.
    dialog.moveTrackBar(resource::bufferSlider, 1150, platform::TB_THUMBPOSITION);
    dialog.moveTrackBar(resource::bufferSlider, 1150, platform::TB_ENDTRACK);
    dialog.pressEscape();
  });

  // 1150 ms is 1.15000009 in single precision: 1.2s.
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"0.8s", u"0.9s", u"1.0s", u"1.2s"}));
  EXPECT_EQ(stored, (std::vector<int>{820, 900, 1000, 1150}));
  EXPECT_EQ(BufferSettings.bufferMs, 1150);
}

// The order matters: nameOf() uses the value as an index into its table of names.
enum class Closing { CloseButton, Escape, Enter };

const char* nameOf(Closing how) {
  // Must list the names in the order of the enumerators, one for each, or a test gets the wrong
  // name or the index runs past the end.
  constexpr const char* names[] = {"CloseButton", "Escape", "Enter"};
  return names[static_cast<int>(how)];
}

void PrintTo(Closing how, std::ostream* out) { *out << nameOf(how); }

// Gives the suite readable test names in place of numbers; GoogleTest accepts only letters, digits
// and underscores in them.
std::string closingName(const ::testing::TestParamInfo<Closing>& info) { return nameOf(info.param); }

class OptionsDialogClosing : public OptionsDialog, public ::testing::WithParamInterface<Closing> {
 protected:
  static void close(HeadlessDialog& dialog, Closing how) {
    switch (how) {
      case Closing::CloseButton:
        dialog.pressCloseButton();
        break;
      case Closing::Escape:
        dialog.pressEscape();
        break;
      case Closing::Enter:
        dialog.pressEnter();
        break;
    }
  }
};

// Opens the dialog twice within one test, so the second opening finds the settings the first one
// left. There is no way to discard a change: Escape and the close button return IDCANCEL, yet the
// values stay.
TEST_P(OptionsDialogClosing, KeepsTheValuesJustSetAndReopensWithThem) {
  const int result = open([&](HeadlessDialog& dialog) {
    dialog.moveTrackBar(resource::bufferSlider, 2200);
    dialog.moveTrackBar(resource::refillSlider, 30);
    close(dialog, GetParam());
  });
  // The close button means cancel here, unlike in the main window, where it gives IDOK.
  EXPECT_EQ(result, GetParam() == Closing::Enter ? platform::IDOK : platform::IDCANCEL);
  EXPECT_EQ(BufferSettings.bufferMs, 2200);
  EXPECT_EQ(BufferSettings.refillPercent, 30);

  // Captured before anything is moved, so the values shown must have been read from BufferSettings
  // when the dialog opened.
  Shown reopened;
  open([&](HeadlessDialog& dialog) {
    reopened = capture(dialog);
    close(dialog, GetParam());
  });
  EXPECT_EQ(reopened.focus, resource::bufferSlider);
  EXPECT_EQ(reopened.bufferPosition, 2200);
  EXPECT_EQ(reopened.bufferValue, u"2.2s");
  EXPECT_EQ(reopened.refillPosition, 30);
  EXPECT_EQ(reopened.refillValue, u"30%");
  // The explanations name the defaults, not the values set.
  EXPECT_EQ(reopened.bufferExplanation, bufferExplanation);
  EXPECT_EQ(reopened.refillExplanation, refillExplanation);
  EXPECT_EQ(BufferSettings.bufferMs, 2200);
  EXPECT_EQ(BufferSettings.refillPercent, 30);
  EXPECT_EQ(system.unscriptedDialogs, 0);
}

INSTANTIATE_TEST_SUITE_P(AnyWay, OptionsDialogClosing,
                         ::testing::Values(Closing::CloseButton, Closing::Escape, Closing::Enter), closingName);

// The dialog has an about button that Enter could have pressed. A list of shown dialogs holding
// only the options proves that no about box opened.
TEST_F(OptionsDialog, EnterClosesItInsteadOfPressingAbout) {
  const int result = open([](HeadlessDialog& dialog) { dialog.pressEnter(); });
  EXPECT_EQ(result, platform::IDOK);
  EXPECT_EQ(system.dialogsShown, std::vector<int>{resource::optionsDialog});
  EXPECT_EQ(system.unscriptedDialogs, 0);
}

enum class AboutEnding { Enter, OkButton };

void PrintTo(AboutEnding ending, std::ostream* out) { *out << (ending == AboutEnding::Enter ? "Enter" : "OkButton"); }

class AboutBox : public OptionsDialog, public ::testing::WithParamInterface<AboutEnding> {};

// Moves the buffer slider away from its default first, so that a reset caused by the about box
// would be visible: 1500 and "1.5s" have to survive it.
TEST_P(AboutBox, OpensOverTheOptionsAndLeavesThemUnchanged) {
  Shown before, after;
  bool optionsOpenUnderneath = false;
  int aboutResult = 0;
  const int optionsResult = open([&](HeadlessDialog& options) {
    options.moveTrackBar(resource::bufferSlider, 1500);
    before = capture(options);
    // Registered from within the options script, when the options dialog is already open, so the
    // next dialog to open is the about box.
    system.onNextDialog([&](HeadlessDialog& about) {
      // Both conditions are needed: the options dialog must still be running, and the about box
      // must be the one on top.
      optionsOpenUnderneath = !options.isEnded() && system.topDialog() == &about;
      if (GetParam() == AboutEnding::Enter) {
        about.pressEnter();
      } else {
        about.clickButton(platform::IDOK);
      }
      aboutResult = about.result();
    });
    options.clickButton(resource::aboutButton);
    // The about box is modal, so the click returns after it has closed and this capture shows the
    // options as it left them.
    after = capture(options);
    EXPECT_FALSE(options.isEnded());
    options.pressEscape();
  });

  EXPECT_EQ(system.dialogsShown, (std::vector<int>{resource::optionsDialog, resource::aboutDialog}));
  EXPECT_TRUE(optionsOpenUnderneath);
  EXPECT_EQ(aboutResult, platform::IDOK);
  EXPECT_EQ(optionsResult, platform::IDCANCEL);
  EXPECT_EQ(after.bufferPosition, before.bufferPosition);
  EXPECT_EQ(after.bufferValue, u"1.5s");
  EXPECT_EQ(after.refillPosition, before.refillPosition);
  EXPECT_EQ(after.refillValue, before.refillValue);
  EXPECT_EQ(BufferSettings.bufferMs, 1500);
  EXPECT_EQ(BufferSettings.refillPercent, 75);
  EXPECT_EQ(system.unscriptedDialogs, 0);
}

INSTANTIATE_TEST_SUITE_P(EndedBy, AboutBox, ::testing::Values(AboutEnding::Enter, AboutEnding::OkButton),
                         [](const ::testing::TestParamInfo<AboutEnding>& testParam) {
                           // Repeats the words of PrintTo() because GoogleTest takes the test's
                           // name from this function and the printed parameter from the other.
                           return std::string(testParam.param == AboutEnding::Enter ? "Enter" : "OkButton");
                         });

TEST_F(OptionsDialog, AboutBoxShowsTheIconTheVersionTheCreditsAndTheLicence) {
  std::vector<platform::ControlTemplate> controls;
  int focus = 0;
  open([&](HeadlessDialog& options) {
    system.onNextDialog([&](HeadlessDialog& about) {
      // Copied while the about box is open, since the checks run after both dialogs are gone.
      controls = about.dialogTemplate().controls;
      focus = about.focusedControlId();
      about.pressEnter();
    });
    options.clickButton(resource::aboutButton);
    options.pressEscape();
  });

  // An ASSERT, because the checks below index up to controls[5]. They also fix the order of the
  // controls in the template, so inserting one shifts every index after it.
  ASSERT_EQ(controls.size(), 6u);
  EXPECT_EQ(controls[0].id, platform::IDOK);
  EXPECT_EQ(controls[0].kind, platform::ControlKind::PushButton);
  EXPECT_EQ(controls[0].text, u"OK");
  EXPECT_EQ(focus, platform::IDOK);
  EXPECT_EQ(controls[1].kind, platform::ControlKind::Icon);
  EXPECT_EQ(controls[1].resourceId, resource::applicationIcon);
  EXPECT_EQ(controls[2].text, u"Loomtune v.1.2");
  // For these two lines the test requires only static text that is not empty, so their wording can
  // change without touching it.
  for (int line : {3, 4}) {
    EXPECT_EQ(controls[line].kind, platform::ControlKind::StaticText);
    EXPECT_FALSE(controls[line].text.empty());
  }
  EXPECT_EQ(controls[5].text, u"Free software: GNU GPL 3 or later");
}

}  // namespace
