// The SDL2 window: a renderer with a 640 x 480 logical size, whole-number scaling and nearest
// sampling, and one streaming texture that each present fills from the frame through the DAC.
// The pump turns window events into the quit request, mouse events into the mouse driver's
// position and buttons (SDL already maps them to the logical size), key presses and the text
// they type into BIOS key pairs (characters as the player's layout types them), and the
// modifier state into the shift flags. Without SDL the backend fails to
// open, so only the headless display is available.
#include "platform/display.h"

#ifdef TARVELON_HAVE_SDL
#include <SDL.h>
#include <SDL_syswm.h>
#ifdef TARVELON_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#endif

#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/vga.h"

namespace {
SDL_Window* gWindow = nullptr;
SDL_Renderer* gRenderer = nullptr;
SDL_Texture* gTexture = nullptr;
bool gSdlStarted = false;
int gScale = 1;

// SDL scan codes to BIOS base scan codes.
struct ScanMap {
  SDL_Scancode sdl;
  uint8_t bios;
};
constexpr ScanMap kScanMap[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04}, {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08}, {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13}, {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17}, {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_KP_ENTER, 0x1C}, {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25}, {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_SPACE, 0x39}, {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42}, {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_F11, kScanF11}, {SDL_SCANCODE_F12, kScanF12}, {SDL_SCANCODE_HOME, kScanHome},
    {SDL_SCANCODE_UP, kScanUp}, {SDL_SCANCODE_PAGEUP, kScanPgUp}, {SDL_SCANCODE_LEFT, kScanLeft},
    {SDL_SCANCODE_RIGHT, kScanRight}, {SDL_SCANCODE_END, kScanEnd}, {SDL_SCANCODE_DOWN, kScanDown},
    {SDL_SCANCODE_PAGEDOWN, kScanPgDn}, {SDL_SCANCODE_INSERT, kScanIns},
    {SDL_SCANCODE_DELETE, kScanDel},
};

uint8_t ShiftFlagsOf(SDL_Keymod mod) {
  uint8_t flags = 0;
  if (mod & KMOD_RSHIFT) flags |= kShiftRight;
  if (mod & KMOD_LSHIFT) flags |= kShiftLeft;
  if (mod & KMOD_CTRL) flags |= kShiftCtrl;
  if (mod & KMOD_ALT) flags |= kShiftAlt;
  return flags;
}

// Keeps the shift flags of 417h in step with the modifier state; the BIOS's other bits
// (locks, insert) stay as they are.
void UpdateShiftFlags() {
  uint8_t low = kShiftRight | kShiftLeft | kShiftCtrl | kShiftAlt;
  KbdSetShiftFlags(uint8_t((KbdShiftFlags() & ~low) | ShiftFlagsOf(SDL_GetModState())));
}

void OnKey(const SDL_KeyboardEvent& e) {
  for (const ScanMap& m : kScanMap) {
    if (m.sdl != e.keysym.scancode) continue;
    SDL_Keymod mod = SDL_Keymod(e.keysym.mod);
    KbdKeyDown(m.bios, ShiftFlagsOf(mod), (mod & KMOD_RALT) != 0);
    return;
  }
}

uint16_t ButtonBit(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
  }
}

// The whole factor by which a 640 x 480 window fits on the desktop.
int ChooseScale() {
  SDL_Rect bounds;
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return 1;
  int s = bounds.w / kVgaWidth < bounds.h / kVgaHeight ? bounds.w / kVgaWidth : bounds.h / kVgaHeight;
  return s < 1 ? 1 : s;
}
}  // namespace

