// Renders the program's own icon drawing into the desktop's icon theme sizes:
// OUTPUT/NxN/apps/loomtune.png for each size the hicolor theme commonly has.
#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>

#include "app/program_resources.h"
#include "app/resource_ids.h"

namespace {

constexpr int themeSizes[] = {16, 32, 48, 64, 128, 256};

// The drawing that a size is made from: its own pixels where there is one,
// else the 32-pixel icon scaled, sharp at whole multiples. The program's
// icon holds the 32-pixel drawing first, then the 16-pixel one.
QImage iconAt(int size) {
  const platform::ResourceTable resources = programResources();
  const std::vector<platform::XpmImage>& drawings = *resources.icon(resource::applicationIcon);
  if (size == 16) return QImage(drawings.back());
  const QImage icon(drawings.front());
  if (size == icon.width()) return icon;
  const Qt::TransformationMode mode = size % icon.width() == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
  return icon.scaled(size, size, Qt::IgnoreAspectRatio, mode);
}

bool writeIcon(const QString& output, int size) {
  const QString folder = QStringLiteral("%1/%2x%2/apps").arg(output).arg(size);
  return QDir().mkpath(folder) && iconAt(size).save(folder + QStringLiteral("/loomtune.png"), "PNG");
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[1]);
  for (const int size : themeSizes) {
    if (!writeIcon(output, size)) {
      std::fprintf(stderr, "cannot write the %d-pixel icon into %s\n", size, argv[1]);
      return 1;
    }
  }
  return 0;
}
