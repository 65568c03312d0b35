/*
 * Stands in for the turn menu: ending a turn returns to the set-up menu, and the hand-over only
 * issues the seat's control type.
 */
#include "dialogs/turn_menu_placeholder.h"

#include "flow/setup_lists.h"
#include "model/host.h"
#include "model/players.h"

int32_t EndPlayerTurn(int32_t kind) {
  ReturnToSetupMenu("");
  return kind;
}

int32_t ToggleComputerControl(Button*, int32_t on) {
  IssueControlType(Host().GetCurrentPlayer(), on);
  return 0;
}
