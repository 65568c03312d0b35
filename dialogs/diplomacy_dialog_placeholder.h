// The diplomacy dialog's quick treaty proposal to the mother country, until the dialog exists.
#pragma once
#include <cstdint>

class Button;

// Withdraws the playing seat's own quick proposal when the queue holds one, else queues a quick
// proposal of level 1 to the mother country. 1.
int32_t DipQuickProposal1(Button* control = nullptr, int32_t unused = 0);
