// The table of the real sound layer's channel calls and the pointer to the table in force.
#include "media/sound_calls.h"

namespace {
SoundChannel* FirstChannel() { return SndChannelList; }

const SoundCalls kRealLayer = {
    SndNewChannel, SndSetMode, SndOpen,   SndStart,   SndSetVolume, SndSetLoops,  SndSetTag,    SndGetTag,
    SndFade,       SndFadeRate, SndSetPan, SndSetRate, SndFindTag,   FirstChannel, SndIsAllowed, SndFadeAll,
};
const SoundCalls* gCalls = &kRealLayer;
}  // namespace

const SoundCalls& Snd() { return *gCalls; }

void UseSoundCalls(const SoundCalls* calls) { gCalls = calls ? calls : &kRealLayer; }
