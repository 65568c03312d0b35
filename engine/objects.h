// Display objects: everything on the screen that moves, animates or shows and hides itself is
// a record of a fixed table of 4,000 with a position, a chain of draw primitives, a message
// queue and a process called once per frame. Destruction is deferred to a purge, so a process
// may destroy any object during the pass. The "Objects" row of the start-up table.
#pragma once
#include <cstdint>

#include "engine/surface.h"

constexpr int kObjectCount = 4000;
constexpr int32_t kObjectTableBytes = 300000;
constexpr uint8_t kDrawEveryFrame = 0;
constexpr uint8_t kDrawStatic = 2;
constexpr uint8_t kDrawPending = 0x01;  // redraw this frame (animations, full redraws)

// Message types this layer defines; others are agreed between creators and their processes.
constexpr int32_t kMsgCreated = 1;
constexpr int32_t kMsgDestroy = 2;
constexpr int32_t kMsgAnimationWrapped = 10;

struct DisplayObject;
using ObjectProcess = void (*)(DisplayObject*);

// A pool block: {u32 next (pool offset) | s32 type | s32 payload size | payload}.
#pragma pack(push, 1)
struct ObjMessage {
  uint32_t next;
  int32_t type;
  int32_t size;
};
#pragma pack(pop)
constexpr int32_t kObjMessageHead = 12;
static_assert(sizeof(ObjMessage) == kObjMessageHead);

struct DisplayObject {
  uint8_t inUse;
  uint8_t destroyed;
  uint8_t screenFixed;  // set: x, y are screen pixels; clear: a world position
  uint8_t ownerA, ownerB;
  uint8_t drawMode;
  int16_t index;
  uint8_t kind;
  int16_t depth;
  uint32_t messageHead, messageTail;  // pool offsets
  int16_t x, y, x2, y2;
  ObjectProcess process;
  uint32_t prims;  // pool offset of the first primitive
  Rect terrainRefresh;
  Rect bounds;
  void* userData;  // a pool block or null, freed by the purge
  DisplayObject* nextActive;
};

int ObjectsInit();
int ObjectsShutdown();
// The free record with the lowest index, with message 1 waiting; null when all are in use.
DisplayObject* CreateObject(ObjectProcess process);
// Marks the object destroyed and frees its primitives; the next purge frees the rest.
// 0, or 1 when the record is not in use.
int DestroyObject(DisplayObject* object);
// Queues a message whose payload the caller fills. Null for a null object, a negative size,
// or a destroyed object unless the type is 2. Every caller tests for null.
ObjMessage* PostObjectMessage(DisplayObject* object, int32_t type, int32_t size);
ObjMessage* SendObjectMessage(DisplayObject* object, int32_t type, int32_t size, int32_t, int32_t);
uint8_t* ObjMessagePayload(ObjMessage* message);
// Takes the whole queue (oldest first); the process frees each message with PoolFree.
ObjMessage* TakeObjectMessages(DisplayObject* object);
ObjMessage* NextObjectMessage(const ObjMessage* message);

int RunObjectProcesses();
void RequestProcessPass();
// Orders the active list by depth, then y - x, then index (unchanged with 4,000 active).
void SortObjects();
DisplayObject* CurrentObject();
DisplayObject* FirstActiveObject();
DisplayObject* ObjectAt(int index);
