/*
 * Turns one control of a dialog template into a Qt widget and the peer that drives it.
 * buildControl first picks the peer class by kind, then applies what the kinds share: geometry, id
 * property, focus policy and the disabled style. The image lookup serves both construction and
 * placement, so a picture is sized by the same image it was given.
 */
#include "platform/qt/qt_control_factory.h"

#include <QPushButton>

#include "platform/qt/qt_list_box.h"
#include "platform/qt/qt_simple_controls.h"
#include "platform/qt/qt_track_bar.h"
#include "platform/qt/template_dialog.h"
#include "platform/window/window_styles.h"

namespace platform {
namespace {

XpmImage imageOf(const ControlTemplate& control, const ResourceTable& resources) {
  if (control.kind == ControlKind::Picture) return resources.bitmap(control.resourceId);
  if (control.kind != ControlKind::Icon) return nullptr;
  // An icon static shows the icon at its largest size.
  const std::vector<XpmImage>* images = resources.icon(control.resourceId);
  return images && !images->empty() ? images->front() : nullptr;
}

template <typename Peer>
BuiltControl built(std::unique_ptr<Peer> peer) {
  // Read before the move: the braces are evaluated left to right, so the peer would already be
  // null by the second member.
  QWidget* widget = peer->widget();
  return {std::move(peer), widget};
}

BuiltControl makeControl(const ControlTemplate& control, const ResourceTable& resources, TemplateDialog& dialog,
                         DialogEvents& events) {
  switch (control.kind) {
    case ControlKind::Picture:
    case ControlKind::Icon:
      return built(std::make_unique<QtPicture>(control, imageOf(control, resources), &dialog, events));
    case ControlKind::TrackBar:
      return built(std::make_unique<QtTrackBar>(control, &dialog, events));
    case ControlKind::ListBox:
      return built(std::make_unique<QtListBox>(control, &dialog, events));
    case ControlKind::EditBox:
      return built(std::make_unique<QtEditBox>(control, &dialog));
    case ControlKind::PushButton: {
      auto button = std::make_unique<QtPushButton>(control, &dialog, events);
      // Done while the concrete button type is at hand; the result carries it as a plain
      // ControlPeer.
      if (button->button()->isDefault()) dialog.setDefaultButton(button->button());
      return built(std::move(button));
    }
    case ControlKind::StaticText:
      break;
  }
  // Static text ends up here, as would a kind value outside the enumeration.
  return built(std::make_unique<QtStaticText>(control, &dialog));
}

bool takesFocus(ControlKind kind) {
  return kind == ControlKind::TrackBar || kind == ControlKind::ListBox || kind == ControlKind::EditBox ||
         kind == ControlKind::PushButton;
}

// Pictures and icons take the size of their image.
void place(QWidget& widget, const ControlTemplate& control, const ResourceTable& resources) {
  const ImageSize image = xpmSize(imageOf(control, resources));
  // Both dimensions must be positive, otherwise the template's size applies. A 32 by 32 image
  // gives 32 by 32 pixels whatever the template says, while the position is converted from dialog
  // units in either case.
  const bool sizedByImage = image.width > 0 && image.height > 0;
  const int width = sizedByImage ? image.width : dialogUnitsToPixelsX(control.width);
  const int height = sizedByImage ? image.height : dialogUnitsToPixelsY(control.height);
  widget.setGeometry(dialogUnitsToPixelsX(control.x), dialogUnitsToPixelsY(control.y), width, height);
}

}  // namespace

BuiltControl buildControl(const ControlTemplate& control, const ResourceTable& resources, TemplateDialog& dialog,
                          DialogEvents& events) {
  BuiltControl result = makeControl(control, resources, dialog, events);
  QWidget& widget = *result.widget;
  place(widget, control, resources);
  widget.setProperty(controlIdProperty, control.id);
  if (takesFocus(control.kind)) {
    // With WS_TABSTOP the control is reached by Tab and by click, without it by click alone.
    widget.setFocusPolicy((control.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    // Qt sends key events to the widget with the focus, so just the kinds that can take it are
    // watched.
    dialog.watchKeys(&widget);
  } else {
    widget.setFocusPolicy(Qt::NoFocus);
  }
  // No else branch is needed, since a new Qt widget starts enabled unless its parent is disabled.
  if (control.style & WS_DISABLED) widget.setEnabled(false);
  return result;
}

}  // namespace platform
