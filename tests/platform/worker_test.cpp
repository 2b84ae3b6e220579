// Workers and tasks posted to the window thread: on the headless backend's
// test clock, and on a thread of their own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/headless_window_system.h"
#include "platform/qt/qt_window_system.h"
#include "platform/system/thread_worker.h"

namespace {

using platform::HeadlessWindowSystem;

class HeadlessWorkerTest : public ::testing::Test {
 protected:
  HeadlessWindowSystem windows{platform::ResourceTable{}};
  std::vector<std::string> log;
};

TEST_F(HeadlessWorkerTest, RunsEveryPeriodOnTheClockAndAtOnceWhenWoken) {
  std::vector<std::uint32_t> runs;
  const auto worker = windows.startWorker([&] { runs.push_back(windows.milliseconds()); });
  windows.advance(500);
  EXPECT_TRUE(runs.empty()) << "ran without a period";

  worker->setPeriod(100);
  windows.advance(250);
  worker->wake();
  windows.advance(150);
  worker->setPeriod(0);
  windows.advance(1000);

  // Woken at 750, the period starts again from there.
  EXPECT_EQ(runs, (std::vector<std::uint32_t>{600, 700, 750, 850}));
}

TEST_F(HeadlessWorkerTest, AWakeFromInsideTheTaskRunsItAgainAfterIt) {
  int runs = 0;
  std::unique_ptr<platform::Worker> worker;
  worker = windows.startWorker([&] {
    if (++runs == 1) worker->wake();
  });
  worker->wake();
  EXPECT_EQ(runs, 2);
}

TEST_F(HeadlessWorkerTest, PostedTasksWaitForTheLoopAndRunInOrder) {
  const auto worker = windows.startWorker([&] {
    log.push_back("mix");
    windows.post([&] {
      log.push_back("told");
      windows.post([&] { log.push_back("told again"); });
    });
  });
  worker->setPeriod(100);
  windows.post([&] { log.push_back("first"); });
  EXPECT_TRUE(log.empty()) << "ran before the loop did";

  windows.advance(100);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "mix", "told", "told again"}));
}

TEST_F(HeadlessWorkerTest, AnEndedWorkerIsNoLongerRun) {
  int runs = 0;
  auto worker = windows.startWorker([&] { ++runs; });
  worker->setPeriod(10);
  windows.advance(25);
  worker.reset();
  windows.advance(100);
  EXPECT_EQ(runs, 2);
}

TEST(ThreadWorker, RunsOnAThreadOfItsOwnWhenWokenAndEveryPeriod) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> runs{0};
  std::atomic<bool> elsewhere{true};
  {
    platform::ThreadWorker worker([&] {
      if (std::this_thread::get_id() == caller) elsewhere = false;
      ++runs;
    });
    worker.wake();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs.load() == 1; }, 5000)) << "a wake did not run the task";
    worker.setPeriod(5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs.load() >= 4; }, 5000)) << "the period did not run it";
  }
  EXPECT_TRUE(elsewhere) << "the task ran on the caller's thread";
}

// The end is released while a run is held half way; the run then takes a
// while to finish, so that an end that did not wait for it is seen.
TEST(ThreadWorker, EndingWaitsForTheRunUnderWay) {
  std::atomic<int> started{0};
  std::atomic<int> finished{0};
  std::atomic<bool> released{false};
  auto worker = std::make_unique<platform::ThreadWorker>([&] {
    ++started;
    while (!released) std::this_thread::yield();
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    ++finished;
  });
  worker->wake();
  ASSERT_TRUE(QTest::qWaitFor([&] { return started.load() == 1; }, 5000)) << "a wake did not run the task";
  released = true;
  worker.reset();
  EXPECT_EQ(finished.load(), started.load()) << "the worker ended with a run still under way";
}

TEST(QtPost, ATaskPostedFromAnotherThreadRunsOnTheWindowThreadsLoop) {
  int argc = 1;
  char program[] = "worker_test";
  char* argv[] = {program};
  QCoreApplication application(argc, argv);
  platform::QtWindowSystem windows{platform::ResourceTable{}};
  std::thread::id ranOn;
  std::thread poster([&] { windows.post([&] { ranOn = std::this_thread::get_id(); }); });
  poster.join();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ranOn != std::thread::id{}; }, 5000)) << "the posted task never ran";
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
