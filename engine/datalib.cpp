// The libraries are opened at start-up and stay open; each one's directory is read whole and
// checked once (every entry and its name inside the directory, every entry's bytes inside the
// file), so lookups and reads later never leave the file. A handle row is either a loose file
// (its own FILE) or an entry of a library (a read position within the entry's bytes). The
// handle table is static, so loose files open even before the row has run (tests, tools).
#include "engine/datalib.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/byte_order.h"
#include "engine/compose.h"
#include "engine/dos_name.h"
#include "engine/guarded.h"
#include "engine/memory.h"
#include "engine/startup.h"

std::string DataPath;

namespace {
constexpr int kFatalOpen = 300;
constexpr int kFatalShortRead = 301;
constexpr int kFatalShortWrite = 302;
constexpr int32_t kDirectoryTag = 0;  // allocation tag of the library directories
const char kDataPathVariable[] = "U5DATA";
const char kHeaderDebugName[] = "Y4DataLibHH";
const char kDirectoryDebugName[] = "Y4DataLibH";
constexpr size_t kOpenFailureText = 512;

struct DataLibrary {
  uint32_t directorySize = 0;
  uint8_t entryCount = 0;
  FILE* file = nullptr;
  uint8_t* directory = nullptr;
};

struct DataHandleRow {
  uint8_t kind = kDataHandleFree;
  FILE* file = nullptr;         // loose file
  int64_t position = 0;         // read position within a library entry
  uint32_t directoryOffset = 0; // the entry's place in its library's directory
  uint32_t entryStart = 0;      // the entry's offset in the library file
  uint32_t entrySize = 0;
};

DataLibrary gLibraries[kMaxDataLibraries];
int gLibraryCount = 0;
DataHandleRow gHandles[kDataHandleCount];

std::string gFindPattern;
bool gFindActive = false;
std::vector<std::string> gFindNames;
size_t gFindNext = 0;

std::string ComputeDataPath() {
  std::string path;
  if (const char* env = std::getenv(kDataPathVariable)) {
    while (*env && uint8_t(*env) <= ' ') ++env;
    path = DosSlashes(env);
  } else {
    std::string program = DosSlashes(gProgramPath.c_str());
    path = DosDirPart(program);
    if (path.empty()) path = "./";
  }
  while (!path.empty() && uint8_t(path.back()) <= ' ') path.pop_back();
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// Checks that the directory's entries and their names lie within it and that every entry's
// bytes lie within the file. Returns true when the library can be trusted.
bool DirectoryIsSound(const uint8_t* dir, uint32_t dirSize, uint8_t count, uint64_t fileSize) {
  uint64_t at = 0;
  for (int i = 0; i < count; ++i) {
    if (at + kLibraryEntryFixedSize > dirSize) return false;
    uint64_t offset = GetLe32(dir + at);
    uint64_t size = GetLe32(dir + at + 4);
    if (offset + size > fileSize) return false;
    const uint8_t* name = dir + at + kLibraryEntryFixedSize;
    const void* nul = std::memchr(name, 0, size_t(dirSize - (at + kLibraryEntryFixedSize)));
    if (!nul) return false;
    at = uint64_t(static_cast<const uint8_t*>(nul) - dir) + 1;
  }
  return true;
}

// Opens one library file, reads and checks its directory. Returns true when it was kept.
bool LoadLibrary(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  struct stat st;
  uint64_t fileSize = ::fstat(fileno(f), &st) == 0 ? uint64_t(st.st_size) : 0;
  if (fileSize < kLibraryHeaderSize) {
    ConsolePrintf("Data library %s is too short, skipped ... ", path.c_str());
    std::fclose(f);
    return false;
  }
  uint8_t header[kLibraryHeaderSize];
  if (std::fread(header, 1, sizeof header, f) != sizeof header) FatalError(kFatalShortRead, kHeaderDebugName);
  uint32_t dirSize = GetLe32(header);
  uint8_t count = header[4];
  if (uint64_t(kLibraryHeaderSize) + dirSize > fileSize || (count > 0 && dirSize == 0) ||
      !IsPlausibleSize(dirSize)) {
    ConsolePrintf("Data library %s has a bad directory, skipped ... ", path.c_str());
    std::fclose(f);
    return false;
  }
  uint8_t* dir = dirSize ? static_cast<uint8_t*>(MemAlloc(int32_t(dirSize), kDirectoryTag)) : nullptr;
  if (dirSize && std::fread(dir, 1, dirSize, f) != dirSize) FatalError(kFatalShortRead, kDirectoryDebugName);
  if (!DirectoryIsSound(dir, dirSize, count, fileSize)) {
    ConsolePrintf("Data library %s has a bad directory, skipped ... ", path.c_str());
    if (dir) MemFree(dir);
    std::fclose(f);
    return false;
  }
  DataLibrary& lib = gLibraries[gLibraryCount++];
  lib.directorySize = dirSize;
  lib.entryCount = count;
  lib.file = f;
  lib.directory = dir;
  return true;
}

// Loads the libraries matching the pattern in sorted order; returns how many were found.
int ScanLibraries(const std::string& pattern) {
  std::string dir = DosDirPart(pattern);
  std::vector<std::string> names = DosListMatches(pattern.c_str());
  int found = 0;
  for (const std::string& name : names) {
    std::string path = DosResolve((dir + name).c_str());
    if (gLibraryCount == kMaxDataLibraries) {
      ConsolePrintf("More than %d data libraries, %s ignored ... ", kMaxDataLibraries, path.c_str());
      continue;
    }
    if (LoadLibrary(path)) ++found;
  }
  return found;
}

DataHandleRow* Row(int handle) {
  if (handle <= 0 || handle >= kDataHandleCount) return nullptr;
  DataHandleRow* r = &gHandles[handle];
  return r->kind == kDataHandleFree ? nullptr : r;
}

int FreeRow() {
  for (int h = 1; h < kDataHandleCount; ++h)
    if (gHandles[h].kind == kDataHandleFree) return h;
  return 0;
}

bool IsReadMode(const char* mode) { return mode[0] == 'r' || mode[0] == 'R'; }

// Looks the name up in the libraries; the first library holding it wins.
int OpenLibraryEntry(const char* name) {
  for (int lib = 0; lib < gLibraryCount; ++lib) {
    const DataLibrary& L = gLibraries[lib];
    uint32_t at = 0;
    for (int i = 0; i < L.entryCount; ++i) {
      const char* entryName = reinterpret_cast<const char*>(L.directory + at + kLibraryEntryFixedSize);
      if (strcasecmp(entryName, name) == 0) {
        int h = FreeRow();
        if (!h) return 0;
        DataHandleRow& r = gHandles[h];
        r.kind = uint8_t(lib);
        r.file = nullptr;
        r.position = 0;
        r.directoryOffset = at;
        r.entryStart = GetLe32(L.directory + at);
        r.entrySize = GetLe32(L.directory + at + 4);
        return h;
      }
      at += kLibraryEntryFixedSize + uint32_t(std::strlen(entryName)) + 1;
    }
  }
  return 0;
}

// Closes every library with its directory.
void CloseLibraries() {
  for (int i = 0; i < gLibraryCount; ++i) {
    if (gLibraries[i].file) std::fclose(gLibraries[i].file);
    if (gLibraries[i].directory) MemFree(gLibraries[i].directory);
    gLibraries[i] = DataLibrary{};
  }
  gLibraryCount = 0;
}

[[noreturn]] void OpenFailure(const char* name, int mayFail, int err) {
  char text[kOpenFailureText];
  xsprintf(text, "VXFOpen Failure (%d) on file %s %s\n", mayFail, name, std::strerror(err));
  FatalError(kFatalOpen, text);
}
}  // namespace

int DataLibraryInit() {
  CloseLibraries();  // a second start opens its libraries afresh
  DataPath = ComputeDataPath();
  ConsolePrintf("DataPath is %s  ... ", DataPath.c_str());
  if (ScanLibraries(kLibraryPattern) == 0) ScanLibraries(DataPath + kLibraryPattern);
  return gLibraryCount > 0 ? 0 : 1;
}

int DataLibraryShutdown() {
  for (auto& r : gHandles) {
    if (r.kind == kDataHandleLoose && r.file) std::fclose(r.file);
    r = DataHandleRow{};
  }
  CloseLibraries();
  return 0;
}

FILE* SearchOpen(const char* name, const char* mode, int mayFail) {
  // Text and binary modes are the same here.
  std::string m;
  for (const char* p = mode; *p; ++p) m += (*p == 't' || *p == 'T') ? 'b' : char(std::tolower(uint8_t(*p)));
  FILE* f = nullptr;
  int err = ENOENT;
  if (IsReadMode(mode)) {
    std::string path = DosSearch(name, DataPath);
    if (!path.empty()) {
      f = std::fopen(path.c_str(), m.c_str());
      if (!f) err = errno;
    }
  } else {
    for (const std::string& candidate : {DosResolve(name), DosResolve((DataPath + DosSlashes(name)).c_str())}) {
      f = std::fopen(candidate.c_str(), m.c_str());
      if (f) break;
      err = errno;
      if (DataPath.empty()) break;
    }
  }
  if (!f && !mayFail) OpenFailure(name, mayFail, err);
  errno = err;
  return f;
}

int VXFOpen(const char* name, const char* mode, int mayFail) {
  static const char* const kModes[] = {"rb", "wb", "wt", "r+b"};
  bool known = false;
  for (const char* k : kModes)
    if (strcasecmp(mode, k) == 0) known = true;
  if (!known) return 0;

  int handle = 0;
  errno = ENOENT;
  if (FILE* f = SearchOpen(name, mode, 1)) {
    handle = FreeRow();
    if (handle) {
      gHandles[handle] = DataHandleRow{};
      gHandles[handle].kind = kDataHandleLoose;
      gHandles[handle].file = f;
    } else {
      std::fclose(f);  // no free row: the file must not stay open
      errno = EMFILE;
    }
  } else if (strcasecmp(mode, "rb") == 0) {
    int err = errno;
    handle = OpenLibraryEntry(name);
    if (!handle) errno = err;
  }
  if (!handle && !mayFail) OpenFailure(name, mayFail, errno);
  return handle;
}

int32_t DataRead(void* buffer, int32_t n, int handle, const char* debugName) {
  if (n <= 0) return 0;
  DataHandleRow* r = Row(handle);
  int32_t got = 0;
  if (r && r->kind == kDataHandleLoose) {
    got = int32_t(std::fread(buffer, 1, size_t(n), r->file));
  } else if (r) {
    if (r->position < 0) {
      // Before the entry: a failed read, never the library's other bytes.
      if (debugName) FatalError(kFatalShortRead, debugName);
      return 0;
    }
    int64_t left = int64_t(r->entrySize) - r->position;
    if (left <= 0) return 0;
    if (n > left) n = int32_t(left);
    FILE* f = gLibraries[r->kind].file;
    if (std::fseek(f, long(r->entryStart + r->position), SEEK_SET) == 0)
      got = int32_t(std::fread(buffer, 1, size_t(n), f));
    r->position += n;
  }
  if (got != n && debugName) FatalError(kFatalShortRead, debugName);
  return got;
}

int32_t DataWrite(const void* buffer, int32_t n, int handle) {
  if (n <= 0) return 0;
  DataHandleRow* r = Row(handle);
  size_t put = (r && r->kind == kDataHandleLoose) ? std::fwrite(buffer, 1, size_t(n), r->file) : 0;
  if (put != size_t(n)) FatalError(kFatalShortWrite, "");
  return n;
}

void DataSeek(int handle, int32_t position) {
  DataHandleRow* r = Row(handle);
  if (!r) return;
  if (r->kind == kDataHandleLoose)
    std::fseek(r->file, long(position), SEEK_SET);
  else
    r->position = position;
}

int32_t DataTell(int handle) {
  DataHandleRow* r = Row(handle);
  if (!r) return 0;
  if (r->kind == kDataHandleLoose) return int32_t(std::ftell(r->file));
  return int32_t(r->position);
}

int32_t DataSize(int handle) {
  DataHandleRow* r = Row(handle);
  if (!r) return 0;
  if (r->kind != kDataHandleLoose) return int32_t(r->entrySize);
  std::fflush(r->file);
  struct stat st;
  return ::fstat(fileno(r->file), &st) == 0 ? int32_t(st.st_size) : 0;
}

void DataClose(int handle) {
  DataHandleRow* r = Row(handle);
  if (!r) return;
  if (r->kind == kDataHandleLoose) std::fclose(r->file);
  *r = DataHandleRow{};
}

int FindFile(const char* pattern, char* out, size_t outSize) {
  if (!gFindActive || gFindPattern != pattern) {
    gFindPattern = pattern;
    gFindActive = true;
    gFindNames = DosListMatches(pattern);
    gFindNext = 0;
  }
  if (gFindNext >= gFindNames.size()) {
    gFindActive = false;
    gFindPattern.clear();
    return 1;
  }
  CheckedStrCpy(out, outSize, gFindNames[gFindNext++].c_str(), __FILE__, __LINE__);
  return 0;
}

int DataLibraryCount() { return gLibraryCount; }
