// Template dialogs on the Qt backend: layout, the modal loop, keys, closing and mouse routing.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QToolTip>

#include "qt_test_fixture.h"

namespace qt_test {
namespace {

using Log = std::vector<std::string>;

const char* const iconLarge[] = {"32 32 1 1", ". c #808080",
#define ROW "................................"
                                 ROW,         ROW,           ROW, ROW, ROW, ROW, ROW, ROW, ROW, ROW, ROW,
                                 ROW,         ROW,           ROW, ROW, ROW, ROW, ROW, ROW, ROW, ROW, ROW,
                                 ROW,         ROW,           ROW, ROW, ROW, ROW, ROW, ROW, ROW, ROW};
#undef ROW
const char* const iconSmall[] = {"16 16 1 1",        ". c #808080",      "................", "................",
                                 "................", "................", "................", "................",
                                 "................", "................", "................", "................",
                                 "................", "................", "................", "................",
                                 "................", "................"};

using QtDialog = QtDialogFixture;

TEST_F(QtDialog, LaysOutTheTemplateInClientPixels) {
  EXPECT_EQ(dialog().minimumSize(), QSize(240, 264));
  EXPECT_EQ(dialog().maximumSize(), QSize(240, 264)) << "not resizable";
  EXPECT_EQ(peer->control(IDC_LIST)->rect(), (Rect{12, 12, 201, 159}));
  EXPECT_EQ(peer->control(IDC_STRIP)->rect(), (Rect{201, 12, 207, 16})) << "a picture takes its image's size";
  EXPECT_EQ(peer->control(IDC_INFO)->rect(), (Rect{12, 159, 226, 199}));
  EXPECT_EQ(peer->control(9999), nullptr);
}

TEST_F(QtDialog, BuildsEachKindAsItsWidget) {
  EXPECT_NE(widgetAs<QListWidget>(IDC_LIST), nullptr);
  auto* bar = widgetAs<QSlider>(IDC_BAR);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->orientation(), Qt::Horizontal);
  EXPECT_EQ(bar->tickPosition(), QSlider::NoTicks);
  EXPECT_TRUE(bar->hasTracking());
  auto* name = widgetAs<QLineEdit>(IDC_NAME);
  ASSERT_NE(name, nullptr);
  EXPECT_FALSE(name->isEnabled()) << "WS_DISABLED";
  EXPECT_FALSE(peer->control(IDC_NAME)->isEnabled());
  for (int id : {IDC_ABOUT, IDC_OPEN_INNER, IDOK, IDCANCEL}) {
    auto* button = widgetAs<QPushButton>(id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_FALSE(button->autoDefault()) << id;
    EXPECT_EQ(button->isDefault(), id == IDOK) << id;
  }
}

TEST_F(QtDialog, StaticTextShowsPlainTextWithItsLineBreakAndWrapsOneParagraph) {
  auto* label = widgetAs<QLabel>(IDC_INFO);
  ASSERT_NE(label, nullptr);
  peer->control(IDC_INFO)->setText(u"Module name: <b>x</b>\r\nNumber of samples: 3");
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(label->text(), QStringLiteral("Module name: <b>x</b>\nNumber of samples: 3"));
  EXPECT_EQ(peer->control(IDC_INFO)->text(), u"Module name: <b>x</b>\r\nNumber of samples: 3");
  EXPECT_FALSE(label->wordWrap()) << "each line keeps a line of its own";
  EXPECT_TRUE(label->toolTip().isEmpty()) << "nothing was cut";
  EXPECT_EQ(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
  peer->control(IDC_INFO)->setText(u"One paragraph, long enough to need more than one line of the box to show it");
  EXPECT_TRUE(label->wordWrap());
  EXPECT_EQ(label->text(),
            QStringLiteral("One paragraph, long enough to need more than one line of the box to show it"));
  EXPECT_EQ(label->frameShape(), QFrame::NoFrame);
}

TEST(QtStaticText, StaticEdgeGivesASunkenFrame) {
  DialogTemplate framed = mainTemplate();
  framed.controls[0].extendedStyle = WS_EX_STATICEDGE;
  QtWindowSystem system(resources());
  RecordingEvents events;
  auto peer = system.createDialog(framed, events, nullptr);
  auto* label =
      qobject_cast<QLabel*>(QtWindowSystem::controlWidget(static_cast<QtDialogPeer&>(*peer).dialog(), IDC_INFO));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->frameShadow(), QFrame::Sunken);
  EXPECT_NE(label->frameShape(), QFrame::NoFrame);
}

TEST_F(QtDialog, RunModalInitialisesFocusesTheFirstTabStopAndAnswersTheEndResult) {
  bool shownWhileRunning = false;
  QWidget* focused = nullptr;
  const int result = runModal([&] {
    shownWhileRunning = dialog().isVisible();
    focused = dialog().focusWidget();
    peer->end(42);
  });
  EXPECT_EQ(result, 42);
  EXPECT_TRUE(shownWhileRunning);
  EXPECT_EQ(focused, widget(IDC_LIST)) << "the disabled edit box is skipped";
  EXPECT_FALSE(dialog().isVisible());
  EXPECT_EQ(log(), (Log{"initialise"}));
}

TEST_F(QtDialog, InitialiseAnsweringFalseLeavesTheFocusToTheProgram) {
  EndingEvents keepsFocus(false);
  peer = system.createDialog(mainTemplate(), keepsFocus, nullptr);
  keepsFocus.peer = peer.get();
  QWidget* focused = nullptr;
  system.onNextShown([&](const ShownDialog& shown) {
    focused = shown.dialog.focusWidget();
    peer->end(IDOK);
  });
  peer->runModal();
  EXPECT_NE(focused, widget(IDC_LIST));
}

TEST_F(QtDialog, EndDuringInitialiseReturnsWithoutShowing) {
  struct EndsAtOnce : EndingEvents {
    bool initialise() override {
      peer->end(7);
      return true;
    }
  } endsAtOnce;
  peer = system.createDialog(mainTemplate(), endsAtOnce, nullptr);
  endsAtOnce.peer = peer.get();
  bool shown = false;
  system.setShownHook([&](const ShownDialog&) { shown = true; });
  EXPECT_EQ(peer->runModal(), 7);
  EXPECT_FALSE(shown);
}

TEST_F(QtDialog, HookTellsTheTemplateAndPeer) {
  std::vector<ShownDialog> seen;
  system.onNextShown([&](const ShownDialog& shown) {
    seen.push_back(shown);
    peer->end(IDOK);
  });
  peer->runModal();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, ShownKind::TemplateDialog);
  EXPECT_EQ(seen[0].templateId, dialogId);
  EXPECT_EQ(seen[0].peer, peer.get());
  EXPECT_EQ(&seen[0].dialog, &dialog());
  EXPECT_EQ(system.queuedShownActions(), 0u);
}

struct KeyCase {
  const char* name;
  bool withDefaultButton;
  int focusId;
  Qt::Key key;
  Log expected;
  friend void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }
};

