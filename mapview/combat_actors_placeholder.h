// The combat screen's actors (one per piece, the side panels, the highlight, the banners and
// two decorations) and its mouse input. The battle-AI issue builds them; until then the
// actors are not created, the mouse does nothing and the command buttons give their command
// for the side to move.
#pragma once
#include <cstdint>

struct DisplayObject;
class Button;

DisplayObject* CreatePieceActor(int32_t piece);
DisplayObject* CreateSidePanel(int32_t side);
DisplayObject* CreateHighlightActor();
DisplayObject* CreateBannerActor(int32_t colour, int32_t far);
DisplayObject* CreateSpectator();
DisplayObject* CreateWalker();
void UpdateSidePanels();
void ComClickSprite(int32_t event, int32_t point, int32_t buttons);
int32_t ComCommandButton(Button* button, int32_t user);
// Frames that attack and hit animations wait after a walk; counts down to -1.
int32_t& AnimationHold();
