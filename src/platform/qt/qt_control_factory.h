#pragma once

#include <memory>

#include "platform/window/backend.h"

class QWidget;

namespace platform {

class TemplateDialog;

struct BuiltControl {
  std::unique_ptr<ControlPeer> peer;
  QWidget* widget = nullptr;  // a child of the dialog
};

// The widget of one template control, placed in the dialog's client pixels.
BuiltControl buildControl(const ControlTemplate& control, const ResourceTable& resources, TemplateDialog& dialog,
                          DialogEvents& events);

// The template's control id, kept on the widget for QtWindowSystem::controlWidget.
inline constexpr char controlIdProperty[] = "loomtuneControlId";

}  // namespace platform
