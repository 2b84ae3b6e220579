// The track bar on QSlider: the program's calls are silent, every user movement
// notifies with the handheld's code after the value changed.
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include "platform/window/controls.h"
#include "qt_test_fixture.h"

namespace qt_test {
namespace {

using Log = std::vector<std::string>;

std::string scroll(unsigned code, int position) {
  return "scroll " + std::to_string(IDC_BAR) + " " + std::to_string(code) + " " + std::to_string(position);
}

class QtTrackBarTest : public QtDialogFixture {
 protected:
  void SetUp() override {
    QtDialogFixture::SetUp();
    bar.bind(peer->control(IDC_BAR));
    slider = widgetAs<QSlider>(IDC_BAR);
    ASSERT_NE(slider, nullptr);
  }

  QRect handle() const {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.subControls = QStyle::SC_All;
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.tickPosition = slider->tickPosition();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
  }

  TrackBar bar;
  QSlider* slider = nullptr;
};

TEST_F(QtTrackBarTest, ProgramCallsNeverNotify) {
  bar.SetRange(500, 3000, false);
  bar.SetPos(800);
  bar.SetPos(5000);
  EXPECT_EQ(bar.GetPos(), 3000);
  bar.SetRange(20, 100, false);  // clamps the position inside Qt
  EXPECT_EQ(bar.GetPos(), 100);
  bar.SetPageSize(10);
  EXPECT_EQ(events.log, Log{});
}

TEST_F(QtTrackBarTest, PageSizeIsTheHandheldsUntilSet) {
  EXPECT_EQ(bar.GetRangeMin(), 0);
  EXPECT_EQ(bar.GetRangeMax(), 100);
  EXPECT_EQ(bar.GetPageSize(), 20);
  bar.SetRange(500, 3000, true);
  EXPECT_EQ(bar.GetPageSize(), 500);
  bar.SetPageSize(7);
  bar.SetRange(0, 31, true);
  EXPECT_EQ(bar.GetPageSize(), 7);
  EXPECT_EQ(slider->pageStep(), 7);
}

struct KeyCase {
  const char* name;
  Qt::Key key;
  unsigned code;
  int position;  // from 50 in 0..100, page 10
  friend void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }
};

class QtTrackBarKeys : public QtTrackBarTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(QtTrackBarKeys, MoveAsOnTheHandheld) {
  bar.SetPageSize(10);
  bar.SetPos(50);
  slider->setFocus();
  QTest::keyPress(slider, GetParam().key);
  EXPECT_EQ(bar.GetPos(), GetParam().position);
  QTest::keyRelease(slider, GetParam().key);
  EXPECT_EQ(events.log, (Log{scroll(GetParam().code, GetParam().position), scroll(TB_ENDTRACK, GetParam().position)}));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, QtTrackBarKeys,
    testing::Values(KeyCase{"Left", Qt::Key_Left, TB_LINEUP, 49}, KeyCase{"Up", Qt::Key_Up, TB_LINEUP, 49},
                    KeyCase{"Right", Qt::Key_Right, TB_LINEDOWN, 51}, KeyCase{"Down", Qt::Key_Down, TB_LINEDOWN, 51},
                    KeyCase{"PageUp", Qt::Key_PageUp, TB_PAGEUP, 40},
                    KeyCase{"PageDown", Qt::Key_PageDown, TB_PAGEDOWN, 60}, KeyCase{"Home", Qt::Key_Home, TB_TOP, 0},
                    KeyCase{"End", Qt::Key_End, TB_BOTTOM, 100}),
    [](const auto& testParam) { return testParam.param.name; });

TEST_F(QtTrackBarTest, EveryDragStepNotifiesWithTheNewPosition) {
  show();
  bar.SetRange(0, 100, true);
  const QPoint start = handle().center();
  QTest::mousePress(slider, Qt::LeftButton, {}, start);
  ASSERT_TRUE(slider->isSliderDown());
  Log expected;
  for (int step = 1; step <= 4; ++step) {
    const int before = bar.GetPos();
    QTest::mouseMove(slider, start + QPoint(step * 30, 0));
    ASSERT_GT(bar.GetPos(), before) << "step " << step;
    expected.push_back(scroll(TB_THUMBTRACK, bar.GetPos()));
  }
  const int end = bar.GetPos();
  QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(120, 0));
  expected.push_back(scroll(TB_THUMBPOSITION, end));
  expected.push_back(scroll(TB_ENDTRACK, end));
  EXPECT_EQ(events.log, expected);
}

TEST_F(QtTrackBarTest, PageClicksNotifyThenEndTracking) {
  show();
  if (!(slider->style()->styleHint(QStyle::SH_Slider_PageSetButtons) & Qt::LeftButton)) {
    GTEST_SKIP() << "this style does not page on a left click";
  }
  bar.SetPageSize(10);
  bar.SetPos(50);
  const QPoint right(slider->width() - 3, slider->height() / 2);
  QTest::mousePress(slider, Qt::LeftButton, {}, right);
  EXPECT_EQ(bar.GetPos(), 60);
  QTest::mouseRelease(slider, Qt::LeftButton, {}, right);
  EXPECT_EQ(events.log, (Log{scroll(TB_PAGEDOWN, 60), scroll(TB_ENDTRACK, 60)}));
}

}  // namespace
}  // namespace qt_test
