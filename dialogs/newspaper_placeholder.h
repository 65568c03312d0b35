// The turn newspaper as turn processing sees it: the year window that "Paper During Process"
// shows, the news state drawn at the end-of-turn update, and whether a newspaper window is
// open. Until the newspaper is built no window opens and nothing is drawn.
#pragma once
#include <cstdint>

// Opens the year window unless a newspaper window is open (never, here).
void OpenYearNews();
// Nonzero while a newspaper window (the year window or the newspaper) is open.
int32_t IsNewspaperOpen();
// Test seam: marks a newspaper window as open or closed.
void SetNewspaperOpen(int32_t open);
