// Text composition: xsprintf is printf-style formatting of the game's translated templates,
// plus two things templates need:
//   %[1]s         takes variable argument 1 (one digit, counted from 0), so a translation can
//                 reorder the values;
//   %[PlayerName]s takes the variable set beforehand with SetNamedInt or SetNamedPointer
//                 (names compared with regard to case; 0 when not set).
// Conversions are numbered from 0 in order of appearance, named or not, and an unnumbered
// conversion i takes argument i. Supported: d i u x X o c s, with flags, width and precision
// written as digits; the 'l' and 'h' modifiers are accepted and every value is 32 bits.
// Every conversion is checked against the argument it takes: a missing argument or one of the
// wrong kind prints 0 (numbers) or nothing (texts). Output never exceeds the buffer: it is cut
// and always terminated. The named variables are cleared after every call, except one whose
// format is too long and gives "NULLed".
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

constexpr int kComposeFormatMax = 2000;  // formats this long or longer give "NULLed"
constexpr int kComposeArgCount = 20;
constexpr int kNamedArgCount = 20;
constexpr int kNamedArgNameSize = 32;    // names of 32 characters or more are not names

struct ComposeArg {
  enum Kind : uint8_t { kInt, kPointer };
  Kind kind;
  int32_t value;
  const void* pointer;
};

inline ComposeArg MakeComposeArg(std::nullptr_t) { return {ComposeArg::kPointer, 0, nullptr}; }
template <typename T>
ComposeArg MakeComposeArg(T v) {
  if constexpr (std::is_pointer_v<T>) {
    return {ComposeArg::kPointer, 0, static_cast<const void*>(v)};
  } else {
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "xsprintf takes integers and pointers");
    return {ComposeArg::kInt, static_cast<int32_t>(v), nullptr};
  }
}

// Composes into buffer (size bytes including the terminator) over the captured arguments.
// Returns the number of characters written.
int ComposeText(char* buffer, size_t size, const char* format, const ComposeArg* args, int count);

template <typename... A>
int xsprintf(char* buffer, size_t size, const char* format, A... args) {
  const ComposeArg list[] = {MakeComposeArg(args)..., ComposeArg{ComposeArg::kInt, 0, nullptr}};
  return ComposeText(buffer, size, format, list, int(sizeof...(A)));
}
template <size_t N, typename... A>
int xsprintf(char (&buffer)[N], const char* format, A... args) {
  return xsprintf(static_cast<char*>(buffer), N, format, args...);
}

// Set a variable for the next composition; the same name (same case) replaces the earlier
// value; a 21st distinct name and names of 32 characters or more are dropped.
void SetNamedInt(const char* name, int32_t value);
void SetNamedPointer(const char* name, const void* pointer);
inline void SetNamedPtr(const char* name, const void* pointer) { SetNamedPointer(name, pointer); }
// Forgets every variable (done by every composition).
void ClearNamedArgs();

// How many conversions since the last reset met an argument that was missing or of the wrong
// kind (each printed 0 or nothing); the string coverage test reads it.
int32_t ComposeMismatchCount();
void ResetComposeMismatchCount();
