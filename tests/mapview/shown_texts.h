// The texts that the active display objects show, read from their drawing primitives. Kept in a
// file of its own: the primitives' header and the window controls' header cannot share one.
#pragma once
#include <string>
#include <vector>

std::vector<std::string> ShownTexts();
