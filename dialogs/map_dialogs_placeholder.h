// The dialogs and advisor operations that the map screen opens from its entry, keys, clicks
// and control bar. The dialogs are built elsewhere; until then each call is recorded by name
// with its arguments, so the map screen's tests can check what was asked.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Thing;
using ThingId = int32_t;

struct DialogCall {
  std::string name;
  int32_t a, b, c;
};
// Every call so far, oldest first; tests clear it.
std::vector<DialogCall>& MapDialogCalls();
// How many recorded calls have the name.
int32_t CountDialogCalls(const char* name);

void SetCurrentUnit(Thing* unit);
