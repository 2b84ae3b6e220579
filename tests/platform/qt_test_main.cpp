#include <gtest/gtest.h>

#include <QApplication>

// The Qt backend needs a QApplication. CTest sets the offscreen platform; the
// test discovery that lists the tests runs without it, so it is the default.
int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
