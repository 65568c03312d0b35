// Sound-card detection, choice and test: the table of supported cards and the first three
// routines of the main menu.
#pragma once
#include <cstdint>

namespace setup {

struct device_info {
  uint32_t id;
  const char* name;
  int port_nums[15];
};

constexpr uint32_t kEndOfCards = 0xFFFFFFFF;
constexpr int kCardRows = 14;  // rows shown in the card list; an end mark follows
extern const device_info DigiSupportedIDs[kCardRows + 1];

void do_auto_detect();
void do_select_digi();
void do_test_digi();

}  // namespace setup
