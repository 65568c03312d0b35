// The progress line of the turn-processing screen, which the world generator fills while it
// runs. The screen itself comes with the new-game flow; until then the text is only kept here,
// where the screen (and a test) can read it.
#pragma once

// Copies the text (cut to 79 characters).
void SetProgressText(const char* text);
// The last text set; empty at start.
const char* GetProgressText();
