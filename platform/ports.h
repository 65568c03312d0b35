// The PC's I/O ports other than the VGA's and for the interrupt vectors that a
// program replaces through the extender's DOS functions 35h (read a vector) and 25h (set one).
// Served here: the keyboard controller's data port 60h (the byte being delivered to the
// keyboard interrupt), the system control port 61h (bits 0 and 1 gate timer channel 2 and the
// speaker; bit 7 acknowledges the keyboard) and the interrupt controller's command port 20h
// (the end-of-interrupt command is accepted), channel 2 of the interval timer (command
// port 43h, count port 42h): it counts down from its reload value (0 = 65536) at 1,193,182 a
// second of the platform clock once both count bytes are written, and a latch command (80h)
// freezes the count for two byte reads, low then high. Every read of the count runs the
// count-read hook (the movie player installs the driver kit's timer pump) and moves the clock
// on by a small step, so a program polling it waits as on the hardware. And a Crystal Lake
// codec's mode-control registers: a write of the access byte E2h to port F8Fh opens the next
// access of port F8Dh, the mode register (bit 7 set: Windows Sound System mode; clear, Sound
// Blaster mode, at start). Unknown ports read FFh and ignore writes.
#pragma once
#include <cstdint>

using InterruptHandler = void (*)();

constexpr uint8_t kKeyboardVector = 0x09;
constexpr uint16_t kPortKeyboardData = 0x60;
constexpr uint16_t kPortSystemControl = 0x61;
constexpr uint16_t kPortPicCommand = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint16_t kPortTimerChannel2 = 0x42;
constexpr uint16_t kPortTimerCommand = 0x43;
constexpr uint32_t kTimerInputRate = 1193182;
// The time one read of the channel-2 count takes.
constexpr uint64_t kTimerReadNs = 20000;
constexpr uint16_t kPortCodecAccess = 0xF8F;
constexpr uint16_t kPortCodecMode = 0xF8D;
constexpr uint8_t kCodecAccessByte = 0xE2;

// DOS function 35h: the handler of `vector` (null: the default, none emulated).
InterruptHandler DosGetVector(uint8_t vector);
// DOS function 25h: sets the handler of `vector`.
void DosSetVector(uint8_t vector, InterruptHandler handler);

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);

// The routine every read of the channel-2 count runs first (null: none).
void PortSetCountReadHook(void (*hook)());

// Delivers one byte from the keyboard: it is latched in port 60h and the interrupt-9 handler,
// when one is set, runs once.
void PortRaiseKeyboardByte(uint8_t byte);

// Test view: end-of-interrupt commands received and the acknowledge pulses on port 61h
// (bit 7 written set and then clear).
int PortEndOfInterrupts();
int PortKeyboardAcks();

// Test view and control of the codec's mode register.
uint8_t PortCodecMode();
void PortSetCodecMode(uint8_t value);
