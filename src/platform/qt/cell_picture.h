#pragma once

#include <QAccessible>
#include <QLabel>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/window/backend.h"

namespace platform {

// A picture whose drawn buttons the dialog hit-tests itself. Presses go
// through to the dialog; the pointer still reaches the picture, so that a
// cell's tooltip can show. Assistive technology sees each cell as a push
// button (cell_accessibility.h).
class CellPicture : public QLabel {
 public:
  CellPicture(QWidget* dialog, DialogEvents& events, int controlId);
  ~CellPicture() override;

  void setCells(std::vector<PictureCell> cells);
  int cellCount() const { return static_cast<int>(cells_.size()); }
  int cellAt(QPoint local) const;   // -1 on no cell
  QRect cellRect(int index) const;  // in the picture's own pixels
  QString cellName(int index) const;
  QStringList cellKeys(int index) const;
  QString cellToolTip(int index) const;
  bool cellUsable(int index) const;
  // Runs the cell's command once the event being handled is done, as a click's release would.
  void pressCell(int index);
  // The interface assistive technology is handed for the cell.
  QAccessibleInterface* cellInterface(int index) const;

 protected:
  bool event(QEvent* event) override;

 private:
  void forgetInterfaces();

  DialogEvents& events_;
  int controlId_;
  std::vector<PictureCell> cells_;
  std::vector<QAccessible::Id> interfaces_;  // the cells', registered with Qt's accessibility cache
};

}  // namespace platform
