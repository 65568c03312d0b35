// The setup program's texts: tables of three languages (English, French, German) written in
// UTF-8 here and turned into code page 437 once, when first shown.
#pragma once

namespace setup {

// Index of the language column: 0 English, 1 French, 2 German. The program keeps it at 0.
extern int Language;

using Text3 = const char* const[3];

// The code page 437 form of a UTF-8 text (kept for the run).
const char* Cp437(const char* utf8);
// The current language's entry of a table, in code page 437.
inline const char* Lang(const Text3& t) { return Cp437(t[Language]); }

// Stops the program like a failed assertion (in every build): the terminal is given back,
// the message printed, the program aborted.
[[noreturn]] void AssertFailed(const char* expr, const char* file, int line);
#define SETUP_ASSERT(e) ((e) ? (void)0 : ::setup::AssertFailed(#e, __FILE__, __LINE__))

}  // namespace setup
