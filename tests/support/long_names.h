// The longest name a player can give: typed into the set-up's name field letter by letter, two
// words of which the second is long, the field takes it whole and no letter more (the test
// SetupMenuTest.TheLongestNameFillsTheNameField holds this). Every place that draws a player's name is
// swept with it.
#pragma once

constexpr char kLongestPlayerName[] = "Augustina Featherstonehaugh";

// The widest name of one word the field takes (no blank to wrap at), wide letters filled up with
// narrow ones: the field's letters are narrower than those of some windows, so this name is wider
// there than the longest one above.
constexpr char kWidestOneWordName[] = "Wwwwwwwwwwwwwwwwwwii";
