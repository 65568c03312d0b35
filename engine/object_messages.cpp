/*
 * Empties an object's message queue, freeing each message, and returns the types 0..15 seen as
 * bits.
 */
#include "engine/object_messages.h"

#include "engine/objects.h"
#include "engine/pool.h"

uint32_t DrainObjectMessageTypes(DisplayObject* o) {
  uint32_t seen = 0;
  for (ObjMessage* m = TakeObjectMessages(o); m;) {
    // The link is read before PoolFree releases the block holding it.
    ObjMessage* next = NextObjectMessage(m);
    if (m->type >= 0 && m->type < 16) seen |= 1u << m->type;
    PoolFree(m);
    m = next;
  }
  return seen;
}
