#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/backend.h"

// The headless backend's controls: plain state, nothing drawn.
namespace platform {

// What every control has, on top of the peer interface of its kind.
template <typename Peer>
class HeadlessControlOf : public Peer {
 public:
  // focusedId is the owning dialog's record of which control has the focus.
  HeadlessControlOf(const ControlTemplate& control, Rect rect, bool enabled, int& focusedId)
      : id_(control.id),
        kind_(control.kind),
        text_(control.text),
        rect_(rect),
        enabled_(enabled),
        focusedId_(focusedId) {}

  int id() const override { return id_; }
  ControlKind kind() const override { return kind_; }
  void setText(const std::u16string& text) override { text_ = text; }
  std::u16string text() const override { return text_; }
  Rect rect() const override { return rect_; }
  void setFocus() override { focusedId_ = id_; }
  bool hasFocus() const override { return focusedId_ == id_; }
  bool isEnabled() const override { return enabled_; }
  void setAccessibleName(const std::u16string& name) override { accessibleName_ = name; }
  void setCells(std::vector<PictureCell> cells) override { cells_ = std::move(cells); }

  const std::u16string& accessibleName() const { return accessibleName_; }
  const std::vector<PictureCell>& cells() const { return cells_; }

 private:
  int id_;
  ControlKind kind_;
  std::u16string text_;
  Rect rect_;
  bool enabled_;
  int& focusedId_;
  std::u16string accessibleName_;
  std::vector<PictureCell> cells_;
};

using HeadlessControl = HeadlessControlOf<ControlPeer>;

// Single selection, kept on the same entry while others are inserted or removed.
class HeadlessListBox : public HeadlessControlOf<ListBoxPeer> {
 public:
  using HeadlessControlOf::HeadlessControlOf;

  int count() const override { return static_cast<int>(entries_.size()); }
  int selectedIndex() const override { return selected_; }
  void select(int index) override { selected_ = index; }
  void clearSelection() override { selected_ = -1; }
  void insert(int index, const std::u16string& text) override;
  void remove(int index) override;
  std::u16string textAt(int index) const override { return entries_[static_cast<std::size_t>(index)]; }
  void clear() override;
  void acceptDroppedFiles(bool accept) override { acceptsDroppedFiles_ = accept; }

  bool acceptsDroppedFiles() const { return acceptsDroppedFiles_; }

 private:
  std::vector<std::u16string> entries_;
  int selected_ = -1;
  bool acceptsDroppedFiles_ = false;
};

class HeadlessTrackBar : public HeadlessControlOf<TrackBarPeer> {
 public:
  using HeadlessControlOf::HeadlessControlOf;

  void setRange(int minimum, int maximum) override;  // keeps the position within the range
  int minimum() const override { return minimum_; }
  int maximum() const override { return maximum_; }
  int position() const override { return position_; }
  void setPosition(int position) override { position_ = position; }
  void setPageSize(int size) override { pageSize_ = size; }
  int pageSize() const override;
  void setToolTipSource(std::function<std::u16string()> source) override { toolTipSource_ = std::move(source); }

  std::u16string toolTip() const { return toolTipSource_ ? toolTipSource_() : std::u16string(); }  // as shown now

 private:
  std::function<std::u16string()> toolTipSource_;
  int minimum_ = 0;
  int maximum_ = 100;
  int position_ = 0;
  std::optional<int> pageSize_;  // never set: a fifth of the range
};

}  // namespace platform
