#include "platform/window/controls.h"

#include <algorithm>
#include <utility>

#include "platform/window/backend.h"

namespace platform {

void Control::SetWindowText(const std::u16string& text) {
  if (peer_) peer_->setText(text);
}

std::u16string Control::GetWindowText() const { return peer_ ? peer_->text() : std::u16string(); }

Rect Control::GetWindowRect() const { return peer_ ? peer_->rect() : Rect{}; }

void Control::SetFocus() {
  if (peer_) peer_->setFocus();
}

void Control::SetAccessibleName(const std::u16string& name) {
  if (peer_) peer_->setAccessibleName(name);
}

void StaticText::SetCells(std::vector<PictureCell> cells) {
  if (peer_) peer_->setCells(std::move(cells));
}

ListBoxPeer* ListBox::listBox() const {
  return peer_ && peer_->kind() == ControlKind::ListBox ? static_cast<ListBoxPeer*>(peer_) : nullptr;
}

int ListBox::GetCount() const { return listBox() ? listBox()->count() : 0; }

int ListBox::GetCurSel() const { return listBox() ? listBox()->selectedIndex() : LB_ERR; }

int ListBox::SetCurSel(int index) {
  ListBoxPeer* list = listBox();
  if (!list) return LB_ERR;
  if (index < 0 || index >= list->count()) {
    list->clearSelection();
    return LB_ERR;
  }
  list->select(index);
  return index;
}

int ListBox::AddString(const std::u16string& text) { return InsertString(-1, text); }

int ListBox::InsertString(int index, const std::u16string& text) {
  ListBoxPeer* list = listBox();
  if (!list) return LB_ERR;
  if (index == -1) index = list->count();
  if (index < 0 || index > list->count()) return LB_ERR;
  list->insert(index, text);
  return index;
}

int ListBox::DeleteString(int index) {
  ListBoxPeer* list = listBox();
  if (!list || index < 0 || index >= list->count()) return LB_ERR;
  if (list->selectedIndex() == index) list->clearSelection();
  list->remove(index);
  return list->count();
}

std::u16string ListBox::GetText(int index) const {
  ListBoxPeer* list = listBox();
  if (!list || index < 0 || index >= list->count()) return {};
  return list->textAt(index);
}

void ListBox::ResetContent() {
  if (ListBoxPeer* list = listBox()) {
    list->clearSelection();
    list->clear();
  }
}

void ListBox::DragAcceptFiles(bool accept) {
  if (ListBoxPeer* list = listBox()) list->acceptDroppedFiles(accept);
}

TrackBarPeer* TrackBar::trackBar() const {
  return peer_ && peer_->kind() == ControlKind::TrackBar ? static_cast<TrackBarPeer*>(peer_) : nullptr;
}

void TrackBar::SetRange(int minimum, int maximum, bool) {
  TrackBarPeer* bar = trackBar();
  if (!bar) return;
  bar->setRange(minimum, std::max(minimum, maximum));
  const int kept = std::clamp(bar->position(), bar->minimum(), bar->maximum());
  if (kept != bar->position()) bar->setPosition(kept);
}

int TrackBar::GetRangeMin() const { return trackBar() ? trackBar()->minimum() : 0; }
int TrackBar::GetRangeMax() const { return trackBar() ? trackBar()->maximum() : 0; }
int TrackBar::GetPos() const { return trackBar() ? trackBar()->position() : 0; }

void TrackBar::SetPos(int position) {
  if (TrackBarPeer* bar = trackBar()) bar->setPosition(std::clamp(position, bar->minimum(), bar->maximum()));
}

void TrackBar::SetPageSize(int size) {
  if (TrackBarPeer* bar = trackBar()) bar->setPageSize(size);
}

int TrackBar::GetPageSize() const { return trackBar() ? trackBar()->pageSize() : 0; }

void TrackBar::SetToolTipSource(std::function<std::u16string()> source) {
  if (TrackBarPeer* bar = trackBar()) bar->setToolTipSource(std::move(source));
}

}  // namespace platform
