// sndplay: plays one of the game's sounds through the sound layer.
//
//   sndplay NAME [--loops N] [--pan P] [--rate STEP] [--time MS] [--fade MS] [--wav FILE]
//
// The sound is looked up as NAME.SCP (stereo), else NAME.MCP (mono), in the data directory
// (U5DATA, else the program's directory). --loops is the number of further passes (-1 for
// ever), --pan 0..65536 (mono only), --rate the 16.16 pitch step (65536 plays as recorded),
// --time the playing time in milliseconds after which the sound fades out over --fade ms
// (default: until the sound ends, five seconds for an endless loop). The card comes from
// "tarvelon.cfg" when it names one, else a Sound Blaster 16 is assumed. With the headless
// backend (U5BACKEND=headless) the sound plays on a virtual clock at once and --wav writes
// what the kit played.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/hooks.h"
#include "engine/datalib.h"
#include "engine/options.h"
#include "engine/stream.h"
#include "media/sound.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/soundkit.h"
#include "tools/writers/wad_writer.h"
#include "tools/writers/wav_writer.h"

namespace {
constexpr uint32_t kDefaultCard = 0xE018;
constexpr int64_t kEndlessMs = 5000;
constexpr uint64_t kStepNs = 10000000;  // 10 ms
constexpr int64_t kMaxMs = 600000;

int Usage() {
  std::fprintf(stderr,
               "usage: sndplay NAME [--loops N] [--pan P] [--rate STEP] [--time MS] "
               "[--fade MS] [--wav FILE]\n");
  return 2;
}

bool Exists(const std::string& file) {
  Stream* s = StreamOpen(file.c_str(), "rb", 0, 1);
  if (!s) return false;
  StreamClose(s);
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  InstallHooks();
  if (argc < 2) return Usage();
  std::string name = argv[1], wav;
  long loops = 0, pan = -1, rate = 0x10000, timeMs = -1, fadeMs = 0;
  for (int i = 2; i + 1 < argc; i += 2) {
    long v = std::strtol(argv[i + 1], nullptr, 0);
    if (std::strcmp(argv[i], "--loops") == 0) loops = v;
    else if (std::strcmp(argv[i], "--pan") == 0) pan = v;
    else if (std::strcmp(argv[i], "--rate") == 0) rate = v;
    else if (std::strcmp(argv[i], "--time") == 0) timeMs = v;
    else if (std::strcmp(argv[i], "--fade") == 0) fadeMs = v;
    else if (std::strcmp(argv[i], "--wav") == 0) wav = argv[i + 1];
    else return Usage();
  }
  if ((argc - 2) % 2 != 0 || rate <= 0 || pan > 0x10000 || fadeMs < 0 || timeMs > kMaxMs)
    return Usage();

  bool headless = PlatformBackend() == Backend::Headless;
  if (headless) ClockUseVirtual(0);
  if (DataLibraryInit() != 0) std::fprintf(stderr, "sndplay: no data libraries in %s\n", DataPath.c_str());
  int32_t mode = Exists(name + ".SCP") ? kSndModeStereo : kSndModeMono;
  if (mode == kSndModeMono && !Exists(name + ".MCP")) {
    std::fprintf(stderr, "sndplay: no sound named %s\n", name.c_str());
    return 1;
  }

  SndReadConfig("tarvelon.cfg");
  if (SndCaps.wDeviceID == 0 || int32_t(SndCaps.wDeviceID) == -1) SndCaps.wDeviceID = kDefaultCard;
  if (SndLoadDriver() != 0 || !SndIsOn()) {
    std::fprintf(stderr, "sndplay: the sound driver did not start\n");
    SndShutdown();
    return 1;
  }
  SetOption(kOptSound, 4);
  SosCaptureOutput(headless && !wav.empty());

  SoundChannel* c = SndNewChannel();
  int rc = 1;
  if (c) {
    SndSetMode(c, mode);
    SndSetLoops(c, int32_t(loops));
    if (pan >= 0) SndSetPan(c, uint32_t(pan));
    if (rate != 0x10000) SndSetRate(c, uint32_t(rate));
    if (SndOpen(c, name.c_str()) == 0 && SndStart(c) == 0) rc = 0;
  }
  if (rc != 0) {
    std::fprintf(stderr, "sndplay: %s did not start\n", name.c_str());
  } else {
    int64_t playMs = timeMs >= 0 ? timeMs : (loops < 0 ? kEndlessMs : kMaxMs);
    bool fading = false;
    for (int64_t t = 0; SndChannelList && t < playMs + fadeMs + 3000; t += 10) {
      if (!fading && t >= playMs) {
        fading = true;
        SoundChannel* ch = SndChannelList;
        if (ch) SndFade(ch, 0, int32_t(fadeMs));
        if (ch && fadeMs == 0) SndStop(ch);
      }
      ClockSleepNs(kStepNs);
      SndUpdate();
    }
  }
  // Let the last mixed frames play out.
  for (int i = 0; i < 30; ++i) {
    ClockSleepNs(kStepNs);
    SosTimerPump();
  }
  std::vector<int16_t> played = SosTakeCapturedOutput();
  SndShutdown();
  DataLibraryShutdown();
  if (!wav.empty() && headless && !WriteFileBytes(wav, WavBytes(played, 2, kSosOutputRate))) {
    std::fprintf(stderr, "sndplay: cannot write %s\n", wav.c_str());
    return 1;
  }
  return rc;
}