namespace display_backend {

int SdlOpen() {
  if (!gSdlStarted) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    gSdlStarted = true;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  gScale = ChooseScale();
  gWindow = SDL_CreateWindow("Marvendal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kVgaWidth * gScale, kVgaHeight * gScale, SDL_WINDOW_RESIZABLE);
  if (gWindow) gRenderer = SDL_CreateRenderer(gWindow, -1, 0);
  if (gRenderer) {
    SDL_RenderSetLogicalSize(gRenderer, kVgaWidth, kVgaHeight);
    SDL_RenderSetIntegerScale(gRenderer, SDL_TRUE);
    gTexture = SDL_CreateTexture(gRenderer, SDL_PIXELFORMAT_ARGB8888,
                                 SDL_TEXTUREACCESS_STREAMING, kVgaWidth, kVgaHeight);
  }
  if (!gTexture) {
    SdlClose();
    return 1;
  }
  SDL_ShowCursor(SDL_DISABLE);
  SdlPump();
  return 0;
}

void SdlClose() {
  if (gTexture) SDL_DestroyTexture(gTexture);
  if (gRenderer) SDL_DestroyRenderer(gRenderer);
  if (gWindow) SDL_DestroyWindow(gWindow);
  gTexture = nullptr;
  gRenderer = nullptr;
  gWindow = nullptr;
  if (gSdlStarted) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    gSdlStarted = false;
  }
}

void SdlPresent() {
  if (!gTexture) return;
  void* pixels;
  int pitch;
  if (SDL_LockTexture(gTexture, nullptr, &pixels, &pitch) != 0) return;
  DisplayConvertFrame(static_cast<uint32_t*>(pixels), pitch / 4);
  SDL_UnlockTexture(gTexture);
  SDL_SetRenderDrawColor(gRenderer, 0, 0, 0, 255);
  SDL_RenderClear(gRenderer);
  SDL_RenderCopy(gRenderer, gTexture, nullptr, nullptr);
  SDL_RenderPresent(gRenderer);
}

void SdlPump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        PlatformRequestQuit();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) PlatformRequestQuit();
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          DisplayRequestPresent();
        break;
      case SDL_MOUSEMOTION:
        MouseDrvMoveToPixel(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        MouseDrvMoveToPixel(e.button.x, e.button.y);
        uint16_t bit = ButtonBit(e.button.button);
        uint16_t buttons = MouseDrvButtons();
        MouseDrvSetButtons(e.type == SDL_MOUSEBUTTONDOWN ? uint16_t(buttons | bit)
                                                         : uint16_t(buttons & ~bit));
        break;
      }
      case SDL_KEYDOWN:
        OnKey(e.key);
        break;
      case SDL_TEXTINPUT:
        KbdTextInput(e.text.text);
        break;
      default:
        break;
    }
  }
  KbdEndOfEvents();
  UpdateShiftFlags();
}

void SdlWarp(int x, int y) {
  if (!gWindow) return;
  SDL_Rect viewport;
  float sx, sy;
  SDL_RenderGetViewport(gRenderer, &viewport);
  SDL_RenderGetScale(gRenderer, &sx, &sy);
  SDL_WarpMouseInWindow(gWindow, int((viewport.x + x) * sx), int((viewport.y + y) * sy));
}

