#pragma once

namespace platform {
class QtWindowSystem;
}

namespace desktop {

// Tells the desktop whose windows these are: the desktop entry they belong to,
// which docks and Wayland compositors match them by, and the icon's pictures
// at every size the build renders for the theme.
void introduceToDesktop(platform::QtWindowSystem& windows);

}  // namespace desktop
