// Stand-in for the computer player's colony step until it exists: it plans nothing.
#pragma once

// Plans the computer player's colonies once, after the last planning pass of its turn.
void RunColonyStep();
