#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class ControlKind { StaticText, Picture, Icon, TrackBar, ListBox, EditBox, PushButton };

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDC_STATIC = -1;

// One control of a dialog template. Position and size are in dialog units,
// except that pictures and icons take the size of their image.
struct ControlTemplate {
  int id = IDC_STATIC;
  ControlKind kind = ControlKind::StaticText;
  std::u16string text;
  int resourceId = 0;  // bitmap or icon shown by a picture or icon control
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::uint32_t style = 0;
  std::uint32_t extendedStyle = 0;
};

struct DialogTemplate {
  int id = 0;
  std::uint32_t style = 0;
  std::uint32_t extendedStyle = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::u16string caption;
  std::u16string fontName;
  int fontPoints = 0;
  std::vector<ControlTemplate> controls;  // in tab order
};

}  // namespace platform
