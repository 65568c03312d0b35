// A window keeps in its save buffer the cells it covers while shown and its own cells while
// hidden; showing and hiding swap them, the shadow drawn from the screen beneath in grey.
#include "install/setup/window.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "install/setup/services.h"
#include "install/setup/texts.h"
#include "platform/bios.h"
#include "platform/dpmi.h"
#include "platform/terminal.h"
#include "platform/vga.h"

namespace setup {

// Null until winit points it at the text buffer in the first megabyte; every cell write goes
// through it, so nothing may draw before winit.
uint16_t* Video = nullptr;
// These 80 by 25 values hold only until winit reads the real size from the BIOS data area.
int screen_width = 80;
int screen_height = 25;
// Makes winit and wdeinit run once each; wdeinit clears it, so a second call to it does nothing.
bool winitialized = false;
int16_t save_cursor_x = 0, save_cursor_y = 0;

namespace {
constexpr uint8_t kBlank = ' ';
constexpr uint32_t kMonoTextAddress = 0xB0000;
constexpr int kMonoMode = 7;

Text3 copy1_str = {"Marvendal Setup", "Utiliare Setup de Marvendal", "Marvendal Setup-Programm"};
Text3 copy2_str = {"Sound card setup for Marvendal.",
                   "Configuration de la carte son pour Marvendal.",
                   "Soundkarten-Einrichtung für Marvendal."};
Text3 copy3_str = {"Marvendal PC Version", "Marvendal PC", "Marvendal PC-Version"};
Text3 copy4_str = {"Your settings are kept in tarvelon.cfg.",
                   "Vos réglages sont gardés dans tarvelon.cfg.",
                   "Ihre Einstellungen stehen in tarvelon.cfg."};
Text3 run_str = {"Type %s to run Marvendal.", "Tapez %s pour lancer Marvendal.",
                 "%s eingeben, um das Spiel zu betreiben."};

// A text cell has the character in the low byte and the attribute in the high byte: Cell('A',
// 0x1F) gives 0x1F41.
uint16_t Cell(uint8_t ch, uint8_t attr) { return uint16_t(ch | attr << 8); }

void VideoBios(RealModeRegs* r) { DpmiSimulateRealModeInt(0x10, r); }

// Coordinates are relative to the window, with border and shadow included.
bool InsideWindow(const WINDOW* w, int x, int y) {
  return x >= 0 && y >= 0 && x < w->width && y < w->height;
}
bool OnScreen(int x, int y) { return x >= 0 && y >= 0 && x < screen_width && y < screen_height; }

void PutText(WINDOW* w, int x, int y, const char* text) {
  for (int i = 0; text[i]; ++i) displ(w, x + i, y, uint8_t(text[i]), w->color);
}

// Passes the key to the handler for the gadget's type; a gadget of any other type is neither drawn
// nor fed.
void Draw(WINDOW* wnd, GADGET* g, int key) {
  if (g->type == GADGET_MENU)
    do_menu_gadget(wnd, g, key);
  else if (g->type == GADGET_INPUTBOX)
    do_inputbox_gadget(wnd, g, key);
}

// Reserves the next slot and zeroes it. The count is checked after it grows, so at most
// MAX_GADGETS - 1 gadgets fit and one more stops the program.
int AddGadget(WINDOW* wnd) {
  int n = wnd->ngadgets++;
  SETUP_ASSERT(wnd->ngadgets < MAX_GADGETS);
  std::memset(&wnd->gadgets[n], 0, sizeof(GADGET));
  return n;
}
}  // namespace

// ---- Screen.

int is_graphics_mode() {
  VgaInPort(kVgaInputStatus);  // resets the attribute controller's flip-flop
  VgaOutPort(0x3C0, 0x30);     // mode-control register, palette kept on
  // Bit 0 of the mode-control register tells whether the adapter is in a graphics mode.
  return VgaInPort(0x3C1) & 1;
}

void setvideomode(int mode) {
  RealModeRegs r = {};
  // Only the low 8 bits of the mode reach the BIOS; the upper byte of the function register stays
  // 0.
  r.eax = uint32_t(mode & 0xFF);
  VideoBios(&r);
}

int getvideomode() {
  RealModeRegs r = {};
  r.eax = 0x0F00;
  VideoBios(&r);
  return int(r.eax & 0xFF);
}

void wsetcursor(int x, int y) {
  RealModeRegs r = {};
  r.eax = 0x0200;
  // The row goes into the high byte and the column into the low byte, each cut to 8 bits.
  r.edx = uint32_t((y & 0xFF) << 8 | (x & 0xFF));
  VideoBios(&r);
}

void mgetcursor(int* x, int* y) {
  RealModeRegs r = {};
  r.eax = 0x0300;
  // Reads the same layout back: the column from the low byte, the row from the high byte.
  VideoBios(&r);
  *x = int(r.edx & 0xFF);
  *y = int((r.edx >> 8) & 0xFF);
}

void winit() {
  // Forces text mode when the screen is in graphics and picks the text buffer by mode, with mode 7
  // using the monochrome address. It reads the width and row count from the BIOS data area, where
  // rows are stored as the last row's index, hence the plus one. It keeps the cursor position, and
  // the guard means wdeinit is registered with atexit only once.
  if (winitialized) return;
  if (is_graphics_mode()) setvideomode(kTextMode);
  uint8_t* low = DpmiFirstMegabyte();
  uint32_t address = getvideomode() == kMonoMode ? kMonoTextAddress : kVgaTextAddress;
  Video = reinterpret_cast<uint16_t*>(low + address);
  screen_width = low[kBiosColumnsAddr] | low[kBiosColumnsAddr + 1] << 8;
  screen_height = low[kBiosRowsAddr] + 1;
  int cx, cy;
  mgetcursor(&cx, &cy);
  save_cursor_x = int16_t(cx);
  save_cursor_y = int16_t(cy);
  winitialized = true;
  std::atexit(wdeinit);
}

void wdeinit() {
  if (!winitialized) return;
  // Every cell becomes a blank with attribute 7 before the closing text goes on rows 0, 1, 3, 4
  // and 6; each line is cut at the screen width.
  for (int i = 0; i < screen_width * screen_height; ++i) Video[i] = Cell(kBlank, 7);
  auto line = [](int row, const char* text) {
    for (int i = 0; text[i] && i < screen_width; ++i)
      Video[row * screen_width + i] = Cell(uint8_t(text[i]), 7);
  };
  line(0, Lang(copy1_str));
  line(1, Lang(copy2_str));
  line(3, Lang(copy3_str));
  line(4, Lang(copy4_str));
  char run[128];
  // The run hint's format takes the command as its only argument; the 128-byte buffer cuts
  // anything longer.
  std::snprintf(run, sizeof run, Lang(run_str), "./tarvelon");
  line(6, run);
  wsetcursor(1, 10);
  winitialized = false;
  TerminalLeaveWithScreen();
}

// ---- Windows.

int useable_window_width(const WINDOW* w) {
  // This is the space inside the right border and shadow: width 20 with both gives 20 - 2 - 1 =
  // 17, so columns up to 16 lie inside a border whose right side is column 17.
  return w->width - (w->have_shadow ? 2 : 0) - (w->border_type ? 1 : 0);
}
int useable_window_height(const WINDOW* w) {
  // The shadow takes one row here, against two columns for the width.
  return w->height - (w->have_shadow ? 1 : 0) - (w->border_type ? 1 : 0);
}

WINDOW* wopen(int x, int y, int w, int h, int fg, int bg, int border, int shadow) {
  WINDOW* wnd = new WINDOW();
  // The size is cut to the screen, then raised to at least 5 by 1, then the position is moved so
  // the window fits: x 78 with width 10 on 80 columns becomes 70. The new window is hidden, so
  // clearing and the border go into its save buffer and appear at display_window.
  int height = h > screen_height ? screen_height : h;
  int width = w > screen_width ? screen_width : w;
  if (width < 5) width = 5;
  if (height < 1) height = 1;
  if (x > screen_width - width) x = screen_width - width;
  if (x < 0) x = 0;
  if (y > screen_height - height) y = screen_height - height;
  if (y < 0) y = 0;
  wnd->title = "";
  wnd->column = int16_t(x);
  wnd->row = int16_t(y);
  wnd->width = int16_t(width);
  wnd->height = int16_t(height);
  wnd->cursor_row = wnd->cursor_column = 1;
  wnd->cursor_visible = 0;
  wnd->border_type = int16_t(border);
  wnd->have_shadow = int16_t(shadow);
  wnd->citem = -1;
  // The foreground is the low nibble and the background the high one: fg 15, bg 1 gives 0x1F.
  wnd->color = wnd->bcolor = uint8_t(fg + 16 * bg);
  wnd->save_buffer = new uint16_t[size_t(width) * height];
  for (int i = 0; i < width * height; ++i) wnd->save_buffer[i] = Cell(kBlank, wnd->bcolor);
  clear_window(wnd);
  if (border) wborder(wnd, wnd->bcolor);
  return wnd;
}

void display_window(WINDOW* wnd) {
  // Does nothing for a window already shown. Each cell swaps with the screen: the old screen cell
  // goes into the save buffer for hide_window and the window's cell goes on screen. In the last
  // two columns and last row, the shadow, the window's own cells are dropped and the cell
  // underneath is greyed with SHADOW_ATTR. The top cells of those columns and the first two of
  // that row stay untouched, which offsets the shadow down and right.
  if (!wnd || wnd->is_visible) return;
  wnd->is_visible = 1;
  for (int y = 0; y < wnd->height; ++y)
    for (int x = 0; x < wnd->width; ++x) {
      int sx = wnd->column + x, sy = wnd->row + y;
      uint16_t& screen = Video[sy * screen_width + sx];
      uint16_t& saved = wnd->save_buffer[y * wnd->width + x];
      uint16_t under = screen, own = saved;
      saved = under;
      if (!wnd->have_shadow || (x < wnd->width - 2 && y < wnd->height - 1)) {
        screen = own;
      } else if (y == wnd->height - 1) {
        if (x >= 2) screen = Cell(uint8_t(under), SHADOW_ATTR);
      } else if (y >= 1) {
        screen = Cell(uint8_t(under), SHADOW_ATTR);
      }
    }
}

void hide_window(WINDOW* wnd) {
  // Swaps back cell by cell, so the screen regains what lay under the window and the buffer again
  // holds the window's cells; text written while hidden appears at the next display_window.
  if (!wnd || !wnd->is_visible) return;
  for (int y = 0; y < wnd->height; ++y)
    for (int x = 0; x < wnd->width; ++x) {
      uint16_t& screen = Video[(wnd->row + y) * screen_width + wnd->column + x];
      uint16_t& saved = wnd->save_buffer[y * wnd->width + x];
      uint16_t t = screen;
      screen = saved;
      saved = t;
    }
  wnd->is_visible = 0;
  wnd->is_hidden = 1;
}

void wclose(WINDOW* wnd) {
  if (!wnd) return;
  // Restores the screen under a shown window before freeing; the pointer is invalid afterwards.
  hide_window(wnd);
  delete[] wnd->save_buffer;
  delete wnd;
}

uint16_t dget(const WINDOW* wnd, int x, int y) {
  if (!InsideWindow(wnd, x, y)) return Cell(kBlank, 7);
  // Reads the cell where it lives now: on screen while shown, in the save buffer while hidden.
  if (wnd->is_visible) {
    int sx = wnd->column + x, sy = wnd->row + y;
    return OnScreen(sx, sy) ? Video[sy * screen_width + sx] : Cell(kBlank, 7);
  }
  return wnd->save_buffer[y * wnd->width + x];
}

void displ(WINDOW* wnd, int x, int y, uint8_t ch, uint8_t attr) {
  if (!InsideWindow(wnd, x, y)) return;
  // Writes follow the same choice as dget, so drawing works alike on shown and hidden windows.
  if (wnd->is_visible) {
    int sx = wnd->column + x, sy = wnd->row + y;
    if (OnScreen(sx, sy)) Video[sy * screen_width + sx] = Cell(ch, attr);
  } else {
    wnd->save_buffer[y * wnd->width + x] = Cell(ch, attr);
  }
}

void clear_window(WINDOW* wnd) {
  // Starts past the border's left and top lines and stops before the right border and the shadow,
  // so the frame survives.
  int first = wnd->border_type ? 1 : 0;
  for (int y = first; y < useable_window_height(wnd); ++y)
    for (int x = first; x < useable_window_width(wnd); ++x) displ(wnd, x, y, kBlank, wnd->bcolor);
}

void wborder(WINDOW* wnd, uint8_t attr) {
  // Border type 2 picks one set of line characters, any other value the other. With a shadow, the
  // right and bottom sides stand at width - 3 and height - 2.
  bool dbl = wnd->border_type == 2;
  uint8_t tl = dbl ? 201 : 218, tr = dbl ? 187 : 191, bl = dbl ? 200 : 192,
          br = dbl ? 188 : 217, side = dbl ? 186 : 179, flat = dbl ? 205 : 196;
  int right = wnd->width - 1 - (wnd->have_shadow ? 2 : 0);
  int bottom = wnd->height - 1 - (wnd->have_shadow ? 1 : 0);
  for (int x = 1; x < right; ++x) {
    displ(wnd, x, 0, flat, attr);
    displ(wnd, x, bottom, flat, attr);
  }
  for (int y = 1; y < bottom; ++y) {
    displ(wnd, 0, y, side, attr);
    displ(wnd, right, y, side, attr);
  }
  displ(wnd, 0, 0, tl, attr);
  displ(wnd, right, 0, tr, attr);
  displ(wnd, 0, bottom, bl, attr);
  displ(wnd, right, bottom, br, attr);
}

void wredraw_border(WINDOW* wnd) {
  // A hidden window still has its border in the save buffer, so only a shown one is redrawn.
  if (wnd->is_visible) wborder(wnd, wnd->bcolor);
}

// Only later text output uses this colour; bcolor, used for clearing and borders, stays.
void wsetcolor(WINDOW* wnd, int fg, int bg) { wnd->color = uint8_t(fg + 16 * bg); }

// ---- Text.

void wprintc(WINDOW* wnd, int row, const char* text) {
  int len = int(std::strlen(text));
  // Centres within the usable width counted from column 1: width 17 and text of 5 give (17 - 5) /
  // 2 + 1 = 7. Longer text starts further left, and displ drops cells outside.
  PutText(wnd, (useable_window_width(wnd) - len) / 2 + 1, row, text);
}

void wprintc_bar(WINDOW* wnd, int row, const char* text) {
  // Fills from column 0 in the current colour first, so the centred text sits on a full bar.
  for (int x = 0; x < useable_window_width(wnd); ++x) displ(wnd, x, row, kBlank, wnd->color);
  wprintc(wnd, row, text);
}

void wprint_row(WINDOW* wnd, int row, const char* text) {
  if (!text) return;
  int len = int(std::strlen(text));
  // Row 0 is window row 1, inside the border. The rest of the line up to the usable width is
  // blanked so shorter text hides older text.
  PutText(wnd, 1, row + 1, text);
  for (int x = 1 + len; x < useable_window_width(wnd); ++x)
    displ(wnd, x, row + 1, kBlank, wnd->color);
}

void wprintf_at(WINDOW* wnd, int x, int y, const char* format, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, format);
  // Formatted text beyond 511 characters is cut.
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  PutText(wnd, x, y, buf);
}

