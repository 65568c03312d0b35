/*
 * Keeps the run's single tribe table, zeroed at start and by ClearTribes.
 */
#include "model/tribes.h"

namespace {
TribeTable gTribes;
}  // namespace

TribeTable& Tribes() { return gTribes; }
void ClearTribes() { gTribes = TribeTable{}; }
