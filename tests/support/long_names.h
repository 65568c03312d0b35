// The longest name a player can give: typed into the set-up's name field letter by letter, two
// words of which the second is long, the field takes it whole and no letter more (the test
// SetupMenuTest.TheLongestNameFillsTheNameField holds this). Every place that draws a player's name is
// swept with it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/controls.h"

constexpr char kLongestPlayerName[] = "Augustina Featherstonehaugh";

// The widest name of one word the field takes (no blank to wrap at), wide letters filled up with
// narrow ones: the field's letters are narrower than those of some windows, so this name is wider
// there than the longest one above.
constexpr char kWidestOneWordName[] = "Wwwwwwwwwwwwwwwwwwii";

// The longest name of two words the name field of a ship's or leader's window takes, and the
// widest of one word: typed letter by letter, the field takes each whole and no letter more (the
// test ObjectWindowsTest.TheLongestUnitNamesFillTheNameField holds this). Every window that
// names a unit is swept with them.
constexpr char kLongestUnitName[] = "Wilhelmina Wetherall";
constexpr char kWidestOneWordUnitName[] = "WWWWWWWWWWWWW";

// Types the name letter by letter into the emptied field: the field takes it whole, and then
// not even a narrow letter more.
inline void ExpectFieldTakesWholeAndNoMore(EditField* field, const char* name) {
  ASSERT_NE(field, nullptr);
  field->buffer.clear();
  field->caret = field->selStart = field->selEnd = 0;
  field->full = 0;
  for (const char* c = name; *c; ++c) field->HandleKey(uint8_t(*c), 0);
  EXPECT_EQ(field->buffer, name);
  for (char narrow : {'i', 'l', '.', '\''}) {
    field->full = 0;
    field->HandleKey(uint8_t(narrow), 0);
    EXPECT_EQ(field->buffer, name) << "not even a narrow letter more: " << narrow;
  }
}