class QtDialogKeys : public QtDialogFixture, public testing::WithParamInterface<KeyCase> {
 protected:
  void SetUp() override { open(mainTemplate(0, GetParam().withDefaultButton)); }
};

TEST_P(QtDialogKeys, RouteAsOnTheHandheld) {
  const KeyCase& c = GetParam();
  events.peer = nullptr;  // the key's handling alone, without ending
  runModal([&] {
    widget(c.focusId)->setFocus();
    ASSERT_EQ(dialog().focusWidget(), widget(c.focusId));
    QTest::keyClick(dialog().focusWidget(), c.key);
    peer->end(0);
  });
  Log expected{"initialise"};
  expected.insert(expected.end(), c.expected.begin(), c.expected.end());
  EXPECT_EQ(log(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, QtDialogKeys,
    testing::Values(KeyCase{"EnterOnListPressesDefault", true, IDC_LIST, Qt::Key_Return, {"button 1"}},
                    KeyCase{"KeypadEnterOnSliderPressesDefault", true, IDC_BAR, Qt::Key_Enter, {"button 1"}},
                    KeyCase{"EnterWithoutDefaultIsOk", false, IDC_LIST, Qt::Key_Return, {"ok"}},
                    KeyCase{"EnterOnSliderWithoutDefaultIsOk", false, IDC_BAR, Qt::Key_Enter, {"ok"}},
                    KeyCase{"EnterOnOtherButtonPressesIt", true, IDC_ABOUT, Qt::Key_Return, {"button 1006"}},
                    KeyCase{"EnterOnButtonWithoutDefault", false, IDC_ABOUT, Qt::Key_Enter, {"button 1006"}},
                    KeyCase{"EnterOnCancelButtonPressesIt", true, IDCANCEL, Qt::Key_Return, {"button 2"}},
                    KeyCase{"EscapeOnListIsCancel", true, IDC_LIST, Qt::Key_Escape, {"cancel"}},
                    KeyCase{"EscapeOnButtonIsCancel", true, IDC_ABOUT, Qt::Key_Escape, {"cancel"}},
                    KeyCase{"EscapeOnSliderIsCancel", false, IDC_BAR, Qt::Key_Escape, {"cancel"}}),
    [](const auto& testParam) { return testParam.param.name; });

TEST_F(QtDialog, EscapeEndsWithTheProgramsCancelResult) {
  EXPECT_EQ(runModal([&] { QTest::keyClick(dialog().focusWidget(), Qt::Key_Escape); }), IDCANCEL);
  EXPECT_EQ(log(), (Log{"initialise", "cancel"}));
}

// The right button and the menu key on the dialog ask for the window's menu.
TEST_F(QtDialog, AContextMenuRequestReachesTheProgramAtItsClientPoint) {
  events.peer = nullptr;
  runModal([&] {
    QContextMenuEvent byMouse(QContextMenuEvent::Mouse, QPoint(30, 220), dialog().mapToGlobal(QPoint(30, 220)));
    QApplication::sendEvent(&dialog(), &byMouse);
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(5, 6), dialog().mapToGlobal(QPoint(5, 6)));
    QApplication::sendEvent(&dialog(), &byKey);
    // The menu key itself, on the focused control: the menu comes at the control's centre.
    QWidget* focused = dialog().focusWidget();
    ASSERT_NE(focused, nullptr);
    const QPoint centre = focused->geometry().center();
    QTest::keyClick(focused, Qt::Key_Menu);
    log().push_back("expected menu " + std::to_string(centre.x()) + "," + std::to_string(centre.y()));
    peer->end(0);
  });
  ASSERT_EQ(log().size(), 5u);
  EXPECT_EQ((Log(log().begin(), log().begin() + 3)), (Log{"initialise", "menu 30,220", "menu 5,6"}));
  EXPECT_EQ("expected " + log()[3], log()[4]) << "the menu key did not ask for the menu at the focused control";
}

// A popup menu shows its separators and each item's keys in the shortcut
// column, and answers the id of the item picked.
TEST_F(QtDialog, APopupMenuShowsSeparatorsAndKeysAndAnswersThePickedItem) {
  QStringList shown;
  // Looks for the menu until it shows; a fault that leaves it open fails the test instead of hanging it.
  QTimer look;
  QDeadlineTimer deadline(10000);
  QObject::connect(&look, &QTimer::timeout, [&] {
    QMenu* menu = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->isVisible() && qobject_cast<QMenu*>(top)) menu = static_cast<QMenu*>(top);
    }
    if (!menu && !deadline.hasExpired()) return;
    look.stop();
    ASSERT_NE(menu, nullptr) << "no menu shown";
    for (QAction* action : menu->actions()) {
      shown << (action->isSeparator() ? QStringLiteral("-") : action->text()) +
                   (action->isChecked() ? QStringLiteral(" [on]") : QString());
    }
    menu->setActiveAction(menu->actions().back());
    QTest::keyClick(menu, Qt::Key_Return);
  });
  look.start(10);
  const int picked = system.popupMenu({{.id = 7, .text = u"Play", .shortcut = u"X"},
                                       {},
                                       {.id = 9, .text = u"Noise reduction", .checkable = true, .checked = true}});
  EXPECT_EQ(shown,
            (QStringList{QStringLiteral("Play\tX"), QStringLiteral("-"), QStringLiteral("Noise reduction [on]")}));
  EXPECT_EQ(picked, 9);
}

