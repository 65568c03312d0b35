// The census walks the map six rows a frame and samples the cells on two diagonal lattices
// ((x + row) or (x - row) divisible by 4) that the playing seat has seen and that lie on the
// screen. Once every 44 frames the counts choose the ambience loop, the river and colony
// loops and perhaps an animal call; everything is faded, never cut. Local effects draw from
// the second random generator only.
#include "mapview/ambience.h"

#include <algorithm>

#include "engine/frame_step.h"
#include "engine/options.h"
#include "engine/random.h"
#include "engine/surface.h"
#include "engine/timebase.h"
#include "mapview/map_screen.h"
#include "mapview/map_view.h"
#include "media/sound_calls.h"
#include "model/host.h"
#include "model/map_cells.h"
#include "model/model_state.h"

namespace {
constexpr int32_t kQuietVolume = 0x3fff;
constexpr int32_t kLoudVolume = 0x5fff;
constexpr int32_t kCrossFadeMs = 2000;
constexpr int32_t kExtraLoopFadeMs = 500;
constexpr int32_t kLoopFadeMs = 1000;
constexpr int32_t kVictoryFadeMs = 2000;
constexpr uint32_t kVictorySeconds = 3;
constexpr int32_t kCityBuiltSamples = 10;
constexpr int32_t kCityQuietSoundOption = 3;
constexpr int32_t kMaxZoom = 8;
constexpr int32_t kAnimalMinZoom = 6;
constexpr int32_t kCensusEndRow = kMapSide;
// IsCellOnScreen tests the centre of a cell, x * 128 + 64.
constexpr int32_t kCellWorldSize = 128;

// Index 0 has no name, so MapSetAmbience only fades the current loop for it.
constexpr const char* kAmbienceNames[kAmbienceCount] = {
    nullptr, "windgust", "windws", "country", "windmt", "windj", "windonly", "battle", "bagpipe", "indian", "menu", "end",
};

struct NamedLoop {
  int32_t tag;
  const char* name;
  int32_t mode;
};
// MapAmbienceLoop and LoopSampleName look these up by tag; the mode given here is used when the
// loop starts.
constexpr NamedLoop kNamedLoops[] = {
    {kRiverLoop, "rivermed", kSndModeStereo},
    {kCityLoop, "city", kSndModeStereo},
    {kVictoryLoop, "victory", kSndModeStereo},
    {kMarchingLoop, "marching", kSndModeMono},
};
// Indexed by code minus kFirstAnimal, so the order must follow the codes below: 0x1403 gives index
// 2.
constexpr const char* kAnimalNames[] = {"catwren", "frog1", "bear", "hawk1", "wolfhwl1", "owl1"};
constexpr int32_t kFirstAnimal = 0x1401;
constexpr int32_t kCatwren = 0x1401, kFrog = 0x1402, kBear = 0x1403, kHawk = 0x1404, kWolf = 0x1405,
                  kOwl = 0x1406;

constexpr int32_t kBuildingTypes = 12;
constexpr const char* kColonySounds[kBuildingTypes] = {"city",     "dock",     "farm",   "mine",
                                                       "mine",     "sawmill",  "commerce", "fort",
                                                       "commerce", "tavern",   "church", "euroacad"};
constexpr const char* kVillageSounds[kBuildingTypes] = {"ind_ctr", "inddock", "indfarm", "indmine",
                                                        "indmine", "indmill", "indcomm", "indfort",
                                                        "indcomm", "ind_tav2", "ind_chur", "ind_acad"};

// The census fills these and a finished pass clears them; victoryStart survives clearing so the
// victory fade still comes.
AmbienceCounters gCounters{};

// Takes bits 8 to 15 of a tag: 0x1403 gives 0x14.
int32_t TagClass(int32_t tag) { return (tag >> 8) & 0xff; }

// zoom x 0x7fff / 8, within 0..0x7fff (0 while no zoom is set).
int32_t ZoomVolume() {
  const int32_t zoom = MapZoomLevel();
  // With full volume 0x7fff, zoom 4 gives 4 x 0x7fff / 8 = 0x3fff.
  return std::clamp(zoom * kSndFullVolume / kMaxZoom, 0, kSndFullVolume);
}

// A new channel with the tag, looping for ever and faded in from silence; null when the layer
// has no channel to give.
SoundChannel* StartLoop(int32_t tag, int32_t mode, int32_t volume, int32_t fadeMs, const char* name) {
  const SoundCalls& s = Snd();
  SoundChannel* c = s.newChannel();
  if (!c) return nullptr;
  // The tag is set before the sample opens, so findTag and the tag-class scans see the channel.
  // Volume starts at 0 and fades up, so a loop never starts abruptly.
  s.setTag(c, tag);
  s.setMode(c, mode);
  s.setLoops(c, -1);
  s.setVolume(c, 0);
  s.fade(c, volume, fadeMs);
  s.open(c, name);
  s.start(c);
  return c;
}

void FadeTagClass(int32_t tagClass, int32_t ms) {
  const SoundCalls& s = Snd();
  // Channels are only faded to 0 over the given time, not stopped here.
  for (SoundChannel* c = s.firstChannel(); c; c = c->next)
    if (TagClass(s.getTag(c)) == tagClass) s.fade(c, 0, ms);
}

void CountSample(int32_t x, int32_t y) {
  // The terrain class picks the counter. Class 4 also adds by variant, a variant-1 cell counting 2
  // towards counter 1, and built cells are counted whatever their class.
  const int32_t terrain = GetCellTerrain(x, y);
  const int32_t cls = terrain & kTerrainClassMask;
  const int32_t variant = (terrain >> 3) & 7;
  int32_t* t = gCounters.terrain;
  switch (cls) {
    case 1: ++t[0]; break;
    case 3: ++gCounters.rivers; break;
    case 4:
      t[1] += variant == 1 ? 2 : 1;
      if (variant == 2) ++t[2];
      if (variant == 5 || variant == 6) ++t[4];
      if (variant == 3) ++t[5];
      break;
    case 6: ++t[3]; break;
    default: break;
  }
  if (IsCellBuilt(x, y)) ++gCounters.built;
}

// The index of the largest terrain counter (the first on a tie; 6 when all are 0), except
// that a counter 4 equal to the largest wins.
int32_t BestCounter() {
  // Counters {3, 5, 0, 0, 5, 0} give largest 5 at index 1, then counter 4 equals it and wins. With
  // every counter 0, counter 4 equals the largest, 0, so the result is 4.
  const int32_t* t = gCounters.terrain;
  int32_t best = kCensusTerrainCounters;
  int32_t largest = 0;
  for (int32_t i = 0; i < kCensusTerrainCounters; ++i)
    if (t[i] > largest) {
      largest = t[i];
      best = i;
    }
  if (t[4] == largest) best = 4;
  return best;
}

uint32_t SecondDraw() { return NextRandom(&gSecondRandom); }

void FadeVictoryWhenDone() {
  if (gCounters.victoryStart == 0) return;
  // At least 1 tick per second keeps the division from dividing by 0. In whole seconds, the loop
  // fades once more than 3 full seconds have passed.
  const uint32_t tps = std::max<uint32_t>(TicksPerSecond(), 1);
  if ((Now() - gCounters.victoryStart) / tps <= kVictorySeconds) return;
  if (SoundChannel* c = Snd().findTag(kVictoryLoop)) Snd().fade(c, 0, kVictoryFadeMs);
  gCounters.victoryStart = 0;
}

// The census's decision, once all rows have been examined.
void Decide() {
  const int32_t best = BestCounter();
  // Drawn before the game-over test, so each decision advances the second generator at least once.
  const uint32_t r = SecondDraw() & 4095;
  if (IsGameOver()) {
    gSlowFrameCount = 0;  // so that the sound layer takes the new loop
    MapSetAmbience(kAmbienceEnd);
    FadeVictoryWhenDone();
    return;
  }
  int32_t ambience = kAmbienceNone;
  int32_t animal = 0;
  switch (best) {
    // Counter 0 picks ambience 2 when any counter-1 sample was seen, else 1.
    case 0: ambience = gCounters.terrain[1] ? 2 : 1; break;
    case 1: {
      static const int32_t kCalls[3] = {0, 0, kCatwren};
      ambience = 3;
      // r 4095 gives 4095 % 3 = 0, no call; r 4094 gives 2, the catwren.
      animal = kCalls[r % 3];
      break;
    }
    case 2: {
      static const int32_t kCalls[4] = {kCatwren, kBear, kOwl, 0};
      ambience = 3;
      animal = kCalls[r % 4];
      break;
    }
    case 3: {
      static const int32_t kCalls[3] = {0, kHawk, kWolf};
      ambience = 4;
      animal = kCalls[r % 3];
      break;
    }
    case 4: ambience = 4; break;
    case 5: ambience = 5; break;
    default: break;
  }
  MapSetAmbience(ambience);
  // A playing building sound takes the place of the city loop, which then fades out.
  if (IsBuildingSoundPlaying()) gCounters.built = 0;
  // When counter 4 wins, the river loop is left as it is and no frog is added.
  if (best != 4) {
    MapAmbienceLoop(kRiverLoop, gCounters.rivers != 0);
    // A frog stands in when no call was chosen, rivers were seen and a draw is odd.
    if (animal == 0 && gCounters.rivers != 0 && (SecondDraw() & 1)) animal = kFrog;
  }
  if (GetOption(kOptSound) != kCityQuietSoundOption) MapAmbienceLoop(kCityLoop, gCounters.built > kCityBuiltSamples);
  // Any call survives only when a further draw is divisible by 6.
  if (SecondDraw() % 6 != 0) animal = 0;
  if (animal) PlayAnimalCall(animal);
  FadeVictoryWhenDone();
}
}  // namespace

