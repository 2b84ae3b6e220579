#pragma once

#include <QListWidget>

#include "platform/qt/qt_control_peer.h"

namespace platform {

// A single-selection list whose user input only ever selects: Ctrl+click,
// Ctrl+Space and clicks on empty space never take the selection away, and
// the view's own moves of the current row (a removed row) never select.
// Only the selected row is drawn as selected or focused.
class SelectOnlyListWidget : public QListWidget {
 public:
  explicit SelectOnlyListWidget(QWidget* parent);

 protected:
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
};

// The selected index comes from the selection model, never from the current
// row, which Qt keeps as the focus row. Every call here sets both together.
class QtListBox : public QtControlPeer<ListBoxPeer> {
 public:
  QtListBox(const ControlTemplate& control, QWidget* dialog, DialogEvents& events);

  void setText(const std::u16string&) override {}
  std::u16string text() const override { return {}; }

  int count() const override;
  int selectedIndex() const override;
  void select(int index) override;
  void clearSelection() override;
  void insert(int index, const std::u16string& text) override;
  void remove(int index) override;
  std::u16string textAt(int index) const override;
  void clear() override;
  void acceptDroppedFiles(bool accept) override;

 private:
  SelectOnlyListWidget* list_;
};

}  // namespace platform