// A picture's cells are push buttons for assistive technology, each with its
// name, keys, the dialog's word on whether it can do anything, and a press
// action that reports the cell once the caller has its answer; the pointer
// resting on one shows its tooltip.
TEST_F(QtDialog, APicturesCellsArePushButtonsWithTooltips) {
  QWidget* strip = widget(IDC_STRIP);
  const Rect area = peer->control(IDC_STRIP)->rect();
  peer->control(IDC_STRIP)->setCells({
      {.command = 4,
       .area = {area.left, area.top, area.left + 10, area.bottom},
       .name = u"Play",
       .toolTip = u"Play (X)",
       .keys = {u"X"}},
      {.command = 5,
       .area = {area.left + 10, area.top, area.left + 20, area.bottom},
       .name = u"Stop",
       .toolTip = u"Stop (C or V)",
       .keys = {u"C", u"V"}},
  });
  peer->control(IDC_STRIP)->setAccessibleName(u"Playback");
  events.unusableCells = {5};
  show();
  QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(strip);
  EXPECT_EQ(picture->role(), QAccessible::ToolBar);
  EXPECT_EQ(picture->text(QAccessible::Name), QStringLiteral("Playback"));
  ASSERT_EQ(picture->childCount(), 2);
  QAccessibleInterface* play = picture->child(0);
  QAccessibleInterface* stop = picture->child(1);
  EXPECT_EQ(play->role(), QAccessible::Button);
  EXPECT_EQ(play->text(QAccessible::Name), QStringLiteral("Play"));
  EXPECT_EQ(stop->text(QAccessible::Name), QStringLiteral("Stop"));
  EXPECT_EQ(picture->indexOfChild(stop), 1);
  EXPECT_EQ(stop->parent(), picture);
  EXPECT_EQ(play->rect(), QRect(strip->mapToGlobal(QPoint(0, 0)), QSize(10, strip->height())));
  EXPECT_EQ(picture->childAt(stop->rect().center().x(), stop->rect().center().y()), stop);
  EXPECT_FALSE(play->state().disabled);
  EXPECT_TRUE(stop->state().disabled);
  EXPECT_EQ(stop->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
            (QStringList{QStringLiteral("C"), QStringLiteral("V")}));

  log().clear();
  play->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(log(), Log{}) << "the press ran inside the caller's call";
  EXPECT_TRUE(QTest::qWaitFor([&] { return log() == Log{"cell " + std::to_string(IDC_STRIP) + " 4"}; }));

  for (const auto& [x, tip] : {std::pair{5, "Play (X)"}, std::pair{15, "Stop (C or V)"}}) {
    QHelpEvent help(QEvent::ToolTip, QPoint(x, 2), strip->mapToGlobal(QPoint(x, 2)));
    QApplication::sendEvent(strip, &help);
    EXPECT_EQ(QToolTip::text(), QString::fromLatin1(tip));
  }
}

