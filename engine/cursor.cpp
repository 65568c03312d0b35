// The cursor is moved and animated by UpdateBusyCursor, which the input step and the
// checkpoint call; it first pumps the platform's events, which is when the mouse driver
// reports the pointer. Showing copies the screen under the cursor into surface 3, composes
// the sprite over a copy in surface 4 and puts that on the screen; hiding puts surface 3 back.
// The drawing flag keeps those screen writes from hiding the cursor themselves.
#include "engine/cursor.h"

#include "engine/guarded.h"
#include "engine/input.h"
#include "engine/surface.h"
#include "engine/timebase.h"
#include "platform/display.h"

namespace {
constexpr uint32_t kBusyStepsPerSecond = 4;

struct CursorState {
  int32_t hideCount = -1;
  SpriteId shown = 0;
  int16_t x = 0, y = 0;
  bool drawing = false;
  SpriteId normal = 0;
  bool busy = false;
  SpriteId busySprite = kBusyFirstSprite;
  uint64_t lastStep = 0;
  uint32_t previousUpdate = 0;
  Point lastPosition = {-1, -1};
  SpriteId lastSprite = 0;
} gCursor;

// Gives surface s the cursor's rectangle and sizes.
void SetCursorGeometry(int s, const Rect& r, int16_t width, int16_t height) {
  gSurfaces[s].rect = r;
  gSurfaces[s].width = width;
  gSurfaces[s].pitch = width;
  gSurfaces[s].height = height;
}
}  // namespace

int PlaceCursor(SpriteId sprite, int x, int y) {
  if (sprite == gCursor.shown && x == gCursor.x && y == gCursor.y) return 1;
  HideCursor();
  gCursor.shown = sprite;
  gCursor.x = int16_t(x);
  gCursor.y = int16_t(y);
  int16_t w, h, hx, hy;
  GetSpriteInfo(sprite, &w, &h, &hx, &hy);
  Rect r = {int16_t(x - hx), int16_t(y - hy), int16_t(x - hx + w), int16_t(y - hy + h)};
  // Too large for the cursor's buffers (or a size that makes no sense): no cursor.
  if (int32_t(w) * h > kCursorSurfaceBytes || w < 0 || h < 0) {
    gCursor.shown = 0;
    r = Rect{0, 0, 0, 0};
    w = h = 0;
  }
  SetCursorGeometry(kCursorSaveSurface, r, w, h);
  SetCursorGeometry(kCursorImageSurface, r, w, h);
  ShowCursor();
  return 0;
}

int ShowCursor() {
  --gCursor.hideCount;
  if (gCursor.hideCount != 0 || gCursor.shown == 0) return 0;
  Blit(kCursorSaveSurface, kScreenSurface, nullptr);
  gCursor.drawing = true;
  const Surface& save = gSurfaces[kCursorSaveSurface];
  int32_t n = int32_t(save.width) * save.height;
  if (n > 0) CheckedCopy(gSurfaces[kCursorImageSurface].pixels, save.pixels, n, __FILE__, __LINE__);
  DrawSprite(kCursorImageSurface, gCursor.shown, gCursor.x, gCursor.y, nullptr);
  Blit(kScreenSurface, kCursorImageSurface, nullptr);
  gCursor.drawing = false;
  return 0;
}

int HideCursor() {
  if (gCursor.hideCount == -1) {
    gCursor.hideCount = 1;
    return 1;
  }
  if (++gCursor.hideCount == 1) {
    gCursor.drawing = true;
    Blit(kScreenSurface, kCursorSaveSurface, nullptr);
    gCursor.drawing = false;
  }
  return 0;
}

void SetCursorSprite(SpriteId sprite) { gCursor.normal = sprite; }
SpriteId GetCursorSprite() { return gCursor.normal; }

int SetBusy(int on) {
  bool busy = on != 0;
  if (busy != gCursor.busy) {
    gCursor.busy = busy;
    UpdateBusyCursor("Forced");
  }
  return 0;
}

void UpdateBusyCursor(const char*) {
  DisplayPump();
  if (gCursor.normal == 0) return;
  bool busy = gCursor.busy;
  uint32_t now = Now();
  uint32_t lastPoll = InputTimeStamp();
  uint32_t idle = lastPoll != 0 && gCursor.previousUpdate != 0 ? now - lastPoll : 0;
  if (idle > TicksPerSecond() / 2) busy = true;
  gCursor.previousUpdate = now;
  SpriteId sprite = gCursor.normal;
  Point position = MousePosition();
  if (busy) {
    uint64_t step = uint64_t(now) * kBusyStepsPerSecond / TicksPerSecond();
    if (step != gCursor.lastStep) {
      gCursor.busySprite = gCursor.busySprite == kBusyLastSprite ? kBusyFirstSprite
                                                                 : gCursor.busySprite + 1;
      gCursor.lastStep = step;
    }
    sprite = gCursor.busySprite;
  }
  if (position.x == gCursor.lastPosition.x && position.y == gCursor.lastPosition.y &&
      sprite == gCursor.lastSprite)
    return;
  gCursor.lastPosition = position;
  gCursor.lastSprite = sprite;
  Rect saved = DrawnRect;
  PlaceCursor(sprite, position.x, position.y);
  DrawnRect = saved;
}

void ResetCursor() { gCursor = CursorState{}; }

bool CursorDrawing() { return gCursor.drawing; }
int32_t CursorHideCount() { return gCursor.hideCount; }
SpriteId CursorBusySprite() { return gCursor.busySprite; }
SpriteId CursorShownSprite() { return gCursor.shown; }
