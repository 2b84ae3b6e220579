/*
 * Gives Qt the desktop entry's name, and the window system one icon gathered from the pictures in
 * the program's resources.
 */
#include "desktop/desktop_identity.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>

#include "app/resource_ids.h"
#include "platform/qt/qt_window_system.h"

namespace desktop {
namespace {

// The theme's pictures built into the program, one folder per size ("16x16").
const QString iconTheme = QStringLiteral(":/hicolor");

QIcon themePictures() {
  QIcon icon;
  // The sizes are read from the folders present, so a newly built-in size needs no change here.
  for (const QString& size : QDir(iconTheme).entryList(QDir::Dirs)) {
    icon.addFile(iconTheme + u'/' + size + QStringLiteral("/apps/loomtune.png"));
  }
  return icon;
}

}  // namespace

void introduceToDesktop(platform::QtWindowSystem& windows) {
  QGuiApplication::setDesktopFileName(QStringLiteral("org.loomtune.Loomtune"));
  const QIcon pictures = themePictures();
  // Without any pictures, the window system's icon is left as it is.
  if (!pictures.isNull()) windows.setIconPictures(resource::applicationIcon, pictures);
}

}  // namespace desktop
