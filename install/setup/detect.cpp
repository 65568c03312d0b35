// The card table. Detection, manual choice and the sound test are not built yet: their menu
// routines do nothing.
#include "install/setup/detect.h"

namespace setup {

const device_info DigiSupportedIDs[kCardRows + 1] = {
    {0x0000, "None", {}},
    {0xE007, "Adlib Gold", {}},
    {0xE200, "Crystal Lake", {}},
    {0xE01E, "Ensoniq Soundscape", {}},
    {0xE01A, "ESS 488/688 Audiodrive", {}},
    {0xE024, "Gravis Ultrasound", {}},
    {0xE028, "Gravis Ultrasound Max", {}},
    {0xE00C, "Microsoft Sound System", {}},
    {0xE006, "Pro Audio Spectrum/16", {}},
    {0xE021, "Roland RAP-10", {}},
    {0xE000, "Sound Blaster", {}},
    {0xE001, "Sound Blaster Pro", {}},
    {0xE018, "Sound Blaster 16/AWE32", {}},
    {0xE002, "Sound Master II", {}},
    {kEndOfCards, nullptr, {}},
};

void do_auto_detect() {}
void do_select_digi() {}
void do_test_digi() {}

}  // namespace setup
