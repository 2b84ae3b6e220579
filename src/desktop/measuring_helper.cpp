#include "desktop/measuring_helper.h"

#include <QCoreApplication>
#include <QDir>

namespace desktop {

QString measuringHelperFile() {
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" LOOMTUNE_MEASURE_FROM_BINARY));
}

}  // namespace desktop
