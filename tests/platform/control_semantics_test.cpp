// The list box and track bar semantics that the program relies on, as one
// table each, run against every window backend: the same calls must give the
// same answers and leave the same selection.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "platform/headless/headless_window_system.h"
#include "platform/qt/qt_window_system.h"
#include "platform/window/controls.h"
#include "recording_events.h"
#include "test_dialog.h"

namespace platform {
namespace {

using namespace test_dialog;

struct Backend {
  std::string name;
  std::function<std::unique_ptr<WindowSystem>()> make;
};

void PrintTo(const Backend& c, std::ostream* out) { *out << c.name; }

std::vector<Backend> backends() {
  return {
      {"Headless", [] { return std::make_unique<HeadlessWindowSystem>(resources()); }},
      {"Qt", [] { return std::make_unique<QtWindowSystem>(resources()); }},
  };
}

class ControlSemantics : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    system = GetParam().make();
    dialog = system->createDialog(mainTemplate(), events, nullptr);
    ASSERT_NE(dialog, nullptr);
    list.bind(dialog->control(IDC_LIST));
    bar.bind(dialog->control(IDC_BAR));
    ASSERT_TRUE(list.isBound());
    ASSERT_TRUE(bar.isBound());
  }

  std::vector<std::u16string> entries() const {
    std::vector<std::u16string> shown;
    for (int i = 0; i < list.GetCount(); ++i) shown.push_back(list.GetText(i));
    return shown;
  }

  std::unique_ptr<WindowSystem> system;
  RecordingEvents events;
  std::unique_ptr<DialogPeer> dialog;
  ListBox list;
  TrackBar bar;
};

using Answer = std::variant<std::monostate, int, std::u16string>;
using Entries = std::vector<std::u16string>;

struct ListStep {
  const char* call;
  std::function<Answer(ListBox&)> run;
  Answer answer;
  int selection;
  Entries entries;
};

Answer none() { return std::monostate{}; }

