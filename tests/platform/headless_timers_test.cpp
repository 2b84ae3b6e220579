#include <gtest/gtest.h>

#include "platform/headless/headless_window_system.h"
#include "recording_events.h"
#include "test_dialog.h"

namespace platform {
namespace {

using namespace test_dialog;
using Ticks = std::vector<std::string>;

// Each test acts from inside the script of an open dialog, as the program's
// timers only run while their dialog is open.
class HeadlessTimers : public testing::Test {
 protected:
  void runDialog(const HeadlessWindowSystem::DialogScript& script) {
    system.onNextDialog([&](HeadlessDialog& open) {
      script(open);
      open.end(IDOK);
    });
    auto peer = system.createDialog(mainTemplate(), events, nullptr);
    EXPECT_EQ(peer->runModal(), IDOK);
  }

  // A tick writes down its name and the clock.
  std::function<void()> recorder(const std::string& name) {
    return [this, name] { ticks.push_back(name + "@" + std::to_string(system.milliseconds())); };
  }

  HeadlessWindowSystem system{resources()};
  RecordingEvents events;
  Ticks ticks;
};

TEST_F(HeadlessTimers, ClockStartsAtZeroAndOnlyMovesWhenAdvanced) {
  EXPECT_EQ(system.milliseconds(), 0u);
  system.advance(0);
  EXPECT_EQ(system.milliseconds(), 0u);
  system.advance(250);
  EXPECT_EQ(system.milliseconds(), 250u);
}

TEST_F(HeadlessTimers, TimerFiresOnItsPeriodGrid) {
  runDialog([&](HeadlessDialog& open) {
    open.setTimer(99, 100, recorder("a"));
    system.advance(99);
    EXPECT_TRUE(ticks.empty());
    system.advance(251);
    EXPECT_EQ(system.milliseconds(), 350u);
    system.advance(50);
    EXPECT_TRUE(open.timerRunning(99));
    EXPECT_EQ(open.timerPeriod(99), 100u);
  });
  EXPECT_EQ(ticks, (Ticks{"a@100", "a@200", "a@300", "a@400"}));
}

TEST_F(HeadlessTimers, TimersOfOneDialogFireInTimeOrder) {
  runDialog([&](HeadlessDialog& open) {
    open.setTimer(2, 50, recorder("b"));
    open.setTimer(1, 30, recorder("a"));
    system.advance(100);
  });
  EXPECT_EQ(ticks, (Ticks{"a@30", "b@50", "a@60", "a@90", "b@100"}));
}

TEST_F(HeadlessTimers, SettingAgainRestartsFromNowWithTheNewPeriod) {
  runDialog([&](HeadlessDialog& open) {
    open.setTimer(99, 100, recorder("old"));
    system.advance(50);
    open.setTimer(99, 30, recorder("new"));
    system.advance(100);
    EXPECT_EQ(open.timerPeriod(99), 30u);
  });
  EXPECT_EQ(ticks, (Ticks{"new@80", "new@110", "new@140"}));
}

TEST_F(HeadlessTimers, KillStopsTheTimerAndIsHarmlessWhenNotRunning) {
  runDialog([&](HeadlessDialog& open) {
    open.killTimer(7);
    open.setTimer(99, 100, recorder("a"));
    system.advance(150);
    open.killTimer(99);
    open.killTimer(99);
    system.advance(500);
    EXPECT_FALSE(open.timerRunning(99));
    EXPECT_EQ(open.timerPeriod(99), 0u);
  });
  EXPECT_EQ(ticks, (Ticks{"a@100"}));
}

TEST_F(HeadlessTimers, TickMayRestartKillOrEndItsOwnTimer) {
  runDialog([&](HeadlessDialog& open) {
    int count = 0;
    open.setTimer(99, 100, [&] {
      ++count;
      ticks.push_back("tick@" + std::to_string(system.milliseconds()));
      if (count == 1) open.setTimer(99, 40, recorder("restarted"));
    });
    open.setTimer(5, 35, [&] {
      ticks.push_back("once@" + std::to_string(system.milliseconds()));
      open.killTimer(5);
    });
    system.advance(200);
  });
  EXPECT_EQ(ticks, (Ticks{"once@35", "tick@100", "restarted@140", "restarted@180"}));
}

TEST_F(HeadlessTimers, EndingTheDialogStopsItsTimers) {
  system.onNextDialog([&](HeadlessDialog& open) {
    open.setTimer(99, 100, recorder("a"));
    open.setTimer(3, 100, [&] { open.end(IDOK); });
    system.advance(1000);
    EXPECT_FALSE(open.timerRunning(99));
    EXPECT_FALSE(open.timerRunning(3));
    open.setTimer(4, 10, recorder("after end"));
    system.advance(1000);
  });
  auto peer = system.createDialog(mainTemplate(), events, nullptr);
  EXPECT_EQ(peer->runModal(), IDOK);
  EXPECT_EQ(ticks, (Ticks{})) << "timer 3 ends the dialog at 100 before timer 99 runs";
}

TEST_F(HeadlessTimers, TimersTickWhileAMessageBoxOrFileDialogIsOpen) {
  system.answerNextFileDialog("/tunes/a.mod");
  runDialog([&](HeadlessDialog& open) {
    system.setModalDuration(250);
    open.setTimer(99, 100, recorder("a"));
    EXPECT_EQ(system.messageBox(u"Can't open save file", u"Loomtune"), IDOK);
    ticks.push_back("closed@" + std::to_string(system.milliseconds()));
    EXPECT_EQ(system.chooseFile(FileChooserRequest{}), u"\\tunes\\a.mod");
    ticks.push_back("picked@" + std::to_string(system.milliseconds()));
  });
  EXPECT_EQ(ticks, (Ticks{"a@100", "a@200", "closed@250", "a@300", "a@400", "a@500", "picked@500"}));
}

// Sets timer 99 while the dialog initialises, as the program's dialogs do.
class TimerOnInitialise : public RecordingEvents {
 public:
  explicit TimerOnInitialise(std::function<void()> start) : start_(std::move(start)) {}
  bool initialise() override {
    start_();
    return true;
  }