AmbienceCounters& MapAmbienceCounters() { return gCounters; }

bool IsCellOnScreen(int32_t x, int32_t y) {
  // Only cells the current player has seen count; the cell centre, turned into screen coordinates,
  // must fall on the screen.
  if (IsCellSeen(Host().GetCurrentPlayer(), x, y) <= 0) return false;
  int32_t sx = x * kCellWorldSize + kCellWorldSize / 2, sy = y * kCellWorldSize + kCellWorldSize / 2;
  MapWorldToScreen(&sx, &sy);
  return sx >= 0 && sx < kScreenWidth && sy >= 0 && sy < kScreenHeight;
}

int32_t MapAmbienceCensus(int32_t full) {
  // A full request or a finished pass clears the counters and samples nothing, so after the pass
  // that calls Decide, one clearing call passes before row 0 is sampled again.
  if (full || gCounters.censusRow >= kCensusEndRow) {
    const uint32_t victory = gCounters.victoryStart;
    gCounters = AmbienceCounters{};
    gCounters.victoryStart = victory;
    return 0;
  }
  for (int32_t n = 0; n < kCensusRowsPerStep && gCounters.censusRow < kCensusEndRow; ++n) {
    // Row 1 samples columns 1, 3, 5 and onward; row 2 only columns 2, 6, 10 and onward.
    const int32_t row = gCounters.censusRow++;
    // The two lattices meet every fourth column; between them every second column.
    for (int32_t x = row & 1; x < kMapSide; x += 2)
      if (((x + row) & 3) == 0 || ((x - row) & 3) == 0)
        if (IsCellOnScreen(x, row)) CountSample(x, row);
  }
  if (gCounters.censusRow >= kCensusEndRow) Decide();
  return 0;
}