const std::vector<ListStep>& listSteps() {
  static const std::vector<ListStep> steps = {
      {"GetCount when empty", [](ListBox& l) { return Answer(l.GetCount()); }, 0, LB_ERR, {}},
      {"AddString a", [](ListBox& l) { return Answer(l.AddString(u"a")); }, 0, LB_ERR, {u"a"}},
      {"AddString b", [](ListBox& l) { return Answer(l.AddString(u"b")); }, 1, LB_ERR, {u"a", u"b"}},
      {"InsertString -1 appends",
       [](ListBox& l) { return Answer(l.InsertString(-1, u"\u65e5\u672c")); },
       2,
       LB_ERR,
       {u"a", u"b", u"\u65e5\u672c"}},
      {"InsertString 0",
       [](ListBox& l) { return Answer(l.InsertString(0, u"z")); },
       0,
       LB_ERR,
       {u"z", u"a", u"b", u"\u65e5\u672c"}},
      {"InsertString at the count",
       [](ListBox& l) { return Answer(l.InsertString(4, u"end")); },
       4,
       LB_ERR,
       {u"z", u"a", u"b", u"\u65e5\u672c", u"end"}},
      {"InsertString above the count",
       [](ListBox& l) { return Answer(l.InsertString(6, u"x")); },
       LB_ERR,
       LB_ERR,
       {u"z", u"a", u"b", u"\u65e5\u672c", u"end"}},
      {"InsertString below -1",
       [](ListBox& l) { return Answer(l.InsertString(-2, u"x")); },
       LB_ERR,
       LB_ERR,
       {u"z", u"a", u"b", u"\u65e5\u672c", u"end"}},
      {"SetCurSel 2",
       [](ListBox& l) { return Answer(l.SetCurSel(2)); },
       2,
       2,
       {u"z", u"a", u"b", u"\u65e5\u672c", u"end"}},
      {"InsertString before the selection keeps its entry",
       [](ListBox& l) { return Answer(l.InsertString(0, u"y")); },
       0,
       3,
       {u"y", u"z", u"a", u"b", u"\u65e5\u672c", u"end"}},
      {"AddString keeps the selection",
       [](ListBox& l) { return Answer(l.AddString(u"w")); },
       6,
       3,
       {u"y", u"z", u"a", u"b", u"\u65e5\u672c", u"end", u"w"}},
      {"DeleteString before the selection",
       [](ListBox& l) { return Answer(l.DeleteString(0)); },
       6,
       2,
       {u"z", u"a", u"b", u"\u65e5\u672c", u"end", u"w"}},
      {"DeleteString after the selection",
       [](ListBox& l) { return Answer(l.DeleteString(5)); },
       5,
       2,
       {u"z", u"a", u"b", u"\u65e5\u672c", u"end"}},
      {"DeleteString the selected entry selects no neighbour",
       [](ListBox& l) { return Answer(l.DeleteString(2)); },
       4,
       LB_ERR,
       {u"z", u"a", u"\u65e5\u672c", u"end"}},
      {"DeleteString at the count",
       [](ListBox& l) { return Answer(l.DeleteString(4)); },
       LB_ERR,
       LB_ERR,
       {u"z", u"a", u"\u65e5\u672c", u"end"}},
      {"DeleteString -1",
       [](ListBox& l) { return Answer(l.DeleteString(-1)); },
       LB_ERR,
       LB_ERR,
       {u"z", u"a", u"\u65e5\u672c", u"end"}},
      {"SetCurSel last",
       [](ListBox& l) { return Answer(l.SetCurSel(3)); },
       3,
       3,
       {u"z", u"a", u"\u65e5\u672c", u"end"}},
      {"DeleteString the selected last entry",
       [](ListBox& l) { return Answer(l.DeleteString(3)); },
       3,
       LB_ERR,
       {u"z", u"a", u"\u65e5\u672c"}},
      {"SetCurSel 1", [](ListBox& l) { return Answer(l.SetCurSel(1)); }, 1, 1, {u"z", u"a", u"\u65e5\u672c"}},
      {"SetCurSel at the count leaves no selection",
       [](ListBox& l) { return Answer(l.SetCurSel(3)); },
       LB_ERR,
       LB_ERR,
       {u"z", u"a", u"\u65e5\u672c"}},
      {"SetCurSel 0", [](ListBox& l) { return Answer(l.SetCurSel(0)); }, 0, 0, {u"z", u"a", u"\u65e5\u672c"}},
      {"SetCurSel -1 leaves no selection",
       [](ListBox& l) { return Answer(l.SetCurSel(-1)); },
       LB_ERR,
       LB_ERR,
       {u"z", u"a", u"\u65e5\u672c"}},
      {"GetText 2",
       [](ListBox& l) { return Answer(l.GetText(2)); },
       u"\u65e5\u672c",
       LB_ERR,
       {u"z", u"a", u"\u65e5\u672c"}},
      {"GetText at the count",
       [](ListBox& l) { return Answer(l.GetText(3)); },
       u"",
       LB_ERR,
       {u"z", u"a", u"\u65e5\u672c"}},
      {"GetText -1", [](ListBox& l) { return Answer(l.GetText(-1)); }, u"", LB_ERR, {u"z", u"a", u"\u65e5\u672c"}},
      {"SetCurSel 2 again", [](ListBox& l) { return Answer(l.SetCurSel(2)); }, 2, 2, {u"z", u"a", u"\u65e5\u672c"}},
      {"ResetContent", [](ListBox& l) { return (l.ResetContent(), none()); }, none(), LB_ERR, {}},
      {"GetCount after ResetContent", [](ListBox& l) { return Answer(l.GetCount()); }, 0, LB_ERR, {}},
      {"AddString after ResetContent", [](ListBox& l) { return Answer(l.AddString(u"again")); }, 0, LB_ERR, {u"again"}},
      {"SetCurSel on one entry", [](ListBox& l) { return Answer(l.SetCurSel(0)); }, 0, 0, {u"again"}},
      {"DeleteString the only entry", [](ListBox& l) { return Answer(l.DeleteString(0)); }, 0, LB_ERR, {}},
  };
  return steps;
}

