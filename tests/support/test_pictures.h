#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

namespace test_support {

// Saves a picture of the widget into the test output folder, for the README and
// for a look by eye; false when it could not be written.
inline bool saveTestPicture(QWidget& widget, const QString& name) {
  const QString folder = qEnvironmentVariable("LOOMTUNE_TEST_OUTPUT", QDir::tempPath());
  QDir().mkpath(folder);
  return widget.grab().save(folder + "/" + name);
}

}  // namespace test_support
