/*
 * Each of the three screen builders returns nullptr, so no window is built.
 */
#include "flow/pbem_placeholder.h"

Window* BuildPbemMenu() { return nullptr; }
Window* BuildPbemSendScreen() { return nullptr; }
Window* BuildPbemReceiveScreen() { return nullptr; }