TEST_F(QtDialog, ButtonClickReportsItsId) {
  events.peer = nullptr;
  runModal([&] {
    QTest::mouseClick(widget(IDC_OPEN_INNER), Qt::LeftButton);
    peer->end(0);
  });
  EXPECT_EQ(log(), (Log{"initialise", "button 1007"}));
}

TEST_F(QtDialog, AcceptAndRejectGoToTheProgramsHandlers) {
  events.peer = nullptr;
  dialog().accept();
  dialog().reject();
  EXPECT_EQ(log(), (Log{"ok", "cancel"}));
}

struct CloseCase {
  const char* name;
  std::uint32_t extendedStyle;
  const char* handling;
  int result;
  friend void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }
};

class QtDialogClose : public QtDialogFixture, public testing::WithParamInterface<CloseCase> {
 protected:
  void SetUp() override { open(mainTemplate(GetParam().extendedStyle)); }
};

TEST_P(QtDialogClose, CloseButtonRunsTheHandlerThatEnds) {
  EXPECT_EQ(runModal([&] { dialog().close(); }), GetParam().result);
  EXPECT_EQ(log(), (Log{"initialise", GetParam().handling}));
}

TEST_P(QtDialogClose, ClosingNeverEndsTheDialogByItself) {
  events.peer = nullptr;
  bool stillOpen = false;
  runModal([&] {
    dialog().close();
    stillOpen = dialog().isVisible();
    peer->end(5);
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(log(), (Log{"initialise", GetParam().handling})) << "end() itself runs no handler";
}

INSTANTIATE_TEST_SUITE_P(Close, QtDialogClose,
                         testing::Values(CloseCase{"CaptionOkButtonIsOk", WS_EX_CAPTIONOKBTN | WS_EX_APPWINDOW, "ok",
                                                   IDOK},
                                         CloseCase{"OtherDialogsCancel", 0, "cancel", IDCANCEL}),
                         [](const auto& testParam) { return testParam.param.name; });

class QtDialogMouse : public QtDialogFixture {
 protected:
  void SetUp() override {
    DialogTemplate scrolling = mainTemplate();
    for (ControlTemplate& control : scrolling.controls) {
      if (control.id == IDC_LIST) control.style |= WS_VSCROLL | WS_BORDER;
    }
    open(scrolling);
    auto* list = widgetAs<QListWidget>(IDC_LIST);
    for (int i = 0; i < 40; ++i) list->addItem(QStringLiteral("entry %1").arg(i));
    show();
  }
};

TEST_F(QtDialogMouse, PicturePressesReachTheDialogInClientPixels) {
  QWidget* strip = widget(IDC_STRIP);
  QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(2, 1));
  QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(2, 1));
  QTest::mouseClick(strip, Qt::RightButton, {}, QPoint(2, 1));
  QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(204, 14), QPointF(204, 14), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&dialog(), &doubleClick);
  EXPECT_EQ(log(), (Log{"press 1 203,13", "release 0 203,13", "press 1 204,14"}))
      << "left button only; a double click counts as a press";
}

