#include "platform/window/resources.h"

#include <cstdio>

namespace platform {

ImageSize xpmSize(XpmImage image) {
  ImageSize size;
  if (image == nullptr || image[0] == nullptr) return size;
  if (std::sscanf(image[0], "%d %d", &size.width, &size.height) != 2) return {};
  return size;
}

const DialogTemplate* ResourceTable::dialog(int id) const {
  const auto found = dialogs.find(id);
  return found == dialogs.end() ? nullptr : &found->second;
}

XpmImage ResourceTable::bitmap(int id) const {
  const auto found = bitmaps.find(id);
  return found == bitmaps.end() ? nullptr : found->second;
}

const std::vector<XpmImage>* ResourceTable::icon(int id) const {
  const auto found = icons.find(id);
  return found == icons.end() ? nullptr : &found->second;
}

}  // namespace platform
