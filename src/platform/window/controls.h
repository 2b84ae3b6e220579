#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/window/geometry.h"

namespace platform {

class ControlPeer;
class ListBoxPeer;
class TrackBarPeer;
struct PictureCell;

inline constexpr int LB_ERR = -1;

// A control of an open dialog, reached through Dialog::GetDlgItem or bound to a
// dialog member by DDX_Control. Unbound (before the dialog opens, after it
// ends) every call does nothing and answers the empty or error value.
class Control {
 public:
  Control() = default;
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  void SetWindowText(const std::u16string& text);
  std::u16string GetWindowText() const;
  Rect GetWindowRect() const;  // in the dialog's client coordinates
  void SetFocus();
  // The control's name for assistive technology, for one whose text does not name it.
  void SetAccessibleName(const std::u16string& name);

  bool isBound() const { return peer_ != nullptr; }
  void bind(ControlPeer* peer) { peer_ = peer; }

 protected:
  ControlPeer* peer_ = nullptr;
};

class StaticText : public Control {
 public:
  // The buttons drawn in a picture; see PictureCell.
  void SetCells(std::vector<PictureCell> cells);
};
class EditBox : public Control {};

// Single selection, not sorted.
class ListBox : public Control {
 public:
  int GetCount() const;
  int GetCurSel() const;                                    // LB_ERR when nothing is selected
  int SetCurSel(int index);                                 // out of range: LB_ERR and no selection
  int AddString(const std::u16string& text);                // the new index; the selection stays
  int InsertString(int index, const std::u16string& text);  // -1 appends; above the count: LB_ERR
  int DeleteString(int index);                              // the remaining count, or LB_ERR
  std::u16string GetText(int index) const;                  // empty when out of range
  void ResetContent();
  void DragAcceptFiles(bool accept);  // drops reach the dialog's OnDropFiles

 private:
  ListBoxPeer* listBox() const;
};

class TrackBar : public Control {
 public:
  void SetRange(int minimum, int maximum, bool redraw);  // the position is kept within it
  int GetRangeMin() const;
  int GetRangeMax() const;
  int GetPos() const;
  void SetPos(int position);  // clamped to the range, shown at once
  void SetPageSize(int size);
  int GetPageSize() const;
  // The tooltip's text is asked for each time it is about to show, so that it
  // tells how things are then; an empty text shows none.
  void SetToolTipSource(std::function<std::u16string()> source);

 private:
  TrackBarPeer* trackBar() const;
};

}  // namespace platform