namespace {
// Kept even when sound is not allowed, so the last request can be read back.
int32_t gRequestedAmbience = 0;
}  // namespace

int32_t MapRequestedAmbience() { return gRequestedAmbience; }

void MapSetAmbience(int32_t index) {
  // The request is recorded before the sound check.
  gRequestedAmbience = index;
  const SoundCalls& s = Snd();
  if (!s.isAllowed()) return;
  SoundChannel* current = nullptr;
  for (SoundChannel* c = s.firstChannel(); c; c = c->next) {
    if (TagClass(s.getTag(c)) != kAmbienceTagClass) continue;
    // The first ambience channel found becomes the current one; any other fades out over 500 ms.
    if (!current)
      current = c;
    else
      s.fade(c, 0, kExtraLoopFadeMs);
  }
  const int32_t tag = (kAmbienceTagClass << 8) + index;
  // A current loop with the same tag is only faded back to the quiet level. Otherwise it fades out
  // while the new loop fades in over the same 2 s, a cross-fade; indexes above 6 play louder.
  if (current && s.getTag(current) == tag) {
    s.fade(current, kQuietVolume, kCrossFadeMs);
    return;
  }
  if (current) s.fade(current, 0, kCrossFadeMs);
  const char* name = AmbienceSampleName(index);
  if (index == kAmbienceNone || !name) return;
  StartLoop(tag, kSndModeStereo, index > 6 ? kLoudVolume : kQuietVolume, kCrossFadeMs, name);
}

