// The turn pipeline's hand-in that the end of a seat's turn calls. The turn pipeline builds it;
// until then each call is recorded with its arguments for the tests, and nothing is written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Stores the playing seat's commands in its turn file; final marks the turn as handed in.
int32_t SubmitTurn(int32_t final);

struct HandoverCall {
  std::string name;  // "SubmitTurn"
  int32_t final;
  uint32_t sourceId, newId;
  std::string gameName;
};
std::vector<HandoverCall>& HandoverCallsForTest();