// The position is always recorded; the hardware cursor moves there only while the window is shown,
// otherwise it is parked off screen.
void wcursor(WINDOW* wnd, int x, int y) {
  wnd->cursor_column = int16_t(x);
  wnd->cursor_row = int16_t(y);
  if (wnd->is_visible) {
    wnd->cursor_visible = 1;
    wsetcursor(wnd->column + x, wnd->row + y);
  } else {
    wnd->cursor_visible = 0;
    whide_cursor(wnd);
  }
}

// Row screen_height + 1 lies below the last row, which hides the cursor.
void whide_cursor(WINDOW*) { wsetcursor(0, screen_height + 1); }

// ---- Gadgets.

int wadd_menu_gadget(WINDOW* wnd, int x, int y, char* text, int active) {
  int n = AddGadget(wnd);
  GADGET* g = &wnd->gadgets[n];
  g->type = GADGET_MENU;
  g->text = text;
  g->x = int16_t(x);
  g->y = int16_t(y);
  // The text is not copied, so the caller's buffer must outlive the gadget; its length sets the
  // width. The gadget is drawn at once, with no key.
  g->w = int16_t(std::strlen(text));
  g->h = 1;
  g->flags = GF_REDRAW;
  g->active = uint8_t(active);
  Draw(wnd, g, 0);
  return n;
}

