// Kept apart from the window toolkit's headers, whose box-style names the drawing primitives'
// header also declares.
#include "tests/support/gamedriver/object_texts.h"

#include "engine/draw_prims.h"
#include "engine/objects.h"

std::vector<std::string> DisplayObjectTexts() {
  std::vector<std::string> texts;
  for (DisplayObject* o = FirstActiveObject(); o; o = o->nextActive)
    for (const DrawPrim* p = ObjectPrims(o); p; p = NextPrim(p))
      if (p->kind == kPrimText && PrimTextOf(p)) texts.push_back(PrimTextOf(p));
  return texts;
}
