#include "install/setup/cfile.h"

#include <strings.h>

#include <cstdlib>

#include "platform/terminal.h"

namespace setup {

CFILE* cfopen(const char* name, const char* mode) {
  if (strcasecmp(mode, "rb") != 0) {
    TerminalRestore();
    std::printf("CFILES CAN ONLY BE OPENED WITH RB\n");
    std::exit(1);
  }
  FILE* f = std::fopen(name, "rb");
  if (!f) return nullptr;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0 || size > 0x7FFFFFFF || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    return nullptr;
  }
  return new CFILE{f, int(size), 0, 0};
}

void cfclose(CFILE* cf) {
  if (!cf) return;
  std::fclose(cf->file);
  delete cf;
}

int cfilelength(CFILE* cf) { return cf->size; }

int cfread(void* buf, int elsize, int nelem, CFILE* cf) {
  long long want = (long long)elsize * nelem;
  if (elsize <= 0 || nelem < 0 || cf->raw_position + want > cf->size) return -1;
  size_t n = std::fread(buf, size_t(elsize), size_t(nelem), cf->file);
  cf->raw_position += int(n) * elsize;
  return int(n);
}

int cfseek(CFILE* cf, long offset, int where) {
  long target;
  switch (where) {
    case 0: target = offset; break;
    case 1: target = cf->raw_position + offset; break;
    case 2: target = cf->size + offset; break;
    default: return 1;
  }
  if (target < 0 || std::fseek(cf->file, cf->lib_offset + target, SEEK_SET) != 0) return 1;
  cf->raw_position = int(std::ftell(cf->file) - cf->lib_offset);
  return 0;
}

}  // namespace setup
