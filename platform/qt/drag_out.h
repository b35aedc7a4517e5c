#pragma once
// Dragging a file out of the program: the file is written into a folder of the
// program's own and offered to the drop target as a file to copy.

#include "platform/window_toolkit.h"

class QWidget;

namespace signmaker::platform::qt {

// Writes `file` into the drag folder, a private folder made in the system's temporary
// folder at the first drag and removed with everything in it when the program ends,
// and drags it from `source` until the user drops or cancels it. Nothing is dragged
// for a name that is no plain file name or a file that cannot be written (the failure
// goes to the diagnostic log). Window thread.
void DragOut(QWidget* source, const DraggedFile& file);

}  // namespace signmaker::platform::qt
