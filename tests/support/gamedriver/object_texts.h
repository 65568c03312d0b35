// The texts that the active display objects draw (map tips, credits, labels), for tests that
// read what the screen shows.
#pragma once
#include <string>
#include <vector>

// In the order of the active objects and of each object's primitives.
std::vector<std::string> DisplayObjectTexts();
