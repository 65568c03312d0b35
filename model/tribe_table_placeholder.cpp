// One zero-initialised table for the whole run; a new world overwrites it.
#include "model/tribe_table_placeholder.h"

namespace {
TribeTable gTribes;
}  // namespace

TribeTable& Tribes() { return gTribes; }

void ClearTribes() { gTribes = TribeTable{}; }
