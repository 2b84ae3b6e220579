/*
 * Keeps list box and track bar state consistent in memory: the selection follows its entry as
 * others come and go, and a new range pulls the position inside it.
 */
#include "platform/headless/headless_controls.h"

#include <algorithm>

namespace platform {

void HeadlessListBox::insert(int index, const std::u16string& text) {
  entries_.insert(entries_.begin() + index, text);
  if (selected_ >= index) ++selected_;
}

void HeadlessListBox::remove(int index) {
  entries_.erase(entries_.begin() + index);
  if (selected_ == index) {
    selected_ = -1;
  } else if (selected_ > index) {
    --selected_;
  }
}

void HeadlessListBox::clear() {
  entries_.clear();
  selected_ = -1;
}

void HeadlessTrackBar::setRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = std::max(minimum, maximum);
  position_ = std::clamp(position_, minimum_, maximum_);
}

int HeadlessTrackBar::pageSize() const {
  if (pageSize_) return *pageSize_;
  // The range 0 to 100 gives 20; 0 to 3 gives 1.
  return std::max(1, (maximum_ - minimum_) / 5);
}

}  // namespace platform
