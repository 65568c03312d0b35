// The text-mode window library: windows with an optional single or double line border and a
// drop shadow, shown and hidden without repainting what lies under them; text output; and
// keyboard-driven gadgets (menu items and a one-line input box).
#pragma once
#include <cstdint>

namespace setup {

constexpr int MAX_GADGETS = 25;
constexpr int GADGET_MENU = 1;
constexpr int GADGET_INPUTBOX = 2;
// Gadget flags.
constexpr uint8_t GF_REDRAW = 1;
constexpr uint8_t GF_LOST_FOCUS = 2;
constexpr uint8_t GF_GOT_FOCUS = 4;
constexpr uint8_t GF_CURRENT = 8;
constexpr uint8_t SHADOW_ATTR = 8;

struct GADGET {
  int type;
  int value;
  int group;
  int text_len;
  char* text;
  int16_t x, y;
  int16_t w, h;
  uint8_t flags;
  uint8_t active;
};

struct WINDOW {
  const char* title;
  int16_t row, column;
  int16_t width, height;
  int16_t cursor_row, cursor_column;
  uint8_t cursor_visible;
  int16_t border_type;
  int16_t have_shadow;
  int16_t is_visible;
  int16_t is_hidden;
  uint8_t color;
  uint8_t bcolor;
  uint16_t* save_buffer;
  int16_t citem;
  int ngadgets;
  GADGET gadgets[MAX_GADGETS];
};

extern uint16_t* Video;
extern int screen_width;
extern int screen_height;
extern bool winitialized;
extern int16_t save_cursor_x, save_cursor_y;

void winit();
void wdeinit();
int is_graphics_mode();
void setvideomode(int mode);
int getvideomode();
void wsetcursor(int x, int y);
void mgetcursor(int* x, int* y);

WINDOW* wopen(int x, int y, int w, int h, int fg, int bg, int border, int shadow);
void display_window(WINDOW* wnd);
void hide_window(WINDOW* wnd);
void wclose(WINDOW* wnd);
void clear_window(WINDOW* wnd);
void wborder(WINDOW* wnd, uint8_t attr);
void wredraw_border(WINDOW* wnd);
void wsetcolor(WINDOW* wnd, int fg, int bg);
int useable_window_width(const WINDOW* wnd);
int useable_window_height(const WINDOW* wnd);
// One cell; outside the window or the screen a read gives a blank and a write does nothing.
uint16_t dget(const WINDOW* wnd, int x, int y);
void displ(WINDOW* wnd, int x, int y, uint8_t ch, uint8_t attr);

void wprintc(WINDOW* wnd, int row, const char* text);
void wprintc_bar(WINDOW* wnd, int row, const char* text);
void wprint_row(WINDOW* wnd, int row, const char* text);
void wprintf_at(WINDOW* wnd, int x, int y, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void wcursor(WINDOW* wnd, int x, int y);
void whide_cursor(WINDOW* wnd);

int wadd_menu_gadget(WINDOW* wnd, int x, int y, char* text, int active);
int wadd_inputbox_gadget(WINDOW* wnd, int x, int y, int length, char* text);
// Feeds one key (0 none; -1 none, the current gadget taken as newly current).
void window_process(WINDOW* wnd, int key);
void do_menu_gadget(WINDOW* wnd, GADGET* g, int key);
void do_inputbox_gadget(WINDOW* wnd, GADGET* g, int key);

}  // namespace setup
