// The setup program's read-only file layer: a loose file of the current directory when there
// is one, otherwise the member of that name in the archive "TARVELON.HOG" (a flat list of named
// members: "WVK", then for each member a 13-byte name ended by a zero byte, a 32-bit
// little-endian length and the data). The archive comes from outside: every name, length and
// offset of it is checked before use.
#pragma once
#include <cstdint>
#include <cstdio>

namespace setup {

struct CFILE {
  FILE* file;
  int size;
  int lib_offset;
  int raw_position;
};

constexpr int MAX_HOGFILES = 250;
constexpr char kHogFileName[] = "TARVELON.HOG";

struct hogfile {
  char name[13];  // a name of 13 bytes without a zero byte matches nothing
  int offset;
  int length;
};

// Starts the layer for a run of the program: the main archive's index, should an earlier run
// have read it, is forgotten and read anew at the next lookup.
void cfile_init();
// Opens `name` for reading; `mode` must be "rb" (any case), otherwise the program ends.
CFILE* cfopen(const char* name, const char* mode);
void cfclose(CFILE* cf);
int cfilelength(CFILE* cf);
// Elements read, or -1 when the request would pass the end (nothing is read then).
int cfread(void* buf, int elsize, int nelem, CFILE* cf);
// 0 on success; `where` 0 start, 1 current position, 2 end. A bad `where` or a target outside
// the file or member gives 1 without moving.
int cfseek(CFILE* cf, long offset, int where);
int cftell(CFILE* cf);
// The next byte, -1 at the end.
int cfgetc(CFILE* cf);
// 1 a loose file, 2 an archive member, 0 neither.
int cfexist(const char* name);

// Reads the index of archive `name` into `table` (MAX_HOGFILES entries) and sets `count`; a
// missing archive or a wrong signature gives 0 members. More than MAX_HOGFILES members end the
// program with its message.
void cfile_init_hogfile(const char* name, hogfile* table, int* count);
// The main archive opened and positioned at member `name`, with the member's length and data
// offset; null when there is none. The index is read at the first call, whatever its outcome.
FILE* cfile_find_libfile(const char* name, int* length, int* offset = nullptr);

}  // namespace setup
