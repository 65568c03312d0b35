// Each slot's buffer is in one of two modes: read-ahead (bytes read from the file, `consumed`
// of them handed out) or write-behind (`filled` bytes waiting to be written). Switching
// between reading and writing flushes first; dropping read-ahead moves the system position
// back over the unread bytes, so the next write lands where the caller's position is.
// Scrambling works on the slot's buffer or a scratch copy, never on the caller's bytes.
#include "engine/handle_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/dos_name.h"
#include "engine/frame_step.h"

namespace {
constexpr int kFreeSlot = -1;  // descriptor 0 is a valid file here
constexpr uint8_t kModeWrite = 0;
constexpr uint8_t kModeRead = 1;
constexpr mode_t kCreateMode = 0644;
constexpr int32_t kCopyPiece = 2048;
const char kCopyCheckpoint[] = "FileCopy - 1";

struct FileSlot {
  int fd = kFreeSlot;
  bool scrambled = false;
  uint8_t key = 0;
  uint8_t mode = kModeWrite;
  int16_t consumed = 0;
  int16_t filled = 0;
  bool writeFailed = false;
  uint8_t buffer[kFileBufferSize];
};

FileSlot gSlots[kFileSlotCount];

FileSlot* FindSlot(int fd) {
  if (fd < 0) return nullptr;
  for (auto& s : gSlots)
    if (s.fd == fd) return &s;
  return nullptr;
}

// Writes all n bytes, retrying partial writes; returns the count written.
int32_t WriteAll(int fd, const uint8_t* p, int32_t n) {
  int32_t done = 0;
  while (done < n) {
    ssize_t w = ::write(fd, p + done, size_t(n - done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += int32_t(w);
  }
  return done;
}

// Reads up to n bytes, stopping only at the end of the file or an error.
int32_t ReadAll(int fd, uint8_t* p, int32_t n) {
  int32_t done = 0;
  while (done < n) {
    ssize_t r = ::read(fd, p + done, size_t(n - done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += int32_t(r);
  }
  return done;
}

// Scrambles n bytes from src into dst (which may be the same place) and moves the key on.
void Scramble(FileSlot& s, uint8_t* dst, const uint8_t* src, int32_t n) {
  uint8_t key = s.key;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t stored = uint8_t(src[i] ^ key);
    dst[i] = stored;
    key = uint8_t(stored + kScrambleAddend);
  }
  s.key = key;
}

// Unscrambles n stored bytes in place and moves the key on.
void Unscramble(FileSlot& s, uint8_t* p, int32_t n) {
  uint8_t key = s.key;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t stored = p[i];
    p[i] = uint8_t(stored ^ key);
    key = uint8_t(stored + kScrambleAddend);
  }
  s.key = key;
}

// Writes waiting bytes, or drops read-ahead; the buffer is empty afterwards.
void Flush(FileSlot& s) {
  if (s.mode == kModeWrite) {
    if (s.filled > 0 && WriteAll(s.fd, s.buffer, s.filled) != s.filled) s.writeFailed = true;
  } else {
    int32_t unread = s.filled - s.consumed;
    if (unread > 0) ::lseek(s.fd, -off_t(unread), SEEK_CUR);
  }
  s.consumed = 0;
  s.filled = 0;
}
}  // namespace

int FileOpen(const char* name, int flags) {
  if (!(flags & (kFileRead | kFileWrite))) return -1;
  FileSlot* slot = nullptr;
  for (auto& s : gSlots)
    if (s.fd == kFreeSlot) {
      slot = &s;
      break;
    }
  if (!slot) return -1;
  std::string path = DosResolve(name);
  int oflags = (flags & kFileRead) ? O_RDONLY : (O_RDWR | O_CREAT | O_TRUNC);
  int fd = ::open(path.c_str(), oflags | O_CLOEXEC, kCreateMode);
  if (fd < 0) return -1;
  slot->fd = fd;
  slot->scrambled = (flags & kFileScrambled) != 0;
  slot->key = kScrambleKeyStart;
  slot->mode = kModeWrite;
  slot->consumed = 0;
  slot->filled = 0;
  slot->writeFailed = false;
  return fd;
}

int FileClose(int fd) {
  FileSlot* s = FindSlot(fd);
  if (!s) return 1;
  Flush(*s);
  bool failed = s->writeFailed;
  if (::close(fd) != 0) failed = true;
  s->fd = kFreeSlot;
  return failed ? 1 : 0;
}

int32_t FileWrite(int fd, const void* buffer, int32_t n) {
  FileSlot* s = FindSlot(fd);
  if (!s || n <= 0) return 0;
  const uint8_t* src = static_cast<const uint8_t*>(buffer);
  if (s->mode == kModeRead) Flush(*s);
  int32_t pending = s->filled;
  if (pending > 0 && pending + n > kFileBufferSize) {
    Flush(*s);
    pending = 0;
  }
  if (pending + n <= kFileBufferSize) {
    s->mode = kModeWrite;
    uint8_t* dst = s->buffer + pending;
    if (s->scrambled)
      Scramble(*s, dst, src, n);
    else
      std::memcpy(dst, src, size_t(n));
    s->filled = int16_t(pending + n);
    return n;
  }
  // More than a buffer with nothing waiting: straight to the file.
  if (!s->scrambled) {
    int32_t written = WriteAll(fd, src, n);
    if (written != n) s->writeFailed = true;
    return written;
  }
  int32_t written = 0;
  uint8_t scratch[kFileBufferSize];
  while (written < n) {
    int32_t piece = n - written < kFileBufferSize ? n - written : kFileBufferSize;
    Scramble(*s, scratch, src + written, piece);
    int32_t w = WriteAll(fd, scratch, piece);
    written += w;
    if (w != piece) {
      s->writeFailed = true;
      break;
    }
  }
  return written;
}

int32_t FileRead(int fd, void* buffer, int32_t n) {
  FileSlot* s = FindSlot(fd);
  if (!s || n <= 0) return 0;
  uint8_t* dst = static_cast<uint8_t*>(buffer);
  int32_t delivered = 0;
  while (delivered < n) {
    int32_t want = n - delivered;
    if (s->mode == kModeWrite && s->filled > 0) Flush(*s);
    int32_t available = s->mode == kModeRead ? s->filled - s->consumed : 0;
    if (available == 0) {
      if (want > kFileBufferSize) {
        int32_t got = ReadAll(fd, dst + delivered, want);
        if (s->scrambled) Unscramble(*s, dst + delivered, got);
        return delivered + got;
      }
      Flush(*s);
      s->mode = kModeRead;
      s->filled = int16_t(ReadAll(fd, s->buffer, kFileBufferSize));
      if (s->scrambled) Unscramble(*s, s->buffer, s->filled);
      available = s->filled;
      if (available == 0) break;  // end of file
    }
    int32_t take = available < want ? available : want;
    std::memcpy(dst + delivered, s->buffer + s->consumed, size_t(take));
    s->consumed = int16_t(s->consumed + take);
    delivered += take;
  }
  return delivered;
}

int32_t FileSeek(int fd, int32_t position) {
  FileSlot* s = FindSlot(fd);
  if (!s) return -1;
  Flush(*s);
  off_t p = ::lseek(fd, off_t(position), SEEK_SET);
  return p < 0 ? -1 : int32_t(p);
}

bool FileIsScrambled(int fd) {
  const FileSlot* s = FindSlot(fd);
  return s && s->scrambled;
}

int32_t FileTell(int fd) {
  FileSlot* s = FindSlot(fd);
  if (!s) return -1;
  off_t sys = ::lseek(fd, 0, SEEK_CUR);
  if (sys < 0) return -1;
  if (s->mode == kModeRead) return int32_t(sys - (s->filled - s->consumed));
  return int32_t(sys + s->filled);
}

int32_t FileSize(int fd) {
  FileSlot* s = FindSlot(fd);
  if (!s) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0) return -1;
  off_t size = st.st_size;
  if (s->mode == kModeWrite && s->filled > 0) {
    off_t end = ::lseek(fd, 0, SEEK_CUR) + s->filled;
    if (end > size) size = end;
  }
  return int32_t(size);
}

bool FileExists(const char* name) {
  std::string path = DosResolve(name);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno != ENOENT;
  ::close(fd);
  return true;
}

int FileCopy(const char* source, const char* destination) {
  int src = FileOpen(source, kFileRead);
  int dst = src >= 0 ? FileOpen(destination, kFileWrite) : -1;
  bool ok = src >= 0 && dst >= 0;
  if (ok) {
    int32_t left = FileSize(src);
    uint8_t piece[kCopyPiece];
    while (ok && left > 0) {
      int32_t want = left < kCopyPiece ? left : kCopyPiece;
      ok = FileRead(src, piece, want) == want && FileWrite(dst, piece, want) == want;
      left -= want;
    }
    Checkpoint(kCopyCheckpoint);
  }
  if (src >= 0) FileClose(src);
  if (dst >= 0 && FileClose(dst) != 0) ok = false;
  return ok ? 0 : 1;
}

