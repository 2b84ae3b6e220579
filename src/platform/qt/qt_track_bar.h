#pragma once

#include <QSlider>
#include <functional>
#include <string>
#include <utility>

#include "platform/qt/qt_control_peer.h"

namespace platform {

// A horizontal slider that reports every user movement with the handheld's
// track bar code, after its value changed. Keys move as on the handheld:
// Left/Up and PageUp decrease, Right/Down and PageDown increase. It shows its
// focus whenever it has it, as the style shows focus reached by the keyboard.
class TrackBarSlider : public QSlider {
 public:
  using Notify = std::function<void(unsigned code)>;
  TrackBarSlider(QWidget* parent, Notify notify);
  void setToolTipSource(std::function<std::u16string()> source) { toolTipSource_ = std::move(source); }

 protected:
  bool event(QEvent* event) override;
  void initStyleOption(QStyleOptionSlider* option) const override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void actionDone(int action);

  Notify notify_;
  std::function<std::u16string()> toolTipSource_;
  bool wheeling_ = false;
};

// The program's own range and position calls never notify.
class QtTrackBar : public QtControlPeer<TrackBarPeer> {
 public:
  QtTrackBar(const ControlTemplate& control, QWidget* dialog, DialogEvents& events);

  void setRange(int minimum, int maximum) override;
  int minimum() const override;
  int maximum() const override;
  int position() const override;
  void setPosition(int position) override;
  void setPageSize(int size) override;
  int pageSize() const override;
  void setToolTipSource(std::function<std::u16string()> source) override;

 private:
  TrackBarSlider* slider_;
  bool pageSizeSet_ = false;  // until set, the page is a fifth of the range
};

}  // namespace platform
