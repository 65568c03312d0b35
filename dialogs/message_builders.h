// The view builders of the game's own message ranges: diplomacy (3000..3022), events
// (5000..5100), discoveries (5101..5200) and contracts (37000..37100).
#pragma once

// Registers them, once per run (the computer players register theirs: ai/ai_messages.h).
void RegisterMessageBuilders();
