// Calls of the model and rules into neighbouring subsystems that are not built yet: the
// natives' raid decisions and attitude changes, the scenario's ship arrivals, the seats'
// message lists, the newspaper and the disc reveal of the game flow. Each stands here with the
// arguments and effect its callers rely on, until its owner provides it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The natives decide on raids and attacks against the seat (no effect until built).
void DecideNativeRaids(int32_t seat);
// Changes the attitude of the native villages within the radius (cells) of a cell toward the
// seat by delta (no effect until built).
void ChangeNativeAttitudes(int32_t seat, int32_t cellX, int32_t cellY, int32_t radius,
                           int32_t delta);
// Places the scenario's ship arrivals of the turn for the seat (no effect until built).
void PlaceScenarioShipsFor(int32_t seat, int32_t turn);
// Posts a message without parameters to the seat's message list (no effect until built).
void PostSeatMessage(int32_t seat, int32_t messageId);
// Posts a message with text arguments to the seat's message list. Until the message lists
// exist the posts are kept in order, for a test to read.
void PostMessageArgs(int32_t seat, int32_t messageId, const std::vector<std::string>& texts);
// Gives the newspaper an item with one number. Kept in order like the messages.
void PostMessage1(int32_t itemId, int32_t value);
// The same with integers before the texts.
void PostMessageArgs(int32_t seat, int32_t messageId, const std::vector<int32_t>& ints,
                     const std::vector<std::string>& texts);
struct PostedMessage {
  int32_t seat;  // -1 for a newspaper item
  int32_t id;
  std::vector<std::string> texts;
  int32_t value;
  std::vector<int32_t> ints = {};
};
std::vector<PostedMessage>& PostedMessages();

// Marks every cell within the radius (dx² + dy² <= r²) of the cell as seen by the seat.
void RevealDiscFor(int32_t seat, int32_t radius, int32_t cellX, int32_t cellY);
// Announces the scenario's ship arrivals of the turn to the seat (no effect until built).
void AnnounceScenarioShipsFor(int32_t seat, int32_t turn);
