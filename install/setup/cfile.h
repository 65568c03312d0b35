// The setup program's read-only file layer. For now it opens loose files of the current
// directory only; the archive members come with the archive reader.
#pragma once
#include <cstdio>

namespace setup {

struct CFILE {
  FILE* file;
  int size;
  int lib_offset;
  int raw_position;
};

// Opens `name` for reading; `mode` must be "rb" (any case), otherwise the program ends.
CFILE* cfopen(const char* name, const char* mode);
void cfclose(CFILE* cf);
int cfilelength(CFILE* cf);
// Elements read, or -1 when the request would pass the end (nothing is read then).
int cfread(void* buf, int elsize, int nelem, CFILE* cf);
// 0 on success; `where` 0 start, 1 current position, 2 end.
int cfseek(CFILE* cf, long offset, int where);

}  // namespace setup
