#include "platform/qt/qt_list_box.h"

#include <QHelpEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "platform/qt/qt_file_drop.h"
#include "platform/qt/qt_text.h"
#include "platform/window/window_styles.h"

namespace platform {
namespace {

// Qt keeps a current row apart from the selection (it makes the first row
// current when the list takes the focus, for one) and styles draw the current
// row tinted; only a selected row is drawn as one.
class SelectionOnlyDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem shown(option);
    if (!(shown.state & QStyle::State_Selected)) shown.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, shown, index);
  }
};

// Asks the dialog for the tooltip of the entry under the pointer when Qt
// wants one, so that a tip always says what the dialog knows then.
class EntryTips : public QObject {
 public:
  EntryTips(QListWidget& list, int controlId, DialogEvents& events)
      : QObject(&list), list_(list), controlId_(controlId), events_(events) {
    list.viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip || watched != list_.viewport()) return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex entry = list_.indexAt(help->pos());
    const QString tip = entry.isValid() ? toQString(events_.entryTip(controlId_, entry.row())) : QString();
    if (tip.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), tip, list_.viewport(), list_.visualRect(entry));
    }
    return true;
  }

 private:
  QListWidget& list_;
  int controlId_;
  DialogEvents& events_;
};

}  // namespace

SelectOnlyListWidget::SelectOnlyListWidget(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSortingEnabled(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(false);
  setUniformItemSizes(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setItemDelegate(new SelectionOnlyDelegate(this));
  // Presses on the frame, viewport or scroll bars must not reach the dialog.
  for (QWidget* part : {static_cast<QWidget*>(this), viewport(), static_cast<QWidget*>(verticalScrollBar()),
                        static_cast<QWidget*>(horizontalScrollBar())}) {
    part->setAttribute(Qt::WA_NoMousePropagation);
  }
}

QItemSelectionModel::SelectionFlags SelectOnlyListWidget::selectionCommand(const QModelIndex& index,
                                                                           const QEvent* event) const {
  if (!index.isValid() || event == nullptr) return QItemSelectionModel::NoUpdate;
  const auto command = QListWidget::selectionCommand(index, event);
  if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) {
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
  }
  if ((command & QItemSelectionModel::Clear) && !(command & QItemSelectionModel::Select)) {
    return QItemSelectionModel::NoUpdate;
  }
  return command;
}

QtListBox::QtListBox(const ControlTemplate& control, QWidget* dialog, DialogEvents& events)
    : QtControlPeer(control, new SelectOnlyListWidget(dialog)), list_(static_cast<SelectOnlyListWidget*>(widget())) {
  auto* drops = new FileDropTarget(*list_, control.id, events);
  drops->watch(*list_->viewport());
  new EntryTips(*list_, control.id, events);
  if (!(control.style & WS_BORDER) && !(control.extendedStyle & WS_EX_CLIENTEDGE))
    list_->setFrameShape(QFrame::NoFrame);
  list_->setVerticalScrollBarPolicy((control.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

int QtListBox::count() const { return list_->count(); }

int QtListBox::selectedIndex() const {
  const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void QtListBox::select(int index) {
  const QModelIndex row = list_->model()->index(index, 0);
  list_->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  list_->scrollTo(row);
}

void QtListBox::clearSelection() { list_->selectionModel()->clear(); }

void QtListBox::insert(int index, const std::u16string& text) {
  auto* item = new QListWidgetItem(toQString(text));
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  list_->insertItem(index, item);
}

void QtListBox::remove(int index) {
  // Taking out the current row makes Qt move the current row and with it the
  // selection; clear both first and put back a selection that stays.
  const int selected = selectedIndex();
  clearSelection();
  delete list_->takeItem(index);
  if (selected != -1 && selected != index) select(selected > index ? selected - 1 : selected);
}

std::u16string QtListBox::textAt(int index) const { return toU16String(list_->item(index)->text()); }

void QtListBox::clear() {
  clearSelection();
  list_->clear();
}

void QtListBox::acceptDroppedFiles(bool accept) {
  list_->setAcceptDrops(accept);
  list_->viewport()->setAcceptDrops(accept);
}

}  // namespace platform
