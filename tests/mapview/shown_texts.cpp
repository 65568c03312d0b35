/*
 * Collects the text of every text primitive of each active display object that is not destroyed,
 * in list order.
 */
#include "tests/mapview/shown_texts.h"

#include "engine/draw_prims.h"
#include "engine/objects.h"

std::vector<std::string> ShownTexts() {
  std::vector<std::string> texts;
  for (DisplayObject* o = FirstActiveObject(); o; o = o->nextActive) {
    if (o->destroyed) continue;
    for (const DrawPrim* p = ObjectPrims(o); p; p = NextPrim(p))
      if (p->kind == kPrimText) texts.emplace_back(PrimTextOf(p));
  }
  return texts;
}
