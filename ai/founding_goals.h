// Founding colonies: the helper the founding goals share (the goal classes themselves are in
// ai/goal_classes.h).
#pragma once

class AiNode;
class FoundColonyGoal;

// Starts the settler's journey to the goal's site: a ship carrying it sails there; a settler
// inside something is taken out; else it boards the nearest ship on the map or walks.
void AssignSettler(FoundColonyGoal* goal, AiNode* node);
