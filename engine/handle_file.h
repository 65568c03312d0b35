// Handle files: the buffered files the game writes and reads back (saved games, turn files,
// the configuration file, the debug log, copies). Up to five are open at once, each with a
// 2,048-byte buffer that holds either read-ahead or bytes waiting to be written. Open flag 8
// scrambles every byte on its way to the disk and unscrambles it on the way back:
//   stored = plain XOR key, then key = (stored + kScrambleAddend) mod 256,
// with the key starting at kScrambleKeyStart when the file is opened. The key follows the
// bytes in the order they pass through the handle and is never resynchronised by a seek, so
// scrambled files are written and read strictly from start to end. Files travel between
// machines as stored, so both constants are fixed forever.
#pragma once
#include <cstdint>

constexpr int kFileRead = 1;       // read-only access; wins over kFileWrite
constexpr int kFileWrite = 2;      // read and write access; created when missing, truncated
constexpr int kFileScrambled = 8;  // scramble every byte

constexpr int kFileSlotCount = 5;
constexpr int32_t kFileBufferSize = 2048;
constexpr uint8_t kScrambleKeyStart = 0xA7;
constexpr uint8_t kScrambleAddend = 0x3B;

// Opens a file (its name resolved without regard to case) and gives it a slot. Returns the
// descriptor, or -1 when the flags hold neither read nor write, the open fails or all five
// slots are taken.
int FileOpen(const char* name, int flags);
// Flushes, frees the slot and closes the descriptor. Returns 0, or 1 when a write of the
// file's life fell short or failed (the data on disk is then incomplete).
int FileClose(int fd);
// Takes n bytes; returns n (bytes may wait in the buffer), the bytes written by a direct
// write, or 0 for a descriptor without a slot. The caller's bytes are never changed.
int32_t FileWrite(int fd, const void* buffer, int32_t n);
// Delivers up to n bytes; fewer only at the end of the file.
int32_t FileRead(int fd, void* buffer, int32_t n);
// Flushes, then sets the position from the start of the file; returns it, or -1.
int32_t FileSeek(int fd, int32_t position);
// The position as the caller sees it, counting buffered bytes.
int32_t FileTell(int fd);
// The file's length including bytes still waiting in the buffer; the position, the buffer and
// the scrambling key are left as they were.
int32_t FileSize(int fd);
// True for a descriptor whose slot scrambles (a seek would lose the key's place).
bool FileIsScrambled(int fd);
// True unless opening the file for reading fails because it does not exist.
bool FileExists(const char* name);
// Copies a file byte for byte, plain on both sides, in 2,048-byte pieces. Returns 0, or 1
// when the source cannot be read, the destination cannot be created or a piece falls short.
int FileCopy(const char* source, const char* destination);