 private:
  std::function<void()> start_;
};

TEST_F(HeadlessTimers, ModalDialogStaysOpenForTheModalDurationBeforeItsScript) {
  system.setModalDuration(250);
  TimerOnInitialise timerOnInitialise([&] { system.topDialog()->setTimer(99, 100, recorder("a")); });
  system.onNextDialog([&](HeadlessDialog& open) {
    ticks.push_back("script@" + std::to_string(system.milliseconds()));
    open.end(IDOK);
  });
  auto peer = system.createDialog(mainTemplate(), timerOnInitialise, nullptr);
  EXPECT_EQ(peer->runModal(), IDOK);
  EXPECT_EQ(ticks, (Ticks{"a@100", "a@200", "script@250"}));
}

TEST_F(HeadlessTimers, TickThatOpensAMessageBoxKeepsTheTimeOrder) {
  runDialog([&](HeadlessDialog& open) {
    system.setModalDuration(250);
    open.setTimer(99, 100, [&] {
      ticks.push_back("a@" + std::to_string(system.milliseconds()));
      if (ticks.size() == 1) system.messageBox(u"message", u"Loomtune");
    });
    system.advance(400);
    EXPECT_EQ(system.milliseconds(), 400u);
  });
  EXPECT_EQ(ticks, (Ticks{"a@100", "a@200", "a@300", "a@400"}));
  EXPECT_EQ(system.messages.size(), 1u);
}

TEST_F(HeadlessTimers, TickThatOpensAModalDialogRunsItsScriptAndBothDialogsTick) {
  RecordingEvents innerEvents;
  runDialog([&](HeadlessDialog& outer) {
    system.setModalDuration(50);
    system.onNextDialog([&](HeadlessDialog& inner) {
      inner.setTimer(1, 20, recorder("inner"));
      system.advance(45);
      inner.end(7);
    });
    outer.setTimer(99, 100, [&] {
      ticks.push_back("outer@" + std::to_string(system.milliseconds()));
      if (ticks.size() == 1) {
        auto innerPeer = system.createDialog(innerTemplate(), innerEvents, &outer);
        EXPECT_EQ(innerPeer->runModal(), 7);
      }
    });
    system.advance(300);
  });
  // The inner dialog opens at 100 and stays 50 ms before its script, which lets 45 more pass.
  EXPECT_EQ(ticks, (Ticks{"outer@100", "inner@170", "inner@190", "outer@200", "outer@300"}));
  EXPECT_EQ(system.dialogsShown, (std::vector<int>{dialogId, innerDialogId}));
}

}  // namespace
}  // namespace platform
