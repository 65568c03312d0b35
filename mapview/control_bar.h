// The map screen's control bar. For now only the zoom buttons' update, which the zoom change
// calls; the control bar itself comes with the map screen.
#pragma once

void UpdateZoomButtons();
