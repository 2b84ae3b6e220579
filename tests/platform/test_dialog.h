#pragma once

#include "platform/window/dialog_template.h"
#include "platform/window/resources.h"
#include "platform/window/window_styles.h"

// A small dialog with one control of each kind, for the window backends' tests.
namespace test_dialog {

using namespace platform;

inline constexpr int dialogId = 500;
inline constexpr int innerDialogId = 501;
inline constexpr int stripBitmapId = 900;

inline constexpr int IDC_INFO = 1001;   // static text
inline constexpr int IDC_STRIP = 1002;  // picture of bitmap 900
inline constexpr int IDC_NAME = 1003;   // edit box, disabled tab stop
inline constexpr int IDC_LIST = 1004;   // list box, first enabled tab stop
inline constexpr int IDC_BAR = 1005;    // track bar
inline constexpr int IDC_ABOUT = 1006;  // push button
inline constexpr int IDC_OPEN_INNER = 1007;

inline const char* const stripImage[] = {"6 4 1 1", ". c #000000", "......", "......", "......", "......"};

inline ControlTemplate control(int id, ControlKind kind, int x, int y, int width, int height, std::uint32_t style,
                               std::u16string text = {}) {
  ControlTemplate c;
  c.id = id;
  c.kind = kind;
  c.x = x;
  c.y = y;
  c.width = width;
  c.height = height;
  c.style = WS_VISIBLE | style;
  c.text = std::move(text);
  return c;
}

// Sized by its image, not by the template's 1 x 1 units.
inline ControlTemplate picture(int id, int bitmapId, int x, int y) {
  ControlTemplate c = control(id, ControlKind::Picture, x, y, 1, 1, SS_BITMAP);
  c.resourceId = bitmapId;
  return c;
}

// 137 x 151 dialog units, the main window's size: 240 x 264 pixels.
inline DialogTemplate mainTemplate(std::uint32_t extendedStyle = 0, bool withDefaultButton = true) {
  DialogTemplate t;
  t.id = dialogId;
  t.style = WS_POPUP | WS_VISIBLE | WS_CAPTION;
  t.extendedStyle = extendedStyle;
  t.width = 137;
  t.height = 151;
  t.caption = u"Test";
  t.controls = {
      control(IDC_INFO, ControlKind::StaticText, 7, 91, 122, 23, SS_LEFT, u"info"),
      picture(IDC_STRIP, stripBitmapId, 115, 7),
      control(IDC_NAME, ControlKind::EditBox, 118, 40, 15, 12, WS_TABSTOP | WS_DISABLED | ES_AUTOHSCROLL),
      control(IDC_LIST, ControlKind::ListBox, 7, 7, 108, 84, WS_TABSTOP | LBS_NOTIFY),
      control(IDC_BAR, ControlKind::TrackBar, 7, 114, 122, 15, WS_TABSTOP | TBS_NOTICKS),
      control(IDC_ABOUT, ControlKind::PushButton, 7, 132, 30, 12, WS_TABSTOP | BS_PUSHBUTTON, u"About"),
      control(IDC_OPEN_INNER, ControlKind::PushButton, 40, 132, 30, 12, WS_TABSTOP | BS_PUSHBUTTON, u"More"),
      control(IDOK, ControlKind::PushButton, 73, 132, 30, 12,
              WS_TABSTOP | (withDefaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), u"OK"),
      control(IDCANCEL, ControlKind::PushButton, 106, 132, 30, 12, WS_TABSTOP | BS_PUSHBUTTON, u"Cancel"),
  };
  return t;
}

inline DialogTemplate innerTemplate() {
  DialogTemplate t;
  t.id = innerDialogId;
  t.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME;
  t.width = 100;
  t.height = 60;
  t.caption = u"Inner";
  t.controls = {control(IDOK, ControlKind::PushButton, 10, 40, 30, 12, WS_TABSTOP | BS_DEFPUSHBUTTON, u"OK")};
  return t;
}

inline ResourceTable resources() {
  ResourceTable table;
  table.dialogs[dialogId] = mainTemplate();
  table.dialogs[innerDialogId] = innerTemplate();
  table.bitmaps[stripBitmapId] = stripImage;
  return table;
}

}  // namespace test_dialog
