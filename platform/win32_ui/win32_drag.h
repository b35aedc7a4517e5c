#pragma once
// Dragging a file out of the program: the file is written into a folder of the
// program's own and offered, as the shell offers a file, to whatever it is dropped on.

#include "platform/window_toolkit.h"

namespace signmaker::platform::win32 {

// Writes `file` into the drag folder, made in the user's temporary folder at the first
// drag and removed with everything in it when the program ends, and drags it as a file
// to copy until the user drops or cancels it (the system's drag loop; OLE must be
// initialised on the calling thread). Nothing is dragged for a name that is no plain
// file name or a file that cannot be written (the failure goes to the diagnostic log).
// Window thread.
void DragFileOut(const DraggedFile& file);

}  // namespace signmaker::platform::win32
