// The program's three dialog templates as a user meets them: shown on real Qt
// widgets (offscreen), each control where it lands in pixels, with what it
// shows and how it takes the focus.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/program_resources.h"
#include "app/resource_ids.h"
#include "platform/qt/qt_window_system.h"
#include "platform/window/dialog.h"

// Geometry in failure messages; gtest finds these beside the Qt types.
void PrintTo(const QRect& rect, std::ostream* out) {
  *out << "(" << rect.x() << ", " << rect.y() << ") " << rect.width() << " x " << rect.height();
}
void PrintTo(const QSize& size, std::ostream* out) { *out << size.width() << " x " << size.height(); }

namespace {

using platform::QtWindowSystem;
using platform::ShownDialog;

// One control as shown, in template order.
struct ShownControl {
  const char* widgetClass;
  QRect geometry;  // in the dialog's client pixels
  QString text;    // what a label, button or edit box shows
  bool enabled;
  bool tabStop;
};

struct ShownTemplate {
  const char* name;
  int templateId;
  QString caption;
  QSize clientSize;
  bool applicationWindow;  // a window of its own in the task bar, not a dialog over another
  std::vector<ShownControl> controls;
};

void PrintTo(const ShownTemplate& shown, std::ostream* out) { *out << shown.name; }

const ShownTemplate shownTemplates[] = {
    {"MainWindow",
     resource::mainDialog,
     "Loomtune",
     {240, 264},
     true,
     {
         {"QLabel", {12, 159, 214, 40}, "", true, false},
         {"QSlider", {12, 200, 214, 26}, "", true, true},
         {"QListWidget", {12, 12, 189, 147}, "", true, true},
         {"QLabel", {12, 226, 213, 24}, "", true, false},
         {"QLabel", {201, 12, 24, 147}, "", true, false},
     }},
    {"Options",
     resource::optionsDialog,
     "Song Options",
     {249, 264},
     false,
     {
         {"QSlider", {18, 35, 158, 26}, "", true, true},
         {"QLabel", {18, 18, 61, 14}, "Buffer size", true, false},
         {"QLabel", {18, 70, 219, 61}, "", true, false},
         {"QSlider", {18, 137, 158, 26}, "", true, true},
         {"QLabel", {18, 119, 91, 14}, "Buffer refill rate", true, false},
         {"QLabel", {18, 172, 219, 61}, "", true, false},
         {"QLineEdit", {184, 137, 53, 25}, "", false, true},
         {"QLineEdit", {184, 35, 53, 25}, "", false, true},
         {"QPushButton", {170, 0, 67, 18}, "about", true, true},
     }},
    {"About",
     resource::aboutDialog,
     "About",
     {242, 208},
     false,
     {
         {"QPushButton", {74, 172, 88, 25}, "OK", true, true},
         {"QLabel", {12, 12, 32, 32}, "", true, false},
         {"QLabel", {82, 25, 110, 14}, "Loomtune v.1.2", true, false},
         {"QLabel", {12, 49, 217, 14}, "A small player for tracker music", true, false},
         {"QLabel", {12, 82, 217, 14}, "Mixing by the MikMod sound library", true, false},
         {"QLabel", {12, 116, 217, 14}, "Free software: GNU GPL 3 or later", true, false},
     }},
};

QString shownText(const QWidget& widget) {
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
  if (const auto* button = qobject_cast<const QPushButton*>(&widget)) return button->text();
  if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) return edit->text();
  return {};
}

class DialogTemplateShown : public ::testing::Test {
 protected:
  void SetUp() override { platform::installWindowSystem(&system); }
  void TearDown() override { platform::installWindowSystem(nullptr); }

  // Shows the template as a plain dialog, lets `look` see it, then closes it.
  void show(int templateId, const std::function<void(QDialog&)>& look) {
    bool shown = false;
    system.onNextShown([&](const ShownDialog& dialog) {
      shown = true;
      look(dialog.dialog);
      QTest::keyClick(&dialog.dialog, Qt::Key_Escape);
    });
    platform::Dialog dialog(templateId, nullptr);
    dialog.DoModal();
    EXPECT_TRUE(shown);
  }

