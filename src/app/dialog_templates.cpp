#include "app/dialog_templates.h"

#include "app/program_version.h"
#include "app/resource_ids.h"
#include "platform/window/window_styles.h"

using namespace platform;

namespace {

constexpr int fontPoints = 8;
constexpr char16_t fontName[] = u"System";
// Popup window with caption, close box and modal frame.
constexpr std::uint32_t modalBoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

struct Place {
  int x, y, width, height;
};

ControlTemplate control(int id, ControlKind kind, const char16_t* text, Place place, std::uint32_t style,
                        std::uint32_t extendedStyle = 0) {
  ControlTemplate made;
  made.id = id;
  made.kind = kind;
  made.text = text;
  made.x = place.x;
  made.y = place.y;
  made.width = place.width;
  made.height = place.height;
  made.style = style;
  made.extendedStyle = extendedStyle;
  return made;
}

// A picture or icon shows an image resource and takes the image's size on the screen.
ControlTemplate image(int id, ControlKind kind, int resourceId, Place place, std::uint32_t style) {
  ControlTemplate made = control(id, kind, u"", place, style);
  made.resourceId = resourceId;
  return made;
}

DialogTemplate dialog(int id, std::uint32_t style, std::uint32_t extendedStyle, Place place, const char16_t* caption,
                      std::vector<ControlTemplate> controls) {
  DialogTemplate made;
  made.id = id;
  made.style = style;
  made.extendedStyle = extendedStyle;
  made.x = place.x;
  made.y = place.y;
  made.width = place.width;
  made.height = place.height;
  made.caption = caption;
  made.fontName = fontName;
  made.fontPoints = fontPoints;
  made.controls = std::move(controls);
  return made;
}

constexpr std::uint32_t optionsTrackBarStyle = TBS_HORZ | TBS_NOTICKS | WS_TABSTOP;
constexpr std::uint32_t valueBoxStyle = WS_DISABLED | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
constexpr std::uint32_t labelStyle = SS_LEFT | WS_GROUP;

}  // namespace

DialogTemplate mainDialogTemplate() {
  using enum ControlKind;
  return dialog(resource::mainDialog, WS_POPUP | WS_VISIBLE | WS_CAPTION, WS_EX_CAPTIONOKBTN | WS_EX_APPWINDOW,
                {0, 0, 137, 151}, u"Loomtune",
                {
                    control(resource::informationText, StaticText, u"", {7, 91, 122, 23}, SS_LEFT, WS_EX_STATICEDGE),
                    control(resource::positionSlider, TrackBar, u"Slider1", {7, 114, 122, 15},
                            TBS_HORZ | TBS_AUTOTICKS | TBS_NOTICKS | WS_TABSTOP, WS_EX_DLGMODALFRAME),
                    control(resource::playList, ListBox, u"", {7, 7, 108, 84},
                            LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
                    image(resource::transportStrip, Picture, resource::transportBitmap, {7, 129, 142, 20}, SS_BITMAP),
                    image(resource::playListStrip, Picture, resource::playListBitmap, {115, 7, 20, 90}, SS_BITMAP),
                });
}

DialogTemplate optionsDialogTemplate() {
  using enum ControlKind;
  // The explanations' texts are replaced before the dialog is first shown.
  return dialog(
      resource::optionsDialog, modalBoxStyle, 0, {0, 0, 142, 151}, u"Song Options",
      {
          control(resource::bufferSlider, TrackBar, u"", {10, 20, 90, 15}, optionsTrackBarStyle, WS_EX_CLIENTEDGE),
          control(IDC_STATIC, StaticText, u"Buffer size", {10, 10, 35, 8}, labelStyle),
          control(resource::bufferExplanation, StaticText, u"", {10, 40, 125, 35}, labelStyle),
          control(resource::refillSlider, TrackBar, u"", {10, 78, 90, 15}, optionsTrackBarStyle, WS_EX_CLIENTEDGE),
          control(IDC_STATIC, StaticText, u"Buffer refill rate", {10, 68, 52, 8}, labelStyle),
          control(resource::refillExplanation, StaticText, u"", {10, 98, 125, 35}, labelStyle),
          control(resource::refillValue, EditBox, u"", {105, 78, 30, 14}, valueBoxStyle),
          control(resource::bufferValue, EditBox, u"", {105, 20, 30, 14}, valueBoxStyle),
          control(resource::aboutButton, PushButton, u"about", {97, 0, 38, 10}, BS_PUSHBUTTON | WS_TABSTOP),
      });
}

DialogTemplate soundDialogTemplate() {
  using enum ControlKind;
  return dialog(
      resource::soundDialog, modalBoxStyle, 0, {0, 0, 142, 92}, u"Sound",
      {
          control(resource::separationSlider, TrackBar, u"", {10, 20, 90, 15}, optionsTrackBarStyle, WS_EX_CLIENTEDGE),
          control(IDC_STATIC, StaticText, u"Stereo separation", {10, 10, 70, 8}, labelStyle),
          control(resource::separationValue, EditBox, u"", {105, 20, 30, 14}, valueBoxStyle),
          control(resource::separationExplanation, StaticText,
                  u"Lower values bring the left and right channels together; at 0% both play the same.  "
                  u"Default is 100%.",
                  {10, 40, 125, 27}, labelStyle),
          control(IDOK, PushButton, u"OK", {46, 72, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
      });
}

DialogTemplate aboutDialogTemplate() {
  using enum ControlKind;
  return dialog(
      resource::aboutDialog, modalBoxStyle, 0, {0, 0, 138, 119}, u"About",
      {
          control(IDOK, PushButton, u"OK", {42, 98, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
          image(IDC_STATIC, Icon, resource::applicationIcon, {7, 7, 21, 20}, SS_ICON),
          control(IDC_STATIC, StaticText, programNameAndVersion, {47, 14, 63, 8}, labelStyle),
          control(IDC_STATIC, StaticText, u"A small player for tracker music", {7, 28, 124, 8}, SS_CENTER | WS_GROUP),
          control(IDC_STATIC, StaticText, u"Mixing by the MikMod sound library", {7, 47, 124, 8}, labelStyle),
          control(IDC_STATIC, StaticText, u"Free software: GNU GPL 3 or later", {7, 66, 124, 8}, labelStyle),
      });
}
