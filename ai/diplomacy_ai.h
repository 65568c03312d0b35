// The diplomacy of a seat at the start of its turn: it pays the mother country's open demands
// when the seat plays by the computer or has asked for automatic payment, and a computer seat
// answers the other seats' treaty proposals and makes its own. Every decision leaves as a
// game command (25 pays a demand, 19 proposes or answers a treaty), so every machine replays
// it; the only random draw is one of the main generator per contacted seat.
//
// Command 25, 8 bytes: kind, seat, turn stamp (2), demand index (i16), amount (i16).
// Command 19, 21 bytes: kind, seat, turn stamp (2), 0, and the 16 treaty bytes.
#pragma once
#include <cstdint>

struct Treaty;

// Sets the diplomacy flag for the seat and runs its diplomacy (called by the model's turn
// start before any command of the seat is queued).
void RunDiplomacyAiForCurrentPlayer(int32_t seat);
// The two steps, demands then treaties. Returns 0.
int32_t RunDiplomacyAi(int32_t seat);

// The diplomacy flag: the seat whose diplomacy ran last and whose attitudes the next decoding
// of that seat's state updates; -1 when clear.
int32_t DiplomacyFlagSeat();
void ClearDiplomacyFlag();

// Whether a command 25 of the seat for the demand index is queued.
bool DipFindTributeOrder(int32_t seat, int32_t demandIndex);
// Fills a 21-byte command 19 for the seat: a copy of the treaty, or without one a fresh treaty
// from the seat.
void BuildTreatyCommand(uint8_t* buffer, int32_t seat, const Treaty* treaty);

// Messages posted to the seat when it answers a proposal (the other seat, the level).
constexpr int32_t kMsgTreatyDeclined = 3001;
constexpr int32_t kMsgTreatyAccepted = 3003;
