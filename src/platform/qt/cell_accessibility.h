#pragma once

#include <QAccessibleInterface>

namespace platform {

class CellPicture;

// Lets assistive technology see a CellPicture as a tool bar whose children
// are its cells. Once per application, before the first picture is asked for.
void installCellAccessibility();

// A cell of the picture as a push button with its name, keys, state and a
// press action; the caller registers it with Qt's accessibility cache.
QAccessibleInterface* makeCellInterface(CellPicture& picture, int index);

}  // namespace platform
