// Sound-card detection, choice and test: the table of supported cards, the first three
// routines of the main menu, the test driver's start and stop, and the search for a Crystal
// Lake codec through its DOS driver's start-up line and settings files.
#pragma once
#include <cstdint>
#include <string>

namespace setup {

struct device_info {
  uint32_t id;
  const char* name;
  int port_nums[15];
};

constexpr uint32_t kEndOfCards = 0xFFFFFFFF;
constexpr int kCardRows = 14;  // rows shown in the card list; an end mark follows
extern const device_info DigiSupportedIDs[kCardRows + 1];

constexpr uint32_t kCrystalLakeId = 0xE200;  // the setup program's own id
constexpr uint32_t kSoundSystemId = 0xE00C;  // the driver that plays a Crystal Lake card
constexpr int kMaxListEntries = 20;          // values of a port, IRQ or DMA list shown

void do_auto_detect();
void do_select_digi();
void do_test_digi();

// The test itself and the driver behind it.
void digi_test_sound(int32_t digi_id, int digi_port, int digi_irq, int digi_dma);
void digi_global_init();
void digi_global_close();
int digi_init();
void digi_close();
int32_t digi_play_raw_sample(uint8_t* sample, int length, uint32_t angle);
void digi_set_volume(int dvolume, int mvolume);
extern int Digi_initialized;
extern int dgi_initialized;

// The Crystal Lake search. The card's values go into the given places, never the settings.
int find_other_cards(int* port, int* irq, int* dma);
// The driver's directory ("c:\cs\") from "c:/config.sys" or "c:/autoexec.bat"; empty for none.
std::string have_crystal_driver();
// The value of `key` in [`section`] of the "*.ini" files of `dir`, or `def`.
const char* INI_find_value(const char* dir, const char* section, const char* key,
                           const char* def);
const char* strip_white(const char* text);
void CrystalLakeWriteMCP(uint16_t mc_addr, uint8_t mc_data);
uint8_t CrystalLakeReadMCP(uint16_t mc_addr);
void CrystalLakeSetSB();
void CrystalLakeSetWSS();

}  // namespace setup
