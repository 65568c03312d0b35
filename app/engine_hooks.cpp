// The functions of the higher layers behind the engine layer's upward calls.
#include "app/frame.h"
#include "app/hooks.h"
#include "app/startup_table.h"
#include "dialogs/advisor.h"
#include "engine/host.h"
#include "flow/network.h"
#include "mapview/map_screen_hooks.h"
#include "mapview/map_tiles.h"
#include "mapview/map_view.h"
#include "media/sound.h"
#include "model/seat_checks.h"

namespace {
// Mostly one-line forwards; StartupRows, MapDragging and ShowForcedAdvice compute or set something
// themselves.
class ProgramEngineHost : public EngineHost {
 public:
  // Writes the row count through count, which must not be null, and returns the start of the
  // subsystem table that count describes.
  const SubsystemEntry* StartupRows(int* count) override {
    *count = kSubsystemCount;
    return kSubsystemTable;
  }
  void LeaveGameMode(int32_t mode) override { LeaveMode(mode); }
  void EnterGameMode(int32_t mode, int32_t argument) override { EnterMode(mode, argument); }
  void PollNetwork() override { NetPoll(); }
  void UpdateSound() override { SndUpdate(); }
  int32_t MapAnimSpritesLoaded() override { return ::MapAnimSpritesLoaded(); }
  void SoundOptionChanged() override { SndCheckAllowed(); }
  // A drag is in progress exactly when the drag point's y is 0 or more, so a negative y means no
  // drag.
  int32_t MapDragging() override { return MapDragPoint.y >= 0; }
  int32_t MapPicking() override { return MapPickMode; }
  void ShowMapTip(const char* text) override { ::ShowMapTip(text); }
  void MapEdgeScroll(int32_t kind, int32_t point, int32_t buttons) override {
    ::MapEdgeScroll(kind, point, buttons);
  }
  // The forced-advice flag is raised before ShowAdvice runs, so the advice call already sees it
  // set.
  void ShowForcedAdvice(int32_t topic) override {
    gForcedAdvice = 1;
    ShowAdvice(topic);
  }
  void MapWorldToScreen(int16_t* x, int16_t* y) override { ::MapWorldToScreen(x, y); }
  void MapRedrawRect(int surface, const Rect* rect) override { ::MapRedrawRect(surface, rect); }
  const Rect* MapDrawRegion(int surface, const Rect* clip, const Rect* cells) override {
    return ::MapDrawRegion(surface, clip, cells);
  }
};

// Static storage keeps the address passed by InstallEngineHooks valid for the whole run.
ProgramEngineHost gEngineHost;
}  // namespace

// Until this runs, the engine layer has no host for its upward calls.
void InstallEngineHooks() { SetEngineHost(&gEngineHost); }
