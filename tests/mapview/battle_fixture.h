// A small battle set up in the model directly: pieces put where a case needs them.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "engine/random.h"
#include "rules/battle_model.h"

struct PieceAt {
  int32_t side;
  int32_t cls;
  int32_t position;
  int32_t strength = 3;
};

// Resets the model (3 actions a side) and adds the pieces in order; their indexes are 0, 1, ...
inline void SetUpBattle(std::initializer_list<PieceAt> pieces, int32_t extraA = 0, int32_t extraB = 0) {
  SetCurrentBattleState(nullptr);
  ResetBattleState(extraA, extraB);
  int32_t entry = 0;
  for (const PieceAt& p : pieces) AddBattlePiece(p.side, entry++, p.cls, p.strength, p.strength, p.position, 0);
}

inline BattlePiece& Piece(int32_t i) { return *GetBattlePiece(i); }