int wadd_inputbox_gadget(WINDOW* wnd, int x, int y, int length, char* text) {
  int n = AddGadget(wnd);
  GADGET* g = &wnd->gadgets[n];
  g->type = GADGET_INPUTBOX;
  g->text_len = length;
  g->text = text;
  g->x = int16_t(x);
  g->y = int16_t(y);
  g->w = int16_t(std::strlen(text));
  g->h = 1;
  // A value of -1 marks text not edited since focus. The text buffer needs length + 1 bytes,
  // because typing can fill length characters plus the terminator.
  g->value = -1;
  g->flags = GF_REDRAW;
  g->active = 1;
  Draw(wnd, g, 0);
  return n;
}

void window_process(WINDOW* wnd, int key) {
  // Key 0 only redraws, and -1 also makes the current gadget newly focused; the first call turns
  // citem -1 from wopen into 0.
  int n = wnd->ngadgets;
  if (n == 0) return;
  int old = wnd->citem;
  if (wnd->citem < 0) wnd->citem = 0;
  if (key == -1) old = -1;
  int current = wnd->citem;
  int dir = 0;
  if (key == KEY_UP || key == KEY_PAD_UP) {
    current = wnd->citem - 1;
    dir = -1;
  } else if (key == KEY_DOWN || key == KEY_PAD_DOWN) {
    current = wnd->citem + 1;
    dir = 1;
  } else if (int ch = key > 0 ? key_to_ascii(key) : 255; ch != 255) {
    int wanted = std::toupper(ch);
    for (int k = 1; k <= n; ++k) {
      const GADGET& g = wnd->gadgets[(wnd->citem + k) % n];
      if (g.type != GADGET_MENU || !g.active) continue;
      const char* t = g.text;
      while (*t == ' ') ++t;
      if (std::toupper(uint8_t(*t)) == wanted) {
        current = (wnd->citem + k) % n;
        break;
      }
    }
  }
  // Arrow moves wrap round: up from 0 gives n - 1, down from the last gives 0.
  if (current >= n) current = 0;
  if (current < 0) current = n - 1;
  // Only arrow moves skip inactive gadgets, in their direction and for at most n steps, so a
  // window of inactive gadgets still ends on one.
  if (dir != 0)
    for (int guard = 0; guard < n && !wnd->gadgets[current].active; ++guard)
      current = (current + dir + n) % n;
  wnd->citem = int16_t(current);
  // A change tells the old gadget it lost focus and the new one it gained it, and marks both for
  // redraw.
  if (current != old) {
    whide_cursor(wnd);
    if (old >= 0) {
      wnd->gadgets[old].flags |= GF_REDRAW | GF_LOST_FOCUS;
      wnd->gadgets[old].flags &= uint8_t(~GF_CURRENT);
    }
    wnd->gadgets[current].flags |= GF_REDRAW | GF_GOT_FOCUS | GF_CURRENT;
  }
  // Every gadget sees the key, but only the current one acts on it; focus flags are cleared after
  // each draw, so they last one call.
  for (int i = 0; i < n; ++i) {
    Draw(wnd, &wnd->gadgets[i], key);
    wnd->gadgets[i].flags &= uint8_t(~(GF_LOST_FOCUS | GF_GOT_FOCUS));
  }
}

