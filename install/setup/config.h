// The setup program's side of "tarvelon.cfg": its sound settings, read once at start and
// written when the user saves on leaving.
#pragma once
#include <cstdint>

namespace setup {

extern int32_t DigiNum;
extern int16_t PortNum;
extern int16_t IrqNum;
extern int16_t DmaNum;
extern uint8_t Config_channels_reversed;
extern int32_t CleverNum;

extern const char* const digi_dev_str;
extern const char* const digi_port_str;
extern const char* const digi_irq_str;
extern const char* const digi_dma_str;
extern const char* const stereo_rev_str;
extern const char* const lang_str;
extern const char* const clever_str;

// Reads the settings from the file over their initial values (no card, no port, IRQ or DMA,
// channels in order, EnhanceVideo 317); a missing file leaves the initial values.
void ReadConfigFile();
// Writes the seven keys of the setup program, then every other line the file held, through
// a temporary file renamed over it; a failure shows its box and leaves the old file whole.
void WriteConfigFile();

}  // namespace setup
