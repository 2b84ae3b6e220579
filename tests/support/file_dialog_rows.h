#pragma once

#include <QFileDialog>
#include <QListView>
#include <QStringList>

namespace test_support {

// The names a Qt file dialog offers in its list, in the list's order: the
// rows its name filter leaves enabled.
inline QStringList shownFileNames(QFileDialog& dialog) {
  QStringList names;
  auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
  if (!view) return names;
  const QModelIndex root = view->rootIndex();
  for (int row = 0; row < view->model()->rowCount(root); ++row) {
    const QModelIndex index = view->model()->index(row, 0, root);
    if (view->model()->flags(index) & Qt::ItemIsEnabled) names << index.data().toString();
  }
  return names;
}

}  // namespace test_support
