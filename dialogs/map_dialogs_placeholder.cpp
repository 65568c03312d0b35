/*
 * Records each dialog call in one shared list, by name and arguments, for tests to read and count;
 * a null thing is recorded as -1.
 */
#include "dialogs/map_dialogs_placeholder.h"

#include "model/thing.h"

namespace {
std::vector<DialogCall> gCalls;
void Record(const char* name, int32_t a = 0, int32_t b = 0, int32_t c = 0) { gCalls.push_back({name, a, b, c}); }
int32_t IdOf(Thing* thing) { return thing ? thing->GetId() : -1; }
}  // namespace

std::vector<DialogCall>& MapDialogCalls() { return gCalls; }
int32_t CountDialogCalls(const char* name) {
  int32_t n = 0;
  // Compares names by their text, not by pointer.
  for (const DialogCall& c : gCalls) n += c.name == name;
  return n;
}

void SetCurrentUnit(Thing* unit) { Record("SetCurrentUnit", IdOf(unit)); }
