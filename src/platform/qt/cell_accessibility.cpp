/*
 * Presents a CellPicture to Qt's accessibility framework as a two-level tree: the picture is the
 * parent, and each drawn cell is a child that has no widget of its own. Qt reaches the parent
 * through the installed factory, and the parent hands out the cell interfaces that the picture has
 * registered. A cell interface holds just a guarded pointer and an index, so its text, geometry
 * and state are read from the picture at each call. A press travels the other way, through
 * pressCell to the dialog.
 */
#include "platform/qt/cell_accessibility.h"

#include <QAccessibleWidget>
#include <QPointer>

#include "platform/qt/cell_picture.h"

namespace platform {
namespace {

// The picture itself: a tool bar of its cells once it has any, an image before.
class PictureInterface : public QAccessibleWidget {
 public:
  explicit PictureInterface(CellPicture* picture) : QAccessibleWidget(picture, QAccessible::ToolBar) {}

  QAccessible::Role role() const override {
    return picture()->cellCount() > 0 ? QAccessible::ToolBar : QAccessible::Graphic;
  }
  int childCount() const override { return picture()->cellCount(); }
  // The range check has to be here, since cellInterface indexes its vector unchecked. With three
  // cells, -1 and 3 both give null.
  QAccessibleInterface* child(int index) const override {
    return index >= 0 && index < childCount() ? picture()->cellInterface(index) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int index = 0; index < childCount(); ++index) {
      if (picture()->cellInterface(index) == child) return index;
    }
    return -1;
  }
  // Qt passes screen coordinates, while cellAt expects the picture's own.
  QAccessibleInterface* childAt(int x, int y) const override {
    const int index = picture()->cellAt(picture()->mapFromGlobal(QPoint(x, y)));
    return index < 0 ? nullptr : picture()->cellInterface(index);
  }

 private:
  CellPicture* picture() const { return static_cast<CellPicture*>(widget()); }
};

// The QPointer turns null when the picture is destroyed, and isValid reports that to whoever still
// holds the interface. The index is not checked here: it stays right because setCells drops the
// old interfaces before it replaces the cells.
class CellInterface : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  CellInterface(CellPicture& picture, int index) : picture_(&picture), index_(index) {}

  bool isValid() const override { return !picture_.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(picture_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text kind) const override {
    if (!isValid()) return {};
    switch (kind) {
      case QAccessible::Name:
        return picture_->cellName(index_);
      case QAccessible::Description:
        return picture_->cellToolTip(index_);
      case QAccessible::Accelerator:
        // Just the first key; value(0) yields an empty string for a cell without keys. The full
        // list comes from keyBindingsForAction.
        return picture_->cellKeys(index_).value(0);
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect local = picture_->cellRect(index_);
    return QRect(picture_->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) return state;
    state.invisible = !picture_->isVisible();
    state.disabled = !picture_->cellUsable(index_);
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast to the action base matters: as the second base it lies at another address than this
    // object, and a void pointer carries no type to correct that later.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (isValid() && name == pressAction()) picture_->pressCell(index_);
  }
  QStringList keyBindingsForAction(const QString& name) const override {
    return isValid() && name == pressAction() ? picture_->cellKeys(index_) : QStringList();
  }

 private:
  QPointer<CellPicture> picture_;
  int index_;
};

QAccessibleInterface* pictureInterface(const QString&, QObject* object) {
  // The object's type decides, not the class name Qt passes: CellPicture has no Q_OBJECT macro, so
  // that name would be its base's. Null leaves the object to other factories.
  auto* picture = dynamic_cast<CellPicture*>(object);
  return picture ? new PictureInterface(picture) : nullptr;
}

}  // namespace

void installCellAccessibility() { QAccessible::installFactory(pictureInterface); }

QAccessibleInterface* makeCellInterface(CellPicture& picture, int index) { return new CellInterface(picture, index); }

}  // namespace platform
