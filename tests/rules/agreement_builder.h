// A trade agreement record for the tests, player A taken from its colony's owner.
#pragma once
#include "model/thing_store.h"
#include "rules/agreements.h"

// The record is value-initialized, so fields not set here, such as id and checkResult, start at
// zero. playerA falls back to 0 when FindThing has no thing for thingA. transitTurns defaults to
// 1.
inline TradeAgreement MakeAgreement(uint8_t type, ThingId thingA, int16_t amountA, uint8_t goodA,
                                    int16_t amountB = 0, uint8_t goodB = 0, uint8_t flags = 0,
                                    ThingId thingB = -1, uint8_t playerB = 0,
                                    int16_t transitTurns = 1) {
  TradeAgreement a{};
  a.type = type;
  a.playerA = uint8_t(FindThing(thingA) ? FindThing(thingA)->owner : 0);
  a.thingA = thingA;
  a.playerB = playerB;
  a.thingB = thingB;
  a.amountA = amountA;
  a.goodA = goodA;
  a.amountB = amountB;
  a.goodB = goodB;
  a.flags = flags;
  a.transitTurns = transitTurns;
  return a;
}
