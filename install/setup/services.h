// The setup program's low-level services: the keyboard interrupt handler with its key ring,
// the timer (its rate, its routine and its time stamps) and the DPMI calls. On this machine the
// keyboard handler is fed by the terminal (platform/terminal.h) through port 60h, and the
// timer runs on the platform clock: the routine runs as many times as the rate asks whenever
// the program polls the keyboard.
#pragma once
#include <cstdint>

namespace setup {

// Key codes: set-1 scan codes, +0x80 for keys that come with E0h, and modifier bits.
constexpr int KEY_SHIFTED = 0x100;
constexpr int KEY_ALTED = 0x200;
constexpr int KEY_CTRLED = 0x400;
constexpr int KEY_ESC = 0x01;
constexpr int KEY_BACKSP = 0x0E;
constexpr int KEY_ENTER = 0x1C;
constexpr int KEY_LSHIFT = 0x2A;
constexpr int KEY_RSHIFT = 0x36;
constexpr int KEY_LCTRL = 0x1D;
constexpr int KEY_RCTRL = 0x9D;
constexpr int KEY_LALT = 0x38;
constexpr int KEY_RALT = 0xB8;
constexpr int KEY_PAUSE = 0x61;
constexpr int KEY_UP = 0x48;
constexpr int KEY_DOWN = 0x50;
constexpr int KEY_LEFT = 0x4B;
constexpr int KEY_PAD_UP = 0xC8;  // the separate cursor block
constexpr int KEY_PAD_DOWN = 0xD0;
constexpr int KEY_PAD_LEFT = 0xCB;

constexpr int KEY_BUFFER_SIZE = 16;

struct KeyData {
  uint16_t keybuffer[KEY_BUFFER_SIZE];
  uint32_t time_pressed[KEY_BUFFER_SIZE];
  int keyhead, keytail;
  uint32_t TimeKeyWentDown[256];
  uint32_t TimeKeyHeldDown[256];
  uint32_t NumDowns[256];
  uint32_t NumUps[256];
  int E0Flag;
  int E1Flag;
};

extern KeyData key_data;
extern uint8_t keyd_pressed[256];
extern int keyd_repeat;
extern int keyd_buffer_type;
extern int keyd_editor_mode;
extern int keyd_last_pressed;
extern int keyd_last_released;
extern uint32_t keyd_time_when_last_pressed;

void key_init();
void key_close();
void key_flush();
// The next key code of the ring, 0 when none; polls the terminal first (up to 10 ms when the
// ring is empty) and runs the timer routine's due calls.
int key_inkey();
// The character of a key code (Shift bit selects the shifted table); 255 for none.
int key_to_ascii(int keycode);
// The interrupt-9 handler: reads port 60h.
void key_handler();

// Timer.
constexpr uint32_t kTimerInputHz = 1193180;
using TimerRoutine = void (*)();
void timer_init();
void timer_close();
void timer_set_rate(int divisor);
void timer_set_function(TimerRoutine routine);
uint64_t timer_get_stamp64();
int32_t timer_get_fixed_seconds();
int32_t timer_get_fixed_secondsX();
// Runs the calls of the timer routine that fell due (the interrupts of the elapsed time).
void timer_pump();

// DPMI.
void dpmi_init(int verbose);
void dpmi_close();
int dpmi_lock_region(const void* address, unsigned nbytes);
unsigned dpmi_find_dos_memory();
// Linear address (an offset in the first megabyte) of a new DOS block, 0 when refused.
uint32_t dpmi_real_malloc(unsigned nbytes, uint16_t* selector);
extern uint32_t total_bytes;

}  // namespace setup
