// The screen-fixed object that carries a combat-screen text (declared in map_events.h).
#include <cstring>

#include "dialogs/map_events.h"
#include "engine/draw_prims.h"
#include "engine/objects.h"
#include "engine/pool.h"

namespace {
// Counts messages of an unknown type and move messages shorter than 8 bytes; DragTaskBadMessages
// reads it.
int32_t gBadMessages = 0;
}  // namespace


DisplayObject* StartDragTask(DrawPrim* prim) {
  DisplayObject* o = CreateObject(DragTaskProcess);
  if (!o) return nullptr;
  // The object is screen-fixed at depth 10 and starts at the origin; with a null prim it is
  // created without one.
  o->kind = 1;
  o->screenFixed = 1;
  o->depth = 10;
  o->x = 0;
  o->y = 0;
  if (prim) AddObjectPrim(o, prim);
  return o;
}

void DragTaskProcess(DisplayObject* o) {
  ObjMessage* m = TakeObjectMessages(o);
  // Keeps a second free message in the same batch from clearing or destroying the object again.
  bool destroyed = false;
  while (m) {
    ObjMessage* next = NextObjectMessage(m);
    switch (m->type) {
      case kDragTaskShow:
        o->drawMode = kDragTaskDrawMode;
        break;
      case kDragTaskFree:
        if (!destroyed) {
          ClearObjectPrims(o);
          DestroyObject(o);
          destroyed = true;
        }
        break;
      case kDragTaskIgnored:
        break;
      case kDragTaskMove:
        // The payload holds two 4-byte offsets added to the position and cut to 16 bits: x 100
        // with dx -30 gives 70.
        if (m->size >= 8) {
          const uint8_t* p = ObjMessagePayload(m);
          int32_t dx = 0, dy = 0;
          std::memcpy(&dx, p, 4);
          std::memcpy(&dy, p + 4, 4);
          o->x = int16_t(o->x + dx);
          o->y = int16_t(o->y + dy);
          o->drawMode = kDragTaskDrawMode;
        } else {
          ++gBadMessages;
        }
        break;
      default:
        ++gBadMessages;
        break;
    }
    // The next message is taken before this one is freed, and every message is freed, whether
    // handled or not.
    PoolFree(m);
    m = next;
  }
}

int32_t DragTaskBadMessages() { return gBadMessages; }