TEST_P(ControlSemantics, ListBoxTable) {
  for (const ListStep& step : listSteps()) {
    SCOPED_TRACE(step.call);
    EXPECT_EQ(step.run(list), step.answer);
    EXPECT_EQ(list.GetCurSel(), step.selection);
    EXPECT_EQ(list.GetCount(), static_cast<int>(step.entries.size()));
    EXPECT_EQ(entries(), step.entries);
  }
  EXPECT_EQ(events.log, (std::vector<std::string>{})) << "the program's list calls notify nothing";
}

struct TrackBarStep {
  const char* call;
  std::function<void(TrackBar&)> run;
  int minimum;
  int maximum;
  int position;
};

const std::vector<TrackBarStep>& trackBarSteps() {
  static const std::vector<TrackBarStep> steps = {
      {"default", [](TrackBar&) {}, 0, 100, 0},
      {"SetPos within", [](TrackBar& b) { b.SetPos(30); }, 0, 100, 30},
      {"SetRange that holds the position", [](TrackBar& b) { b.SetRange(0, 50, true); }, 0, 50, 30},
      {"SetRange above the position clamps it up", [](TrackBar& b) { b.SetRange(40, 60, true); }, 40, 60, 40},
      {"SetPos above the range", [](TrackBar& b) { b.SetPos(70); }, 40, 60, 60},
      {"SetPos below the range", [](TrackBar& b) { b.SetPos(-5); }, 40, 60, 40},
      {"SetRange below the position clamps it down",
       [](TrackBar& b) {
         b.SetPos(55);
         b.SetRange(0, 20, false);
       },
       0, 20, 20},
      {"SetRange with the maximum below the minimum", [](TrackBar& b) { b.SetRange(5, 3, true); }, 5, 5, 5},
      {"SetRange of a song's positions", [](TrackBar& b) { b.SetRange(0, 31, true); }, 0, 31, 5},
      {"SetPos at the maximum", [](TrackBar& b) { b.SetPos(31); }, 0, 31, 31},
      {"SetRange of the buffer lengths",
       [](TrackBar& b) {
         b.SetRange(500, 3000, true);
         b.SetPos(800);
       },
       500, 3000, 800},
  };
  return steps;
}

TEST_P(ControlSemantics, TrackBarTable) {
  for (const TrackBarStep& step : trackBarSteps()) {
    SCOPED_TRACE(step.call);
    step.run(bar);
    EXPECT_EQ(bar.GetRangeMin(), step.minimum);
    EXPECT_EQ(bar.GetRangeMax(), step.maximum);
    EXPECT_EQ(bar.GetPos(), step.position);
  }
  EXPECT_EQ(events.log, (std::vector<std::string>{})) << "the program's own track bar calls never notify";
}

TEST_P(ControlSemantics, TrackBarKeepsThePageSizeSet) {
  bar.SetRange(20, 100, true);
  bar.SetPageSize(10);
  EXPECT_EQ(bar.GetPageSize(), 10);
  bar.SetRange(0, 1000, true);
  EXPECT_EQ(bar.GetPageSize(), 10) << "a new range keeps the page size the program set";
  bar.SetPageSize(1);
  EXPECT_EQ(bar.GetPageSize(), 1);
}

TEST_P(ControlSemantics, ControlTextsAndRects) {
  Control info;
  info.bind(dialog->control(IDC_INFO));
  EXPECT_EQ(info.GetWindowText(), u"info");
  info.SetWindowText(u"Module name: Caf\u00e9\nNumber of samples: 31");
  EXPECT_EQ(info.GetWindowText(), u"Module name: Caf\u00e9\nNumber of samples: 31");
  EXPECT_EQ(list.GetWindowRect(), (Rect{12, 12, 201, 159}));
  EXPECT_EQ(bar.GetWindowRect(), (Rect{12, 200, 226, 226}));
  Control strip;
  strip.bind(dialog->control(IDC_STRIP));
  EXPECT_EQ(strip.GetWindowRect(), (Rect{201, 12, 207, 16}));
}

INSTANTIATE_TEST_SUITE_P(Backends, ControlSemantics, testing::ValuesIn(backends()),
                         [](const auto& testParam) { return testParam.param.name; });

}  // namespace
}  // namespace platform
