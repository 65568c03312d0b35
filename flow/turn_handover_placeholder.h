// The turn pipeline's entries that the end of a seat's turn calls: handing the turn in and
// copying a game under a new id. The turn pipeline builds them; until then each call is
// recorded with its arguments for the tests, and nothing is written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Stores the playing seat's commands in its turn file; final marks the turn as handed in.
int32_t SubmitTurn(int32_t final);
// Copies a game's files under a new id and name and lists the copy. 0 on success.
int32_t CopyGameFiles(uint32_t sourceId, uint32_t newId, const char* name);

struct HandoverCall {
  std::string name;  // "SubmitTurn" or "CopyGameFiles"
  int32_t final;
  uint32_t sourceId, newId;
  std::string gameName;
};
std::vector<HandoverCall>& HandoverCallsForTest();
