// Data libraries and file search: the "Data Library" row of the start-up table, the data
// handles through which every reader of game data opens a file by name, and the wildcard file
// search.
//
// Library file ("MVD*.wad"), little-endian:
//   u32 directory size D | u8 entry count N | D bytes of directory | entry data anywhere after
// Directory entry, packed:
//   u32 offset of the entry's first byte from the start of the file | u32 size | name, NUL
//
// A loose file (in the current directory, then in the data directory) always wins over a
// library entry; libraries are searched only for mode "rb", in sorted name order, and the
// first library holding the name wins.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

constexpr int kDataHandleCount = 30;  // handles 1..29; 0 means failure
constexpr int kMaxDataLibraries = 8;
constexpr uint8_t kDataHandleFree = 255;
constexpr uint8_t kDataHandleLoose = 254;
constexpr uint32_t kLibraryHeaderSize = 5;      // u32 directory size + u8 entry count
constexpr uint32_t kLibraryEntryFixedSize = 8;  // u32 offset + u32 size, then the name
constexpr char kLibraryPattern[] = "MVD*.wad";

// The data directory: `U5DATA` trimmed, else the program's directory, else "./"; it always
// ends in '/'.
extern std::string DataPath;

// Finds the data directory and the libraries; 0 when at least one library was found, else 1.
// A library whose directory does not lie within the file is skipped with a message.
int DataLibraryInit();
// Closes the libraries and any handle still open.
int DataLibraryShutdown();

// Opens a file for reading or writing by name; mode is "rb", "wb", "wt" or "r+b" (any case).
// Returns a handle 1..29, or 0. With mayFail zero a file that cannot be opened is fatal
// error 300; an unknown mode gives 0 whatever mayFail says.
int VXFOpen(const char* name, const char* mode, int mayFail);
// Opens the name as a loose file: in the current directory, then in the data directory.
// Null when neither opens; with mayFail zero that is fatal error 300.
FILE* SearchOpen(const char* name, const char* mode, int mayFail);

// Reads n bytes at the handle's position; a library entry's read is clipped to the bytes left
// in it, and an entry's position before its start delivers nothing. Returns the bytes
// delivered (the clipped n, or fewer on a short read). A short read with a debug name is fatal
// error 301 with that name as its text.
int32_t DataRead(void* buffer, int32_t n, int handle, const char* debugName);
// Writes n bytes to a loose file; a short write is fatal error 302. Returns n.
int32_t DataWrite(const void* buffer, int32_t n, int handle);
// Sets the position from the start of the file or entry (no I/O for an entry).
void DataSeek(int handle, int32_t position);
int32_t DataTell(int handle);
// The file's length or the entry's size.
int32_t DataSize(int handle);
// Closes a loose file and frees the handle.
void DataClose(int handle);

// Wildcard search (*, ?; without regard to case) over the regular files of the pattern's
// directory, in sorted name order. The first call with a pattern starts a search, each further
// call with the same pattern gives the next name. Returns 0 and the bare name in `out`, or
// nonzero when no (more) file matches, after which the next call starts over.
int FindFile(const char* pattern, char* out, size_t outSize);
template <size_t N>
int FindFile(const char* pattern, char (&out)[N]) {
  return FindFile(pattern, out, N);
}

// The number of libraries loaded.
int DataLibraryCount();
