// Each row names a subsystem's start and stop; a required row that fails stops the start-up,
// and its message, when there is one, tells the player why.
#include "app/startup_table.h"

#include "app/frame.h"
#include "engine/datalib.h"
#include "engine/debug.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/memory.h"
#include "engine/objects.h"
#include "engine/options.h"
#include "engine/screen.h"
#include "engine/sprite_file.h"
#include "engine/strings.h"
#include "flow/network.h"
#include "flow/node_status.h"
#include "media/sound.h"

// The fields are the name, the required flag, the start, the stop and the failure message. Options
// and Sound are optional, so their failure does not stop the start-up. Only Data Library, Mouse
// and Screen explain a failure to the player. Game comes last, so it starts after every other
// subsystem and stops before them.
const SubsystemEntry kSubsystemTable[kSubsystemCount] = {
    {"Debug", 1, DebugInit, DebugShutdown, nullptr},
    {"Memory", 1, MemoryInit, MemoryShutdown, nullptr},
    {"Options", 0, OptionsInit, OptionsShutdown, nullptr},
    {"Data Library", 1, DataLibraryInit, DataLibraryShutdown, "Data files not found\n"},
    {"Network", 1, NetworkInit, NetClose, nullptr},
    {"Mouse", 1, MouseInit, MouseShutdown, "You need a Mouse\n"},
    {"Sound", 0, SndInit, SndShutdown, nullptr},
    {"Strings", 1, StringsInit, StringsShutdown, nullptr},
    {"Players", 1, PlayersInit, PlayersShutdown, nullptr},
    {"Sprites", 1, SpritesInitEntry, SpritesShutdown, nullptr},
    {"VM Test", 1, VmTestInit, VmTestShutdown, nullptr},
    {"Objects", 1, ObjectsInit, ObjectsShutdown, nullptr},
    {"Font", 1, FontInit, FontShutdown, nullptr},
    {"Screen", 1, ScreenInit, ScreenShutdown, "You need a VESA compatable SVGA display\n"},
    {"Game", 1, GameInit, GameShutdown, nullptr},
};
