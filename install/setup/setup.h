// The setup program's main module: its start, screen layout, main menu, the message box and
// the menu box that every part of the program uses, the sound-card panel and the exit.
#pragma once
#include <string>

#include "install/setup/cfile.h"
#include "install/setup/texts.h"
#include "install/setup/window.h"

namespace setup {

struct menu_item {
  int id;
  const char* item;
  const char* desc;
  void (*func)();
};
using MenuItems = menu_item;

constexpr int kMainEntries = 5;
extern MenuItems MainMenu[3][kMainEntries];
extern const char* const yes_no_menu[3][2];
extern const char* const auto_detect_menu[3][2];
extern const char* const auto_found_menu[3][2];

extern WINDOW* wnd[10];
extern int Num_windows;
extern int MainWindow, SysInfoWindow, WaitWin;
extern int Current_window;
extern int config_changed;
extern int auto_detecting;
extern unsigned SaveDrive;
extern std::string SaveDir;
extern CFILE* digi_fp;

// The program: `argv[0]` is the program file's full path; its directory becomes current.
int SetupMain(int argc, char** argv);

int do_info_win(const char* str, int fg, int bg, int border, int shadow, int can_escape);
int do_menu(int fg, int bg, const char* title, const char* header, int num_items,
            const char* const* items, int can_escape, int def);
int do_menu_y(int fg, int bg, const char* title, const char* header, int num_items,
              const char* const* items, int can_escape, int def, int y);
void PrintMainWindow();
void PrintSysInfo();
int IsSupported(int32_t id);
int file_exists(const char* name);
void do_exit();

}  // namespace setup
