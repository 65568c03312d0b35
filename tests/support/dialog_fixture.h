// A headless screen for the dialogs: the window fixture's generated data and toolkit, a fresh
// command queue, a model host that records what the model asks and names the playing seat,
// empty message lists, an empty table of message builders (a test registers the builders its
// messages read), no map placement armed to take the next press from the windows, and builders
// of named seats. Each test builds only what it shows.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "dialogs/host.h"
#include "dialogs/message_lists.h"
#include "model/command_queue.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/unit.h"
#include "tests/model/model_fixture.h"
#include "tests/support/dialog_harness.h"
#include "tests/support/window_fixture.h"

class DialogFixture : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ResetTypeTables();
    ThingStoreInit();
    MapCellsInit();
    CommandQueueInit();
    ResetPlayers();
    ClearAllMessages();
    ClearMessageBuilders();
    DialogsHooks().DisarmTargetClick();
    SetModelHost(&host_);
    host_.currentPlayer = 0;
    SetTurnCounter(5);
  }
  void TearDown() override {
    WinResetAll();
    DialogsHooks().DisarmTargetClick();
    SetModelHost(nullptr);
    ClearAllMessages();
    ClearMessageBuilders();
    ResetPlayers();
    CommandQueueShutdown();
    for (int32_t i = 0; i < GetThingCount(); ++i)
      DestroyThingObject(ThingListAt(i).thing, kDestroyFreeSlot);
    MapCellsShutdown();
    ThingStoreShutdown();
    WindowFixture::TearDown();
  }
  // A seat with a name and nation, played by a person unless the type says otherwise.
  static PlayerRecord* AddNamedSeat(int32_t seat, const char* name, int32_t nation = 0,
                                    uint8_t type = kPlayerHuman) {
    PlayerRecord r{};
    r.id = uint8_t(seat);
    r.type = type;
    r.nation = uint8_t(nation);
    std::strncpy(r.name, name, kPlayerNameSize - 1);
    RegisterPlayer(&r);
    return FindPlayer(seat);
  }
  // A unit of the seat on the map with the unit flags.
  static Unit* AddUnitFor(int32_t owner, uint8_t flags) {
    Unit* u = NewThing<Unit>();
    u->owner = uint8_t(owner);
    u->unitFlags = flags;
    EXPECT_NE(RegisterThing(u, NewThingId(owner), kKindUnit), kNoThing);
    return u;
  }
  RecordingHost host_;
};
