// Language-neutral texts in shared state. Machines of one game may run different languages
// and must save identical games, so a text kept in shared state (a message's parameters, a
// battle side's title and name) never holds words from the string tables: it holds a
// reference instead, which each machine turns into its own language when it shows the text.
//
// A reference is the byte 0x01, the four-character string id, each argument after a byte 0x02
// (an argument is itself a text and may hold references) and the byte 0x03 that closes it.
// Everything outside references is plain text (names of colonies, units and players).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

constexpr char kRefOpen = '\x01';
constexpr char kRefArg = '\x02';
constexpr char kRefClose = '\x03';

// A reference to the string id with its arguments.
std::string TextRef(const char (&id)[5], std::initializer_list<std::string> args = {});
// The same for an id given as its number (a nation's name or adjective: a base id plus the
// nation).
std::string TextRefOf(uint32_t id, std::initializer_list<std::string> args = {});
// Reads a text that is one whole reference: its id, and its arguments as stored (each may hold
// references of its own). False for any other text.
bool ReadTextRef(const std::string& stored, uint32_t* id, std::vector<std::string>* args);
// Copies a text into a field of `size` bytes, always terminated. A text that does not fit
// loses plain characters from its end backwards, never a byte of a reference's markers or id.
void FitText(const std::string& text, char* field, int32_t size);
// Turns a stored text into the player's language: each reference becomes its string composed
// with its resolved arguments in order, the first two also set as the named variables
// "identifier" and "countryIsh". A text without references comes back unchanged. The output
// is cut to `size` bytes with its terminator.
void ResolveText(const char* stored, char* out, int32_t size);
std::string ResolveText(const std::string& stored);
