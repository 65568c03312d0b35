// The game program.
#include "engine/startup.h"

int main(int argc, char** argv) { return GameMain(argc, argv); }