  static std::vector<QWidget*> controlsOf(QDialog& dialog) {
    const QList<QWidget*> children = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return {children.begin(), children.end()};
  }

  QtWindowSystem system{programResources()};
};

class EveryTemplate : public DialogTemplateShown, public ::testing::WithParamInterface<ShownTemplate> {};

TEST_P(EveryTemplate, ShowsItsControlsWhereTheTemplatePutsThem) {
  const ShownTemplate& expected = GetParam();
  show(expected.templateId, [&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), expected.caption);
    EXPECT_EQ(dialog.size(), expected.clientSize);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "not resizable";
    EXPECT_EQ(dialog.windowType() == Qt::Window, expected.applicationWindow);
    EXPECT_EQ(dialog.font().pointSize(), 8);
    const std::vector<QWidget*> controls = controlsOf(dialog);
    ASSERT_EQ(controls.size(), expected.controls.size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const QWidget& control = *controls[i];
      const ShownControl& want = expected.controls[i];
      SCOPED_TRACE("control " + std::to_string(i));
      EXPECT_TRUE(control.inherits(want.widgetClass)) << control.metaObject()->className();
      EXPECT_EQ(control.geometry(), want.geometry);
      EXPECT_EQ(shownText(control), want.text);
      EXPECT_EQ(control.isEnabled(), want.enabled);
      EXPECT_EQ(control.focusPolicy() == Qt::StrongFocus, want.tabStop);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Templates, EveryTemplate, ::testing::ValuesIn(shownTemplates),
                         [](const ::testing::TestParamInfo<ShownTemplate>& testParam) { return testParam.param.name; });

TEST_F(DialogTemplateShown, TheMainWindowFramesItsTextAndShowsTheSongPositionWithoutTicks) {
  show(resource::mainDialog, [&](QDialog& dialog) {
    auto* text = qobject_cast<QLabel*>(QtWindowSystem::controlWidget(dialog, resource::informationText));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->frameShadow(), QFrame::Sunken);
    EXPECT_NE(text->frameShape(), QFrame::NoFrame);
    auto* slider = qobject_cast<QSlider*>(QtWindowSystem::controlWidget(dialog, resource::positionSlider));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->orientation(), Qt::Horizontal);
    EXPECT_EQ(slider->tickPosition(), QSlider::NoTicks);
    auto* list = qobject_cast<QListWidget*>(QtWindowSystem::controlWidget(dialog, resource::playList));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_NE(list->frameShape(), QFrame::NoFrame);
  });
}

TEST_F(DialogTemplateShown, OnlyTheAboutBoxHasADefaultButton) {
  show(resource::optionsDialog, [&](QDialog& dialog) {
    auto* about = qobject_cast<QPushButton*>(QtWindowSystem::controlWidget(dialog, resource::aboutButton));
    ASSERT_NE(about, nullptr);
    EXPECT_FALSE(about->isDefault());
    for (int id : {resource::bufferValue, resource::refillValue}) {
      auto* box = qobject_cast<QLineEdit*>(QtWindowSystem::controlWidget(dialog, id));
      ASSERT_NE(box, nullptr);
      EXPECT_TRUE(box->hasFrame()) << id;
    }
  });
  show(resource::aboutDialog, [&](QDialog& dialog) {
    auto* ok = qobject_cast<QPushButton*>(QtWindowSystem::controlWidget(dialog, platform::IDOK));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    const std::vector<QWidget*> controls = controlsOf(dialog);
    ASSERT_EQ(controls.size(), 6u);
    auto* icon = qobject_cast<QLabel*>(controls[1]);
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull()) << "the program's icon";
    auto* centred = qobject_cast<QLabel*>(controls[3]);
    ASSERT_NE(centred, nullptr);
    EXPECT_TRUE(centred->alignment() & Qt::AlignHCenter);
  });
}

}  // namespace