void do_menu_gadget(WINDOW* wnd, GADGET* g, int key) {
  // Enter on the current item sets value to 1 for the caller to read.
  if ((g->flags & GF_CURRENT) && key == KEY_ENTER) g->value = 1;
  if (!(g->flags & GF_REDRAW)) return;
  // The current item uses fg % 8 as background, an inactive one fg / 2 + 1 as foreground: with
  // bcolor 0x1F they get 0x7F and 0x18, which remain the window's text colour.
  int fg = wnd->bcolor & 15, bg = wnd->bcolor >> 4;
  if (g->flags & GF_CURRENT)
    wsetcolor(wnd, fg, fg % 8);
  else if (g->active)
    wsetcolor(wnd, fg, bg);
  else
    wsetcolor(wnd, fg / 2 + 1, bg);
  // Menu items are centred on their row; x plays no part in placing them.
  wprintc(wnd, g->y, g->text);
  g->flags &= uint8_t(~GF_REDRAW);
}

void do_inputbox_gadget(WINDOW* wnd, GADGET* g, int key) {
  // Gaining focus marks the text unedited again. While it is unedited, the first printable key
  // replaces the whole text, and backspace or left arrow removes the last character; both then
  // mark it edited. Typing stops at text_len characters.
  if (g->flags & GF_GOT_FOCUS) {
    g->value = -1;
    g->flags |= GF_REDRAW;
  }
  if (g->flags & GF_CURRENT) {
    int len = int(std::strlen(g->text));
    if (key == KEY_BACKSP || key == KEY_LEFT || key == KEY_PAD_LEFT) {
      if (g->value == -1) g->value = len;
      if (len > 0) g->text[--len] = 0;
      g->value = len;
      g->flags |= GF_REDRAW;
    } else if (int ch = key > 0 ? key_to_ascii(key) : 255; ch != 255) {
      if (g->value == -1) {
        g->text[0] = 0;
        len = 0;
        g->value = 0;
      }
      if (len < g->text_len) {
        g->text[len++] = char(ch);
        g->text[len] = 0;
      }
      g->value = len;
      g->flags |= GF_REDRAW;
    }
    // The cursor follows the end of the text.
    wcursor(wnd, g->x + len, g->y);
  }
  if (!(g->flags & GF_REDRAW)) return;
  // Three attributes set apart an unfocused box, a focused one whose text a key would replace, and
  // one being edited; blanks pad to text_len so removed characters vanish.
  uint8_t attr = !(g->flags & GF_CURRENT) ? 0x03 : g->value == -1 ? 0x70 : 0x07;
  int len = int(std::strlen(g->text));
  for (int i = 0; i < len; ++i) displ(wnd, g->x + i, g->y, uint8_t(g->text[i]), attr);
  for (int i = len; i < g->text_len; ++i) displ(wnd, g->x + i, g->y, ' ', 0x07);
  g->flags &= uint8_t(~GF_REDRAW);
}

}  // namespace setup
