/*
 * Answers the sound-card detection calls: init returns the code a test chose (success by default),
 * shutdown always succeeds, and each search or query reports no driver found.
 */
#include "platform/sound_detect_placeholder.h"

namespace {
// Kept until SosDetectSetInitResult changes it, so every later init returns the same code.
int gInitResult = 0;
bool gStarted = false;
}  // namespace

int sosDIGIDetectInit(const char*) {
  int r = gInitResult;
  gStarted = r == 0;
  return r;
}
int sosDIGIDetectUnInit() {
  gStarted = false;
  return 0;
}
int sosDIGIDetectFindFirst(_SOS_CAPABILITIES*, uint32_t*) { return kSosDriverNotFound; }
int sosDIGIDetectFindNext(_SOS_CAPABILITIES*, uint32_t*) { return kSosDriverNotFound; }
int sosDIGIDetectGetSettings(_SOS_HARDWARE*) { return kSosDriverNotFound; }
int sosDIGIDetectGetCaps(uint32_t, _SOS_CAPABILITIES*) { return kSosDriverNotFound; }

const char* sosGetErrorString(int code) {
  static const char* const kTexts[] = {"No Error", "General Failure", "Invalid Pointer",
                                       "Unable To Open File", "Out Of Memory",
                                       "Invalid Driver ID", "Driver Load Failure",
                                       "Driver Not Found"};
  // Codes 0..7 index the texts, kSosDriverNotFound getting the last; any other code gets Unknown
  // Error.
  return code >= 0 && code < 8 ? kTexts[code] : "Unknown Error";
}

void SosDetectSetInitResult(int code) { gInitResult = code; }