TEST_F(QtDialogMouse, StaticTextAndEmptyPartsReachTheDialog) {
  QTest::mouseClick(widget(IDC_INFO), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseClick(&dialog(), Qt::LeftButton, {}, QPoint(230, 5));
  EXPECT_EQ(log(), (Log{"press 1 17,164", "release 0 17,164", "press 1 230,5", "release 0 230,5"}));
}

TEST_F(QtDialogMouse, ListBoxAndSliderClicksStayThere) {
  auto* list = widgetAs<QListWidget>(IDC_LIST);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->verticalScrollBar()->isVisible(); }));
  auto* bar = widgetAs<QSlider>(IDC_BAR);
  QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(1, 1));  // the frame
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseClick(list->verticalScrollBar(), Qt::LeftButton, {}, QPoint(3, 40));
  QTest::mouseClick(list->viewport(), Qt::RightButton, {}, QPoint(5, 5));
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, bar->height() / 2));
  QTest::mouseClick(bar, Qt::RightButton, {}, QPoint(3, bar->height() / 2));
  static_cast<TrackBarPeer*>(peer->control(IDC_BAR))->setRange(0, 0);
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(3, bar->height() / 2));
  for (const std::string& entry : log()) {
    EXPECT_EQ(entry.rfind("press", 0), std::string::npos) << entry;
    EXPECT_EQ(entry.rfind("release", 0), std::string::npos) << entry;
  }
}

TEST_F(QtDialog, CaptionIconAndCentre) {
  peer->setCaption(u"Loomtune \u266b");
  EXPECT_EQ(peer->caption(), u"Loomtune \u266b");
  EXPECT_EQ(dialog().windowTitle(), QStringLiteral("Loomtune \u266b"));

  ResourceTable table = resources();
  table.icons[128] = {iconLarge, iconSmall};
  QtWindowSystem withIcon(table);
  EndingEvents iconEvents;
  auto iconPeer = withIcon.createDialog(mainTemplate(), iconEvents, nullptr);
  iconPeer->setIcon(128, IconSize::Big);
  iconPeer->setIcon(128, IconSize::Small);
  const QList<QSize> sizes = static_cast<QtDialogPeer&>(*iconPeer).dialog().windowIcon().availableSizes();
  EXPECT_TRUE(sizes.contains(QSize(32, 32)));
  EXPECT_TRUE(sizes.contains(QSize(16, 16)));

  peer->centre();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE((dialog().frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

TEST_F(QtDialog, ChildDialogBelongsToItsParent) {
  EndingEvents innerEvents;
  auto inner = system.createDialog(innerTemplate(), innerEvents, peer.get());
  EXPECT_EQ(static_cast<QtDialogPeer&>(*inner).dialog().parentWidget(), &dialog());
}

TEST_F(QtDialog, NestedDialogRunsInsideTheOuterLoop) {
  EndingEvents innerEvents;
  std::unique_ptr<DialogPeer> inner;
  std::vector<int> shownTemplates;
  system.setShownHook([&](const ShownDialog& shown) {
    shownTemplates.push_back(shown.templateId);
    if (shown.templateId == dialogId) {
      inner = system.createDialog(innerTemplate(), innerEvents, peer.get());
      innerEvents.peer = inner.get();
      EXPECT_EQ(inner->runModal(), IDOK);
      peer->end(IDCANCEL);
    } else {
      QTest::keyClick(&shown.dialog, Qt::Key_Return);  // the inner OK is its default button
    }
  });
  EXPECT_EQ(peer->runModal(), IDCANCEL);
  EXPECT_EQ(shownTemplates, (std::vector<int>{dialogId, innerDialogId}));
  EXPECT_EQ(innerEvents.log, (Log{"initialise", "button 1"}));
}

}  // namespace
}  // namespace qt_test