void MapAmbienceLoop(int32_t tag, int32_t on) {
  const NamedLoop* loop = nullptr;
  for (const NamedLoop& l : kNamedLoops)
    if (l.tag == tag) loop = &l;
  // Tags not in kNamedLoops are ignored. Volume follows the zoom except for victory; a volume of 0
  // or on = 0 fades the loop out, and a running loop is refaded rather than restarted.
  if (!loop) return;
  int32_t volume = tag == kVictoryLoop ? kSndFullVolume : ZoomVolume();
  const SoundCalls& s = Snd();
  SoundChannel* c = s.findTag(tag);
  if (volume == 0 || !on) {
    if (c) s.fade(c, 0, kLoopFadeMs);
    return;
  }
  // Marching goes to full volume only after the zoom test, so at zoom 0 it still fades out.
  if (tag == kMarchingLoop) volume = kSndFullVolume;
  // At least 1, since victoryStart 0 means no victory loop is being timed.
  if (tag == kVictoryLoop) gCounters.victoryStart = std::max<uint32_t>(Now(), 1);
  if (c)
    s.fade(c, volume, kLoopFadeMs);
  else
    StartLoop(tag, loop->mode, volume, kLoopFadeMs, loop->name);
}

void PlayBuildingSound(int32_t type, int32_t native) {
  if (type < 0 || type >= kBuildingTypes) return;  // types come from saved games
  // Type 0 is skipped under the city-quiet sound option, as Decide skips the city loop then.
  if (type == 0 && GetOption(kOptSound) == kCityQuietSoundOption) return;
  StartLoop((kBuildingSoundTagClass << 8) + type, kSndModeStereo, kSndFullVolume, kLoopFadeMs,
            BuildingSoundName(type, native != 0));
}

void StopBuildingSounds() { FadeTagClass(kBuildingSoundTagClass, kLoopFadeMs); }

bool IsBuildingSoundPlaying() {
  const SoundCalls& s = Snd();
  for (SoundChannel* c = s.firstChannel(); c; c = c->next)
    if (TagClass(s.getTag(c)) == kBuildingSoundTagClass && c->fadeTarget > 0) return true;
  return false;
}

void PlayAnimalCall(int32_t code) {
  const char* name = LoopSampleName(code);
  // A call needs a known name, the animal tag class and zoom 6 or more. No loop count or fade-in
  // is set; it starts at the zoom volume.
  if (!name || TagClass(code) != kAnimalTagClass || MapZoomLevel() < kAnimalMinZoom) return;
  const SoundCalls& s = Snd();
  SoundChannel* c = s.newChannel();
  if (!c) return;
  s.setTag(c, code);
  s.setMode(c, kSndModeStereo);
  s.setVolume(c, ZoomVolume());
  s.open(c, name);
  s.start(c);
}

const char* AmbienceSampleName(int32_t index) {
  return index >= 0 && index < kAmbienceCount ? kAmbienceNames[index] : nullptr;
}

const char* LoopSampleName(int32_t tag) {
  // Named loops are searched first, then animal codes by offset: 0x1406 gives index 5.
  for (const NamedLoop& l : kNamedLoops)
    if (l.tag == tag) return l.name;
  const int32_t animal = tag - kFirstAnimal;
  if (animal >= 0 && animal < int32_t(std::size(kAnimalNames))) return kAnimalNames[animal];
  return nullptr;
}

const char* BuildingSoundName(int32_t type, bool native) {
  // native picks the village table, otherwise the colony one; a type outside 0 to 11 gives null.
  if (type < 0 || type >= kBuildingTypes) return nullptr;
  return native ? kVillageSounds[type] : kColonySounds[type];
}
