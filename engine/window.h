// The window manager's per-frame hooks that the redraw calls. Until the window toolkit is in
// place there are no windows: the hooks do nothing.
#pragma once

// Closes the windows whose close was requested during the frame.
void WinProcessCloseRequests();
// Lets every window add the areas it must redraw to the dirty list.
void WinUpdateAll();
// Draws the windows onto the surface where the screen is dirty.
void WinDrawAll(int surface);
