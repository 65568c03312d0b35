/*
 * Opens files read-only, either a loose file in the current directory or a member of the main
 * archive, and hands back a CFILE that keeps positions relative to the start of that file or
 * member. The archive index is read into a fixed table at the first lookup and reused until
 * cfile_init clears the flag. cfread, cfseek and cfgetc check every request against the member's
 * size, so a caller never reaches a neighbouring member's bytes. Each lookup opens its own handle,
 * which cfclose releases.
 */
#include "install/setup/cfile.h"

#include <strings.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/terminal.h"

namespace setup {

namespace {
// Filled by cfile_init_hogfile at the first lookup; the flag stays set even when that read found
// no archive, so a missing archive is not searched for again.
hogfile HogFiles[MAX_HOGFILES];
int Num_hogfiles = 0;
bool Hogfile_initialized = false;

// The terminal is restored before printing, so the message appears on a normal screen; the program
// then ends with status 1.
[[noreturn]] void Fatal(const char* message) {
  TerminalRestore();
  std::printf("%s", message);
  std::fflush(stdout);
  std::exit(1);
}

// Bytes 10 27 00 00 give 0x2710, which is 10000.
uint32_t LittleU32(const uint8_t* b) {
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

bool NameMatches(const hogfile& h, const char* name) {
  // A 13-byte name with no zero byte is not a C string, so it is rejected before strcasecmp could
  // read past the array.
  if (!std::memchr(h.name, 0, sizeof h.name)) return false;
  return strcasecmp(h.name, name) == 0;
}
}  // namespace

void cfile_init() {
  Num_hogfiles = 0;
  Hogfile_initialized = false;
}

void cfile_init_hogfile(const char* name, hogfile* table, int* count) {
  *count = 0;
  FILE* f = std::fopen(name, "rb");
  if (!f) return;
  char sig[3];
  if (std::fread(sig, 1, 3, f) != 3 || std::memcmp(sig, "WVK", 3) != 0) {
    std::fclose(f);
    return;
  }
  // The offset in the file: 3 signature bytes, then a 17-byte header before each member's data. A
  // first member of length 100 has its data at 20 and the next header at 120.
  long pos = 3;
  for (;;) {
    uint8_t head[17];
    if (std::fread(head, 1, sizeof head, f) != sizeof head) break;
    pos += long(sizeof head);
    uint32_t length = LittleU32(head + 13);
    // The limit is checked only when a further header has been read, so an archive of exactly
    // MAX_HOGFILES members is accepted.
    if (*count == MAX_HOGFILES) {
      std::fclose(f);
      char message[64];
      std::snprintf(message, sizeof message, "ERROR: HOGFILE IS LIMITED TO %d FILES\n",
                    MAX_HOGFILES);
      Fatal(message);
    }
    // Offsets and lengths are kept as ints: an archive beyond that reach ends the index.
    if (pos > INT_MAX || length > uint32_t(INT_MAX)) break;
    hogfile& h = table[(*count)++];
    std::memcpy(h.name, head, 13);
    h.offset = int(pos);
    h.length = int(length);
    pos += long(length);
    // A seek past the end still succeeds; the short header read on the next pass then ends the
    // index.
    if (pos > INT_MAX || std::fseek(f, pos, SEEK_SET) != 0) break;
  }
  std::fclose(f);
}

FILE* cfile_find_libfile(const char* name, int* length, int* offset) {
  if (!Hogfile_initialized) {
    cfile_init_hogfile(kHogFileName, HogFiles, &Num_hogfiles);
    Hogfile_initialized = true;
  }
  for (int i = 0; i < Num_hogfiles; ++i) {
    if (!NameMatches(HogFiles[i], name)) continue;
    // Each lookup opens a fresh handle that the caller owns. A member found in the index still
    // gives null when the archive cannot be reopened or positioned.
    FILE* f = std::fopen(kHogFileName, "rb");
    if (!f) return nullptr;
    if (std::fseek(f, HogFiles[i].offset, SEEK_SET) != 0) {
      std::fclose(f);
      return nullptr;
    }
    *length = HogFiles[i].length;
    if (offset) *offset = HogFiles[i].offset;
    return f;
  }
  return nullptr;
}

CFILE* cfopen(const char* name, const char* mode) {
  if (strcasecmp(mode, "rb") != 0) Fatal("CFILES CAN ONLY BE OPENED WITH RB\n");
  // The loose file is tried first, so a file in the current directory hides an archive member of
  // the same name.
  if (FILE* f = std::fopen(name, "rb")) {
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0 || size > INT_MAX || std::fseek(f, 0, SEEK_SET) != 0) {
      std::fclose(f);
      return nullptr;
    }
    // lib_offset 0 makes cfseek's sum of lib_offset and target a plain file offset.
    return new CFILE{f, int(size), 0, 0};
  }
  int length = 0, offset = 0;
  FILE* f = cfile_find_libfile(name, &length, &offset);
  if (!f) return nullptr;
  return new CFILE{f, length, offset, 0};
}

void cfclose(CFILE* cf) {
  if (!cf) return;
  std::fclose(cf->file);
  delete cf;
}

int cfilelength(CFILE* cf) { return cf->size; }

int cfread(void* buf, int elsize, int nelem, CFILE* cf) {
  // The product is taken in long long so that it cannot overflow int. The check is all-or-nothing:
  // with size 100, position 90 and 3 elements of 4 bytes (12), the result is -1 and nothing is
  // read.
  long long want = (long long)elsize * nelem;
  if (elsize <= 0 || nelem < 0 || cf->raw_position + want > cf->size) return -1;
  size_t n = std::fread(buf, size_t(elsize), size_t(nelem), cf->file);
  cf->raw_position += int(n) * elsize;
  return int(n);
}

int cfseek(CFILE* cf, long offset, int where) {
  long long target;
  switch (where) {
    case 0: target = offset; break;
    case 1: target = (long long)cf->raw_position + offset; break;
    case 2: target = (long long)cf->size + offset; break;
    default: return 1;
  }
  // A target outside the member would reach its neighbours.
  if (target < 0 || target > cf->size) return 1;
  // Member data at 20 and a target of 5 seek to file offset 25.
  if (std::fseek(cf->file, long(cf->lib_offset + target), SEEK_SET) != 0) return 1;
  cf->raw_position = int(target);
  return 0;
}

int cftell(CFILE* cf) { return cf->raw_position; }

int cfgetc(CFILE* cf) {
  if (cf->raw_position >= cf->size) return -1;
  int c = std::fgetc(cf->file);
  if (c != EOF) ++cf->raw_position;
  return c == EOF ? -1 : c;
}

int cfexist(const char* name) {
  if (FILE* f = std::fopen(name, "rb")) {
    std::fclose(f);
    return 1;
  }
  int length = 0;
  // 2 only when the index holds the name and the archive opens and seeks to it.
  if (FILE* f = cfile_find_libfile(name, &length)) {
    std::fclose(f);
    return 2;
  }
  return 0;
}

}  // namespace setup