int SdlCapture(std::vector<uint8_t>* rgb) {
#ifdef TARVELON_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!gWindow || !SDL_GetWindowWMInfo(gWindow, &info) || info.subsystem != SDL_SYSWM_X11) return 1;
  Display* display = info.info.x11.display;
  ::Window window = info.info.x11.window;
  XSync(display, False);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return 1;
  XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                            unsigned(attributes.height), AllPlanes, ZPixmap);
  if (!image) return 1;
  // The picture fills the window's centre at a whole scale, letterboxed when the window is
  // not a whole multiple of 640 x 480.
  int scale = attributes.width / kVgaWidth < attributes.height / kVgaHeight
                  ? attributes.width / kVgaWidth
                  : attributes.height / kVgaHeight;
  if (scale < 1) {
    XDestroyImage(image);
    return 1;
  }
  int left = (attributes.width - kVgaWidth * scale) / 2;
  int top = (attributes.height - kVgaHeight * scale) / 2;
  rgb->assign(size_t(kVgaWidth) * kVgaHeight * 3, 0);
  for (int y = 0; y < kVgaHeight; ++y) {
    for (int x = 0; x < kVgaWidth; ++x) {
      unsigned long p = XGetPixel(image, left + x * scale, top + y * scale);
      uint8_t* out = rgb->data() + (size_t(y) * kVgaWidth + x) * 3;
      out[0] = uint8_t((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
      out[1] = uint8_t((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
      out[2] = uint8_t((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
    }
  }
  XDestroyImage(image);
  return 0;
#else
  (void)rgb;
  return 1;
#endif
}

int SdlRequestClose() {
#ifdef TARVELON_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!gWindow || !SDL_GetWindowWMInfo(gWindow, &info) || info.subsystem != SDL_SYSWM_X11) return 1;
  Display* display = info.info.x11.display;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = info.info.x11.window;
  e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  if (!XSendEvent(display, info.info.x11.window, False, NoEventMask, &e)) return 1;
  XFlush(display);
  return 0;
#else
  return 1;
#endif
}

#ifdef TARVELON_HAVE_X11
namespace {
// The X display and window of the SDL window; false when it is not an X11 window.
bool X11Target(Display** display, ::Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!gWindow || !SDL_GetWindowWMInfo(gWindow, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *display = info.info.x11.display;
  *window = info.info.x11.window;
  return true;
}

// The keys without a character, by BIOS scan code.
struct KeySymMap {
  uint8_t bios;
  KeySym sym;
};
constexpr KeySymMap kKeySyms[] = {
    {0x01, XK_Escape}, {0x0E, XK_BackSpace}, {0x0F, XK_Tab},     {0x1C, XK_Return},
    {0x3B, XK_F1},     {0x3C, XK_F2},        {0x3D, XK_F3},      {0x3E, XK_F4},
    {0x3F, XK_F5},     {0x40, XK_F6},        {0x41, XK_F7},      {0x42, XK_F8},
    {0x43, XK_F9},     {0x44, XK_F10},       {kScanHome, XK_Home}, {kScanUp, XK_Up},
    {kScanPgUp, XK_Prior}, {kScanLeft, XK_Left}, {kScanRight, XK_Right}, {kScanEnd, XK_End},
    {kScanDown, XK_Down}, {kScanPgDn, XK_Next}, {kScanIns, XK_Insert}, {kScanDel, XK_Delete},
};

// The window's point for a point of the picture, through the renderer's scale and viewport.
void WindowPoint(int x, int y, int* wx, int* wy) {
  SDL_Rect viewport;
  float sx, sy;
  SDL_RenderGetViewport(gRenderer, &viewport);
  SDL_RenderGetScale(gRenderer, &sx, &sy);
  *wx = int((viewport.x + x + 0.5f) * sx);
  *wy = int((viewport.y + y + 0.5f) * sy);
}

uint16_t gSentButtons = 0;
int gSentX = 0, gSentY = 0;

// The fields the key, button and motion events share: the window, the root, the time and the
// pointer's place.
template <class Event>
void FillInputEvent(Event& e, int type, Display* display, ::Window window) {
  e.type = type;
  e.display = display;
  e.window = window;
  e.root = DefaultRootWindow(display);
  e.time = CurrentTime;
  e.x = gSentX;
  e.y = gSentY;
  e.same_screen = True;
}
}  // namespace
#endif

int SdlSendKey(uint8_t scan, uint8_t ascii) {
#ifdef TARVELON_HAVE_X11
  Display* display;
  ::Window window;
  if (!X11Target(&display, &window)) return 1;
  KeySym sym = NoSymbol;
  for (const KeySymMap& m : kKeySyms)
    if (m.bios == scan) sym = m.sym;
  if (sym == NoSymbol && ascii >= 0x20 && ascii < 0x7F) sym = KeySym(ascii);  // Latin-1 keysyms
  if (sym == NoSymbol) return 1;
  const KeyCode code = XKeysymToKeycode(display, sym);
  if (code == 0) return 1;
  // A character on the key's shifted level is typed with Shift.
  const unsigned state = XkbKeycodeToKeysym(display, code, 0, 0) == sym ? 0 : ShiftMask;
  for (int type : {KeyPress, KeyRelease}) {
    XEvent e{};
    FillInputEvent(e.xkey, type, display, window);
    e.xkey.state = state;
    e.xkey.keycode = code;
    if (!XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e)) return 1;
  }
  // Once the server has answered, the events sent to our own window wait in our queue.
  XSync(display, False);
  return 0;
#else
  (void)scan;
  (void)ascii;
  return 1;
#endif
}

int SdlSendPointer(int x, int y, uint16_t buttons) {
#ifdef TARVELON_HAVE_X11
  Display* display;
  ::Window window;
  if (!X11Target(&display, &window)) return 1;
  WindowPoint(x, y, &gSentX, &gSentY);
  XEvent m{};
  FillInputEvent(m.xmotion, MotionNotify, display, window);
  if (!XSendEvent(display, window, True, PointerMotionMask, &m)) return 1;
  static const unsigned kXButton[2] = {Button1, Button3};
  for (int bit = 0; bit < 2; ++bit) {
    const uint16_t mask = uint16_t(1u << bit);
    if ((buttons & mask) == (gSentButtons & mask)) continue;
    XEvent e{};
    const bool press = (buttons & mask) != 0;
    FillInputEvent(e.xbutton, press ? ButtonPress : ButtonRelease, display, window);
    e.xbutton.button = kXButton[bit];
    if (!XSendEvent(display, window, True, press ? ButtonPressMask : ButtonReleaseMask, &e)) return 1;
  }
  gSentButtons = buttons;
  // Once the server has answered, the events sent to our own window wait in our queue.
  XSync(display, False);
  return 0;
#else
  (void)x;
  (void)y;
  (void)buttons;
  return 1;
#endif
}

}  // namespace display_backend

#else  // no SDL: the window backend cannot open

namespace display_backend {
int SdlOpen() { return 1; }
void SdlClose() {}
void SdlPresent() {}
void SdlPump() {}
void SdlWarp(int, int) {}
int SdlCapture(std::vector<uint8_t>*) { return 1; }
int SdlRequestClose() { return 1; }
int SdlSendKey(uint8_t, uint8_t) { return 1; }
int SdlSendPointer(int, int, uint16_t) { return 1; }
}  // namespace display_backend

#endif
