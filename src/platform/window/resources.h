#pragma once

#include <map>
#include <vector>

#include "platform/window/dialog_template.h"

namespace platform {

// An XPM image compiled into the program: the array that an .xpm file declares.
using XpmImage = const char* const*;

struct ImageSize {
  int width = 0;
  int height = 0;
};

// Width and height from the XPM's first string ("w h colours chars-per-pixel").
ImageSize xpmSize(XpmImage image);

// The program's resources, looked up by id as the handheld's resource file was.
struct ResourceTable {
  std::map<int, DialogTemplate> dialogs;
  std::map<int, XpmImage> bitmaps;
  std::map<int, std::vector<XpmImage>> icons;  // each icon in every size it comes in, largest first

  const DialogTemplate* dialog(int id) const;
  XpmImage bitmap(int id) const;
  const std::vector<XpmImage>* icon(int id) const;
};

}  // namespace platform
