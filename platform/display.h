// The display behind the video BIOS and VGA registers: an SDL2 window (640 x 480 logical pixels scaled by a
// whole factor, aspect kept, the system cursor hidden) or the headless backend (the frame
// only in memory). The backend is chosen by PlatformBackend(). Events (window, mouse,
// keyboard) are pumped on the main thread; the pump also presents a frame that was asked for,
// at most about 60 times a second.
#pragma once
#include <cstdint>
#include <vector>

// Opens the window (or the headless display). 0 on success; opening an open display is 0.
int DisplayOpen();
void DisplayClose();
bool DisplayIsOpen();

// Marks the frame as changed; it is shown at the next pump that is due.
void DisplayRequestPresent();
// Handles waiting events and shows a changed frame when the last present is 1/60 s old.
void DisplayPump();
// Shows the frame now, whatever the time.
void DisplayPresentNow();
// Called at every present (DisplayPresentNow) while set, so that a tool can take each frame shown
// (the movie tool writes them out); null removes it.
using DisplayPresentObserver = void (*)();
void SetDisplayPresentObserver(DisplayPresentObserver observer);
// How many frames were shown since the start (headless counts too).
int DisplayPresentCount();

// Moves the system pointer to a logical screen position (nothing headless).
void DisplayWarpPointer(int x, int y);

// 8-bit value of a 6-bit DAC component, 63 giving 255.
inline uint8_t DacToRgb(uint8_t v) { return uint8_t((v & 0x3F) * 4 | (v & 0x3F) >> 4); }

// Converts the frame into 640 x 480 0xAARRGGBB pixels, `pitch` pixels a row: the work of
// every present. A mode of another size is shown from its display start, scaled by a whole
// factor with its aspect kept and centred; 8-bit modes go through the DAC, 15-bit ones not.
void DisplayConvertFrame(uint32_t* out, int pitch);

// The frame as 640 x 480 RGB bytes through the DAC, as the display shows it.
std::vector<uint8_t> DisplayFrameRgb();
// Saves that frame as a PNG file; 0 on success.
int DisplaySavePng(const char* path);

// Reads the window's pixels back from the window system, scaled back down to 640 x 480 RGB
// bytes. 0 on success; 1 headless or when the window system cannot be read.
int DisplayCaptureWindow(std::vector<uint8_t>* rgb);
// Sends the window the window manager's close request, as its close button does (for tests).
// 0 when sent; 1 headless or when the window system cannot be reached.
int DisplayRequestWindowClose();
// Sends the window a key press and its release through the window system, as a person types
// it (for tests): the BIOS scan code names the key, `ascii` the character it types (0 for
// none). 0 when sent; 1 headless, for a key the window system has not, or when it cannot be
// reached.
int DisplaySendKey(uint8_t scan, uint8_t ascii);
// Sends the window the pointer's move to (x, y) of the 640 x 480 picture, then a press or
// release for each button whose bit changed against the last call (bit 0 left, bit 1 right),
// through the window system (for tests). 0 when sent; 1 headless or when it cannot be reached.
int DisplaySendPointer(int x, int y, uint16_t buttons);

// Backends: each provides these, DisplayOpen and the others pick one by PlatformBackend().
namespace display_backend {
int SdlOpen();
void SdlClose();
void SdlPresent();
void SdlPump();
void SdlWarp(int x, int y);
int SdlCapture(std::vector<uint8_t>* rgb);
int SdlRequestClose();
int SdlSendKey(uint8_t scan, uint8_t ascii);
int SdlSendPointer(int x, int y, uint16_t buttons);
}  // namespace display_backend
