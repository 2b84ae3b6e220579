#include <gtest/gtest.h>

#include <ostream>

#include "platform/headless/headless_window_system.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "recording_events.h"
#include "test_dialog.h"

namespace platform {
namespace {

using namespace test_dialog;
using Log = std::vector<std::string>;

class HeadlessDialogTest : public testing::Test {
 protected:
  explicit HeadlessDialogTest(DialogTemplate dialogTemplate = mainTemplate(), bool focusFirstTabStop = true)
      : events(focusFirstTabStop), peer(system.createDialog(dialogTemplate, events, nullptr)) {}

  HeadlessDialog& dialog() { return static_cast<HeadlessDialog&>(*peer); }
  Rect rectOf(int id) { return peer->control(id)->rect(); }

  HeadlessWindowSystem system{resources()};
  RecordingEvents events;
  std::unique_ptr<DialogPeer> peer;
};

TEST_F(HeadlessDialogTest, ControlsStandInClientPixels) {
  EXPECT_EQ(dialog().clientRect(), (Rect{0, 0, 240, 264}));
  EXPECT_EQ(rectOf(IDC_LIST), (Rect{12, 12, 201, 159}));
  EXPECT_EQ(rectOf(IDC_BAR), (Rect{12, 200, 226, 226}));
  EXPECT_EQ(rectOf(IDC_STRIP), (Rect{201, 12, 207, 16})) << "a picture takes its image's size";
  EXPECT_EQ(peer->control(4242), nullptr);
}

TEST_F(HeadlessDialogTest, ControlsStartFromTheTemplate) {
  EXPECT_EQ(peer->caption(), u"Test");
  EXPECT_EQ(peer->control(IDC_INFO)->text(), u"info");
  EXPECT_EQ(peer->control(IDC_LIST)->kind(), ControlKind::ListBox);
  EXPECT_FALSE(peer->control(IDC_NAME)->isEnabled());
  EXPECT_TRUE(peer->control(IDC_LIST)->isEnabled());
  peer->setCaption(u"\u65e5\u672c");
  EXPECT_EQ(peer->caption(), u"\u65e5\u672c");
  EXPECT_EQ(dialog().dialogTemplate().caption, u"Test");
}

TEST_F(HeadlessDialogTest, IconsAndCentring) {
  peer->setIcon(128, IconSize::Big);
  peer->centre();
  EXPECT_EQ(dialog().icon(IconSize::Big), 128);
  EXPECT_EQ(dialog().icon(IconSize::Small), std::nullopt);
  EXPECT_TRUE(dialog().isCentred());
}

TEST_F(HeadlessDialogTest, RunModalInitialisesFocusesTheFirstEnabledTabStopAndRunsTheScript) {
  HeadlessDialog* seen = nullptr;
  system.onNextDialog([&](HeadlessDialog& open) {
    seen = system.topDialog();
    EXPECT_EQ(open.focusedControlId(), IDC_LIST) << "the disabled edit box comes first but cannot take the focus";
    EXPECT_TRUE(open.control(IDC_LIST)->hasFocus());
    open.end(42);
  });
  EXPECT_EQ(peer->runModal(), 42);
  EXPECT_EQ(seen, &dialog());
  EXPECT_EQ(events.log, (Log{"initialise"}));
  EXPECT_EQ(system.dialogsShown, (std::vector<int>{dialogId}));
  EXPECT_EQ(system.unscriptedDialogs, 0);
  EXPECT_EQ(system.topDialog(), nullptr);
}

TEST_F(HeadlessDialogTest, DialogWithoutScriptIsCancelledAndCounted) {
  EXPECT_EQ(peer->runModal(), IDCANCEL);
  EXPECT_TRUE(dialog().isEnded());
  EXPECT_EQ(system.unscriptedDialogs, 1);
}

TEST_F(HeadlessDialogTest, DialogThatTheScriptLeavesOpenIsCancelledAndCounted) {
  bool ran = false;
  system.onNextDialog([&](HeadlessDialog&) { ran = true; });
  EXPECT_EQ(peer->runModal(), IDCANCEL);
  EXPECT_TRUE(ran);
  EXPECT_EQ(system.unscriptedDialogs, 1);
}

class HeadlessDialogWithOwnFocus : public HeadlessDialogTest {
 protected:
  HeadlessDialogWithOwnFocus() : HeadlessDialogTest(mainTemplate(), false) {}
};

TEST_F(HeadlessDialogWithOwnFocus, InitialiseAnsweringFalseKeepsTheFocusWhereItIs) {
  system.onNextDialog([](HeadlessDialog& open) {
    EXPECT_EQ(open.focusedControlId(), 0);
    open.end(IDOK);
  });
  EXPECT_EQ(peer->runModal(), IDOK);
}

// Keyboard and close button routing.
struct KeyCase {
  const char* name;
  std::uint32_t extendedStyle;
  bool withDefaultButton;
  int focusedId;
  void (HeadlessDialog::*action)();
  std::string expected;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class KeyRouting : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyRouting, ReachesTheHandlerTheUserExpects) {
  const KeyCase& c = GetParam();
  HeadlessWindowSystem system(resources());
  RecordingEvents events;
  auto peer = system.createDialog(mainTemplate(c.extendedStyle, c.withDefaultButton), events, nullptr);
  peer->control(c.focusedId)->setFocus();
  (static_cast<HeadlessDialog&>(*peer).*c.action)();
  EXPECT_EQ(events.log, (Log{c.expected}));
}

INSTANTIATE_TEST_SUITE_P(
    HeadlessDialog, KeyRouting,
    testing::Values(
        KeyCase{"EnterClicksTheFocusedButton", 0, true, IDC_ABOUT, &HeadlessDialog::pressEnter, "button 1006"},
        KeyCase{"EnterOnFocusedCancel", 0, true, IDCANCEL, &HeadlessDialog::pressEnter, "button 2"},
        KeyCase{"EnterElsewhereClicksTheDefault", 0, true, IDC_LIST, &HeadlessDialog::pressEnter, "button 1"},
        KeyCase{"EnterWithoutDefaultIsOk", 0, false, IDC_BAR, &HeadlessDialog::pressEnter, "ok"},
        KeyCase{"EscapeIsCancel", 0, true, IDC_ABOUT, &HeadlessDialog::pressEscape, "cancel"},
        KeyCase{"CloseWithCaptionOkButtonIsOk", WS_EX_CAPTIONOKBTN | WS_EX_APPWINDOW, true, IDC_LIST,
                &HeadlessDialog::pressCloseButton, "ok"},
        KeyCase{"CloseOtherwiseIsCancel", WS_EX_APPWINDOW, true, IDC_LIST, &HeadlessDialog::pressCloseButton,
                "cancel"}),
    [](const auto& testParam) { return std::string(testParam.param.name); });

TEST_F(HeadlessDialogTest, PressesOnPicturesAndEmptySpaceReachTheDialog) {
  dialog().press({203, 13});
  dialog().release({203, 13});
  dialog().click({235, 120});
  EXPECT_EQ(events.log, (Log{"press 1 203,13", "release 1 203,13", "press 1 235,120", "release 1 235,120"}));
}

TEST_F(HeadlessDialogTest, PressesOnTheListStayThere) {
  dialog().click({50, 50});
  dialog().click({20, 210});  // the track bar
  EXPECT_TRUE(events.log.empty());
  EXPECT_EQ(dialog().focusedControlId(), IDC_BAR);
}

TEST_F(HeadlessDialogTest, AButtonIsClickedWhenPressAndReleaseLandOnIt) {
  const Rect about = rectOf(IDC_ABOUT);
  const Point inside{about.left + 2, about.top + 2};
  dialog().click(inside);
  dialog().press(inside);
  dialog().release({50, 50});
  EXPECT_EQ(events.log, (Log{"button 1006"}));
}

TEST_F(HeadlessDialogTest, UserActionsOnDisabledControlsDoNothing) {
  const Rect name = rectOf(IDC_NAME);
  dialog().click({name.left + 1, name.top + 1});
  dialog().clickButton(IDC_NAME);
  dialog().clickButton(4242);
  EXPECT_TRUE(events.log.empty());
}

TEST_F(HeadlessDialogTest, EndedDialogTakesNoMoreUserActions) {
  peer->end(IDOK);
  dialog().pressEnter();
  dialog().pressEscape();
  dialog().clickButton(IDOK);
  EXPECT_TRUE(events.log.empty());
  EXPECT_EQ(dialog().result(), IDOK);
}

TEST_F(HeadlessDialogTest, TappingAnEntrySelectsItWithoutNotifying) {
  ListBox list;
  list.bind(peer->control(IDC_LIST));
  list.AddString(u"a");
  list.AddString(u"b");
  dialog().tapListEntry(IDC_LIST, 1);
  EXPECT_EQ(list.GetCurSel(), 1);
  dialog().tapListEntry(IDC_LIST, 2);
  EXPECT_EQ(list.GetCurSel(), 1) << "a tap below the last entry selects nothing new";
  EXPECT_EQ(dialog().focusedControlId(), IDC_LIST);
  EXPECT_TRUE(events.log.empty());
}

TEST_F(HeadlessDialogTest, MovingTheTrackBarClampsThenNotifies) {
  TrackBar bar;
  bar.bind(peer->control(IDC_BAR));
  bar.SetRange(0, 40, true);
  bar.SetPos(10);
  EXPECT_TRUE(events.log.empty()) << "the program's own calls never notify";
  dialog().moveTrackBar(IDC_BAR, 55);
  EXPECT_EQ(bar.GetPos(), 40);
  dialog().moveTrackBar(IDC_BAR, -3, TB_ENDTRACK);
  EXPECT_EQ(bar.GetPos(), 0);
  EXPECT_EQ(events.log, (Log{"scroll 1005 5 40", "scroll 1005 8 0"}));
}

TEST(HeadlessMessageBox, RecordsTextAndCaptionAndAnswersOk) {
  HeadlessWindowSystem system(resources());
  installWindowSystem(&system);
  EXPECT_EQ(MessageBox(u"Can't open load file"), IDOK);
  EXPECT_EQ(system.messageBox(u"x", u"Other"), IDOK);
  installWindowSystem(nullptr);
  EXPECT_EQ(system.messages, (std::vector<std::u16string>{u"Can't open load file", u"x"}));
  EXPECT_EQ(system.messageCaptions, (std::vector<std::u16string>{u"Loomtune", u"Other"}));
}

class HeadlessFileDialog : public testing::Test {
 protected:
  FileChooserRequest request(std::size_t maxPathLength = 259) {
    FileChooserRequest r;
    r.title = u"Add";
    r.maxPathLength = maxPathLength;
    return r;
  }
  HeadlessWindowSystem system{resources()};
};

TEST_F(HeadlessFileDialog, AnswersInOrderInTheProgramsForm) {
  system.answerNextFileDialog("/home/ann/\xe6\x97\xa5\xe6\x9c\xac.xm");
  system.answerNextFileDialog(std::nullopt);
  EXPECT_EQ(system.chooseFile(request()), u"\\home\\ann\\\u65e5\u672c.xm");
  EXPECT_EQ(system.chooseFile(request()), std::nullopt);
  EXPECT_EQ(system.chooseFile(request()), std::nullopt) << "no answer queued: cancel";
  ASSERT_EQ(system.fileRequests.size(), 3u);
  EXPECT_EQ(system.fileRequests[0].title, u"Add");
  EXPECT_TRUE(system.messages.empty());
}

TEST_F(HeadlessFileDialog, RefusesWhatTheProgramCannotHoldAndSaysWhy) {
  system.answerNextFileDialog("/home/ann/a\\b.mod");
  system.answerNextFileDialog("/home/ann/caf\xe9.mod");
  system.answerNextFileDialog("/abcdefghij");
  system.answerNextFileDialog("/abcdefghi");
  EXPECT_EQ(system.chooseFile(request(10)), std::nullopt);
  EXPECT_EQ(system.chooseFile(request(10)), std::nullopt);
  EXPECT_EQ(system.chooseFile(request(10)), std::nullopt);
  EXPECT_EQ(system.chooseFile(request(10)), u"\\abcdefghi");
  const std::u16string unusable =
      u"This file name cannot be used: it contains a backslash or characters that are not valid UTF-8.";
  EXPECT_EQ(system.messages,
            (std::vector<std::u16string>{unusable, unusable, u"The file name is too long (more than 10 characters)."}));
  EXPECT_EQ(system.messageCaptions, (std::vector<std::u16string>(3, u"Loomtune")));
}

// The program's dialogs through the front: a dialog that opens another one.
class OuterDialog : public Dialog {
 public:
  OuterDialog() : Dialog(dialogId, nullptr) {}
  std::vector<int> innerResults;

