// The table is one block of records; the active list links the records in use (destroyed ones
// until their purge) through nextActive and is rebuilt in index order whenever a record was
// taken or freed. A pass walks the list as it stood when the pass began, so objects created
// during it wait for the next pass. Messages and primitives are pool blocks linked by 32-bit
// pool offsets. Sorting is stable with the index as the last key, so every machine draws the
// same order.
#include "engine/objects.h"

#include <algorithm>
#include <vector>

#include "engine/draw_prims.h"
#include "engine/memory.h"
#include "engine/pool.h"
#include "engine/redraw.h"

namespace {
constexpr int32_t kObjectsTag = 0;
constexpr Rect kEmptyRect = {0, 0, 0, 0};
static_assert(sizeof(DisplayObject) * kObjectCount <= 2 * kObjectTableBytes);

DisplayObject* gTable = nullptr;
DisplayObject* gActive = nullptr;
DisplayObject* gCurrent = nullptr;
bool gListChanged = false;
bool gPurgeRequested = false;
bool gPassRequested = false;

ObjMessage* MessageAt(uint32_t offset) { return static_cast<ObjMessage*>(PoolPointer(offset)); }

void FreeMessages(DisplayObject* o) {
  for (ObjMessage* m = MessageAt(o->messageHead); m;) {
    ObjMessage* next = MessageAt(m->next);
    PoolFree(m);
    m = next;
  }
  o->messageHead = o->messageTail = kNoPoolBlock;
}

void Purge() {
  if (!gPurgeRequested) return;
  gPurgeRequested = false;
  // The whole table: an object created and destroyed before the list was rebuilt is not
  // linked yet and must be freed all the same.
  for (int i = 0; i < kObjectCount; ++i) {
    DisplayObject* o = &gTable[i];
    if (!o->destroyed || !o->inUse) continue;
    PoolFree(o->userData);
    o->userData = nullptr;
    FreeMessages(o);
    // Its last image must go even when it leaves the list before the next redraw.
    AddDirtyRect(&o->bounds);
    o->bounds = kEmptyRect;
    o->inUse = 0;
    gListChanged = true;
  }
}

void Rebuild() {
  gListChanged = false;
  gActive = nullptr;
  DisplayObject** tail = &gActive;
  for (int i = 0; i < kObjectCount; ++i) {
    DisplayObject* o = &gTable[i];
    o->nextActive = nullptr;
    if (!o->inUse) continue;
    *tail = o;
    tail = &o->nextActive;
  }
}

// A free record at its index: every field clear, no messages and no primitives.
void ClearRecord(DisplayObject* o, int index) {
  *o = DisplayObject{};
  o->index = int16_t(index);
  o->messageHead = o->messageTail = o->prims = kNoPoolBlock;
}

bool SortsBefore(const DisplayObject* a, const DisplayObject* b) {
  if (a->depth != b->depth) return a->depth < b->depth;
  int32_t ka = int32_t(a->y) - a->x, kb = int32_t(b->y) - b->x;
  if (ka != kb) return ka < kb;
  return a->index < b->index;
}
}  // namespace

int ObjectsInit() {
  if (!gTable) gTable = static_cast<DisplayObject*>(MemAlloc(int32_t(sizeof(DisplayObject)) * kObjectCount, kObjectsTag));
  if (!gTable) return 1;
  for (int i = 0; i < kObjectCount; ++i) ClearRecord(&gTable[i], i);
  gActive = gCurrent = nullptr;
  gListChanged = gPurgeRequested = gPassRequested = false;
  // No object is drawn yet, so nothing of a redraw earlier in the process is still pending.
  ResetRedraw();
  return 0;
}

int ObjectsShutdown() {
  if (gTable) MemFree(gTable);
  gTable = gActive = gCurrent = nullptr;
  return 0;
}

DisplayObject* CreateObject(ObjectProcess process) {
  if (!gTable) return nullptr;
  for (int i = 0; i < kObjectCount; ++i) {
    DisplayObject* o = &gTable[i];
    if (o->inUse) continue;
    DisplayObject* link = o->nextActive;
    ClearRecord(o, i);
    o->inUse = 1;
    o->process = process;
    o->nextActive = link;  // stays linked until the next rebuild
    PostObjectMessage(o, kMsgCreated, 0);
    gListChanged = true;
    return o;
  }
  return nullptr;
}

int DestroyObject(DisplayObject* o) {
  if (!o || !o->inUse) return 1;
  ClearObjectPrims(o);
  o->drawMode = kDrawEveryFrame;
  o->destroyed = 1;
  gPurgeRequested = true;
  return 0;
}

ObjMessage* PostObjectMessage(DisplayObject* o, int32_t type, int32_t size) {
  if (!o || size < 0 || (o->destroyed && type != kMsgDestroy)) return nullptr;
  auto* m = static_cast<ObjMessage*>(PoolAlloc(kObjMessageHead + size));
  m->next = kNoPoolBlock;
  m->type = type;
  m->size = size;
  uint32_t offset = PoolOffset(m);
  if (ObjMessage* tail = MessageAt(o->messageTail))
    tail->next = offset;
  else
    o->messageHead = offset;
  o->messageTail = offset;
  return m;
}

ObjMessage* SendObjectMessage(DisplayObject* o, int32_t type, int32_t size, int32_t, int32_t) {
  return PostObjectMessage(o, type, size);
}

uint8_t* ObjMessagePayload(ObjMessage* m) { return reinterpret_cast<uint8_t*>(m) + kObjMessageHead; }

ObjMessage* TakeObjectMessages(DisplayObject* o) {
  ObjMessage* head = MessageAt(o->messageHead);
  o->messageHead = o->messageTail = kNoPoolBlock;
  return head;
}

ObjMessage* NextObjectMessage(const ObjMessage* m) { return MessageAt(m->next); }

int RunObjectProcesses() {
  if (!gTable) return 0;
  gPassRequested = true;
  Purge();
  while (gPassRequested) {
    gPassRequested = false;
    if (gListChanged) Rebuild();
    for (DisplayObject* o = gActive; o; o = o->nextActive) {
      if (!o->inUse) continue;
      gCurrent = o;
      if ((o->drawMode != kDrawStatic || o->messageHead != kNoPoolBlock) && o->process) o->process(o);
    }
    gCurrent = nullptr;
  }
  Purge();
  return 0;
}

void RequestProcessPass() { gPassRequested = true; }

void SortObjects() {
  static std::vector<DisplayObject*> order;
  order.clear();
  for (DisplayObject* o = gActive; o; o = o->nextActive) order.push_back(o);
  if (order.size() >= size_t(kObjectCount)) return;
  bool sorted = true;
  for (size_t i = 1; i < order.size() && sorted; ++i) sorted = !SortsBefore(order[i], order[i - 1]);
  if (sorted) return;
  std::sort(order.begin(), order.end(), SortsBefore);
  gActive = nullptr;
  DisplayObject** tail = &gActive;
  for (DisplayObject* o : order) {
    *tail = o;
    tail = &o->nextActive;
  }
  *tail = nullptr;
}

DisplayObject* CurrentObject() { return gCurrent; }
DisplayObject* FirstActiveObject() { return gActive; }
DisplayObject* ObjectAt(int index) {
  return gTable && index >= 0 && index < kObjectCount ? &gTable[index] : nullptr;
}
