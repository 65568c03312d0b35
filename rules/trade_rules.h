// Trade rule helpers shared by the trade screens and the computer players: the transit time of
// goods, the mother country's unit prices, contact between seats, the check of a proposed
// trade agreement and the native exchange arithmetic.
#pragma once
#include <cstdint>

#include "rules/agreements.h"

class Colony;
class Thing;

// Agreement kinds.
constexpr uint8_t kTradeMotherBuy = 0;
constexpr uint8_t kTradeMotherSell = 1;
constexpr uint8_t kTradeNative = 2;
constexpr uint8_t kTradeTributeGive = 3;
constexpr uint8_t kTradeTributeDemand = 4;
constexpr uint8_t kTradeTributeBarter = 5;
constexpr uint8_t kTradeInternal = 6;
constexpr uint8_t kTradePlayerPact = 7;

// distance / 1280, one less for a seat of nation 1, at least 1.
int32_t TradeTransitTurns(int32_t distance, int32_t seat);
// The mother country's price per unit of the commodity for the seat (buying from it, or
// selling to it).
int32_t GetTradeUnitPrice(int32_t seat, int32_t buying, int32_t commodity);
// The same for the playing seat.
int32_t GetTradeUnitPrice(int32_t buying, int32_t commodity);
int32_t PlayersHaveContact(int32_t a, int32_t b);
// Fills in the agreement's check result (0 acceptable) and transit turns; colony is the
// proposing seat's colony or null. Returns 0.
int32_t ValidateTradeProposal(int32_t seat, TradeAgreement* agreement, Colony* colony);

// Native exchange: the units of the given good that buy 100 of the received one; the native
// trade capacity of a colony in a commodity (villages x 3, x 30 for gold; 0 for null); the
// amount of the given good that buys an amount received (rounded up); the largest amount of the
// received good a native trade of the colony can deliver (amount -1: the colony's stock).
int32_t NativeExchangeRate(int32_t goodGiven, int32_t goodReceived);
int32_t GetTradeCapacity(Thing* colony, int32_t commodity);
int32_t ScaleTransferAmount(int32_t goodGiven, int32_t goodReceived, int32_t amountReceived);
int32_t ComputeTransferLimit(Thing* colony, int32_t goodGiven, int32_t amount, int32_t goodReceived);
