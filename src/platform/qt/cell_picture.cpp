/*
 * Keeps the cells drawn on a picture label and answers hit tests, tooltips and accessibility
 * queries from them. setCells replaces the cells and their registered interfaces together, so one
 * index serves both vectors. Whether a cell is usable and what a press does is left to
 * DialogEvents, addressed by control id and command. Methods that take an index expect it to be
 * from 0 to cellCount() - 1 and do not check it.
 */
#include "platform/qt/cell_picture.h"

#include <QHelpEvent>
#include <QTimer>
#include <QToolTip>

#include "platform/qt/cell_accessibility.h"
#include "platform/qt/qt_text.h"

namespace platform {

CellPicture::CellPicture(QWidget* dialog, DialogEvents& events, int controlId)
    : QLabel(dialog), events_(events), controlId_(controlId) {}

CellPicture::~CellPicture() { forgetInterfaces(); }

void CellPicture::setCells(std::vector<PictureCell> cells) {
  forgetInterfaces();
  cells_ = std::move(cells);
  for (int index = 0; index < cellCount(); ++index) {
    interfaces_.push_back(QAccessible::registerAccessibleInterface(makeCellInterface(*this, index)));
  }
}

void CellPicture::forgetInterfaces() {
  // The cells have no QObject whose destruction would clear their cache entries, so they are
  // deleted by id.
  for (const QAccessible::Id id : interfaces_) QAccessible::deleteAccessibleInterface(id);
  interfaces_.clear();
}

int CellPicture::cellAt(QPoint local) const {
  for (int index = 0; index < cellCount(); ++index) {
    if (cellRect(index).contains(local)) return index;
  }
  return -1;
}

QRect CellPicture::cellRect(int index) const {
  const Rect& area = cells_[static_cast<std::size_t>(index)].area;
  // Areas are in the dialog's client pixels, with right and bottom exclusive. For a picture at x
  // 10, an area from 14 to 30 becomes left 4, width 16.
  return QRect(area.left - x(), area.top - y(), area.right - area.left, area.bottom - area.top);
}

QString CellPicture::cellName(int index) const { return toQString(cells_[static_cast<std::size_t>(index)].name); }

QStringList CellPicture::cellKeys(int index) const {
  QStringList keys;
  for (const std::u16string& key : cells_[static_cast<std::size_t>(index)].keys) keys << toQString(key);
  return keys;
}

QString CellPicture::cellToolTip(int index) const { return toQString(cells_[static_cast<std::size_t>(index)].toolTip); }

bool CellPicture::cellUsable(int index) const {
  return isEnabled() && events_.cellUsable(controlId_, cells_[static_cast<std::size_t>(index)].command);
}

void CellPicture::pressCell(int index) {
  // The command is copied now because setCells may replace the cells before the timer fires. With
  // the picture as context object, the call is dropped if the picture is destroyed first.
  const int command = cells_[static_cast<std::size_t>(index)].command;
  // Queued, so that a command that opens a dialog does not hold up the caller's answer.
  QTimer::singleShot(0, this, [this, command] { events_.cellPressed(controlId_, command); });
}

QAccessibleInterface* CellPicture::cellInterface(int index) const {
  return QAccessible::accessibleInterface(interfaces_[static_cast<std::size_t>(index)]);
}

bool CellPicture::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip || cells_.empty()) return QLabel::event(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const int index = cellAt(help->pos());
  if (index < 0) {
    QToolTip::hideText();
    event->ignore();
  } else {
    // Shown while the pointer stays on the cell; a move to the next cell shows that one's.
    QToolTip::showText(help->globalPos(), cellToolTip(index), this, cellRect(index));
  }
  return true;
}

}  // namespace platform