 protected:
  void OnCommand(int controlId) override {
    if (controlId != IDC_OPEN_INNER) return;
    Dialog inner(innerDialogId, this);
    innerResults.push_back(inner.DoModal());
  }
};

class EndsWhileInitialising : public Dialog {
 public:
  EndsWhileInitialising() : Dialog(innerDialogId, nullptr) {}

 protected:
  bool OnInitDialog() override {
    EndDialog(5);
    return true;
  }
};

class ScriptedDialogs : public testing::Test {
 protected:
  ScriptedDialogs() { installWindowSystem(&system); }
  ~ScriptedDialogs() override { installWindowSystem(nullptr); }
  HeadlessWindowSystem system{resources()};
};

TEST_F(ScriptedDialogs, NestedDialogTakesTheNextScript) {
  OuterDialog outer;
  HeadlessDialog* outerPeer = nullptr;
  system.onNextDialog([&](HeadlessDialog& open) {
    outerPeer = &open;
    open.clickButton(IDC_OPEN_INNER);
    EXPECT_EQ(outer.innerResults, (std::vector<int>{IDOK}));
    EXPECT_EQ(system.topDialog(), &open);
    open.clickButton(IDC_OPEN_INNER);  // no script left for this one
    open.clickButton(IDCANCEL);
  });
  system.onNextDialog([&](HeadlessDialog& inner) {
    EXPECT_EQ(inner.dialogTemplate().id, innerDialogId);
    EXPECT_EQ(system.topDialog(), &inner);
    EXPECT_NE(outerPeer, &inner);
    inner.pressEnter();
  });
  EXPECT_EQ(outer.DoModal(), IDCANCEL);
  EXPECT_EQ(outer.innerResults, (std::vector<int>{IDOK, IDCANCEL}));
  EXPECT_EQ(system.dialogsShown, (std::vector<int>{dialogId, innerDialogId, innerDialogId}));
  EXPECT_EQ(system.unscriptedDialogs, 1);
  EXPECT_FALSE(outer.isOpen());
}

TEST_F(ScriptedDialogs, DialogEndedWhileInitialisingTakesNoScript) {
  EndsWhileInitialising quick;
  OuterDialog outer;
  system.onNextDialog([](HeadlessDialog& open) { open.end(9); });
  EXPECT_EQ(quick.DoModal(), 5);
  EXPECT_EQ(outer.DoModal(), 9);
  EXPECT_EQ(system.unscriptedDialogs, 0);
}

}  // namespace
}  // namespace platform
