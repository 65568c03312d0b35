// The main module: start (services, screen, own directory, driver files, detection, settings),
// the four windows, the main loop, the message and menu boxes, the panel and the exit. An early
// end gives the terminal back before its message and leaves no closing screen.
#include "install/setup/setup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "install/setup/config.h"
#include "install/setup/detect.h"
#include "install/setup/readme.h"
#include "install/setup/services.h"
#include "platform/soundkit.h"
#include "platform/terminal.h"

namespace setup {

// Windows opened through OpenWindow, in order. Num_windows counts them, and do_exit closes them
// last to first.
WINDOW* wnd[10];
int Num_windows = 0;
int MainWindow = 0, SysInfoWindow = 0, WaitWin = 0;
// Slot in wnd of the window whose keys the main loop handles.
int Current_window = 0;
// Nonzero makes do_exit ask whether to save before leaving.
int config_changed = 0;
// While nonzero, do_menu_y draws a title with background bg + 8.
int auto_detecting = 0;
unsigned SaveDrive = 0xFFFFFFFF;
// The working directory at start, set only when ChangeToProgramDirectory actually moved; do_exit
// goes back to it.
std::string SaveDir;
// The test sample; null when it could not be opened.
CFILE* digi_fp = nullptr;

// One row per language in the order of language_menu. id is -1 until the main loop stores the
// gadget index wadd_menu_gadget returns for that entry.
MenuItems MainMenu[3][kMainEntries] = {
    {{-1, "Auto Detect Sound Hardware",
      "Attempts to automatically determine sound hardware installed.", do_auto_detect},
     {-1, "Change Digital Sound Card", "Select the type of sound card to use for digital Sound.",
      do_select_digi},
     {-1, "Test Digital Sound Card", "Test the current digital sound card selection.",
      do_test_digi},
     {-1, "View README file", "View important info on Marvendal.", do_view_readme},
     {-1, "Exit", "Exit the installation program.", do_exit}},
    {{-1, "Détection de l'équipment",
      "Détection automatique de l'équipment audio de votre ordinateur", do_auto_detect},
     {-1, "Configuration du son digital", "Sélectionnez le type de carte pour les sons digitalisés",
      do_select_digi},
     {-1, "Test du son digital", "Teste la carte son choisie pour les sons digitalisés",
      do_test_digi},
     {-1, "Lire le fichier README", "Lire des informations importantes au sujet de Tarvelon",
      do_view_readme},
     {-1, "Quitter", "Quitter le programme d'installation", do_exit}},
    {{-1, "Autoerkennung der Soundkarte",
      "Versucht selbständig die installierte Soundkarte zu erkennen.", do_auto_detect},
     {-1, "Soundkarte wählen", "Wählen Sie die Soundkarte für den digitalen Sound.",
      do_select_digi},
     {-1, "Soundkarte testen", "Testet die derzeitige Einstellung für die digitale Soundkarte.",
      do_test_digi},
     {-1, "README-Datei lesen", "Zeigt wichtige Informationen über Marvendal.", do_view_readme},
     {-1, "Beenden", "Beendet das Installationsprogramm.", do_exit}},
};

const char* const auto_detect_menu[3][2] = {
    {"Continue with Auto Detection", "Return to Main Menu"},
    {"Pousuivre l'auto-détection", "Retourner au menu principal"},
    {"Weiter mit selbständiger Erkennung", "Zurück zum Hauptmenü"}};
const char* const auto_found_menu[3][2] = {
    {"Select this sound card", "Do not use these values"},
    {"Sélectionner cette carte son", "Ne pas utiliser ces valeurs"},
    {"Wähle diese Soundkarte", "Benutze nicht diese Werte"}};
const char* const yes_no_menu[3][2] = {{"Yes", "No"}, {"Oui", "Non"}, {" Ja ", "Nein"}};
const char* const language_menu[3] = {"    English    ", "    Français   ", "    Deutsch    "};

namespace {
Text3 sys_info_str = {" Sound Card Setup ", " Le programme de l'équipment ",
                      " Soundkarte-Information "};
Text3 main_menu_str = {" Main Menu ", " Menu principal ", " Hauptmenü "};
Text3 menu_info_str = {" Description ", " Description ", " Beschreibung "};
Text3 config_changed_str = {"Save changes?", "Sauvegarder les changements?",
                            "Änderungen speichern?"};
Text3 star_str = {"(* means value not required)", "(* pas nécessaire)", "(* nicht nötig)"};
Text3 no_digi_fp_str = {
    "Cannot load/find digital test sample.\nYou will be unable to test digital sound.\n \nPress a "
    "key to continue.",
    "Impossible de trouver la clef d'accès pour le test du son digitalisé.",
    "Sound kann nicht getestet werden -- keine Soundkarte gewählt."};
Text3 wait_str = {"Please wait...", "Veuillez patienter...", "Bitte warten..."};
Text3 none_str = {"None", "Négatif", "Keine"};
Text3 undefined_str = {"Undefined", "Indéfini", "Undefiniert"};
Text3 reversed_str = {"(Channels reversed)", "(Canaux réservés)", "(Kanäle vertauscht)"};
Text3 no_drivers_str = {
    "\nError: HMIDET.386 and/or HMIDRV.386 drivers are not present in current\n       "
    "directory.\n",
    "\nErruer: pas de drivers HMI dans le répertoire actuel.\n",
    "\nFehler: HMI-Treiber nicht im aktuellen Verzeichnis vorhanden.\n"};
Text3 driver_error_str = {"\nHMI Sound Driver: %s\n", "\nHMI Sound Driver: %s\n",
                          "\nHMI Sound Driver: %s\n"};
Text3 notice_str = {"Choose and test the sound card for Marvendal",
                    "Choisissez et testez la carte son pour Marvendal",
                    "Soundkarte für Marvendal wählen und testen"};
constexpr char kProgramBar[] = " Marvendal Setup v%s ";
constexpr char kVersion[] = "1.0";
// SplitLines keeps at most this many lines.
constexpr int kMaxBoxLines = 100;
// Character that fills the main window's background.
constexpr uint8_t kShade = 176;

// Splits a box text at "\n"; empty lines are dropped.
std::vector<std::string> SplitLines(const char* text) {
  std::vector<std::string> lines;
  if (!text) return lines;
  std::string all = text;
  size_t pos = 0;
  // Without a trailing newline, the text after the last "\n" still becomes a line. For example,
  // "a\n\nb" gives "a" and "b".
  while (pos <= all.size() && int(lines.size()) < kMaxBoxLines) {
    size_t nl = all.find('\n', pos);
    std::string line = all.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (!line.empty()) lines.push_back(line);
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return lines;
}

// A box line: centred, or left-aligned at column 1 and padded when it starts with "^".
void PrintBoxLine(WINDOW* w, int row, const std::string& line) {
  // Lines from SplitLines are never empty, so the first character exists; the "^" itself is not
  // printed.
  if (line[0] == '^')
    wprint_row(w, row - 1, line.c_str() + 1);
  else
    wprintc(w, row, line.c_str());
}

int OpenWindow(int x, int y, int w, int h, int fg, int bg, int border, int shadow) {
  // Slots are handed out in order, so the window opened last is wnd[Num_windows - 1].
  int slot = Num_windows++;
  wnd[slot] = wopen(x, y, w, h, fg, bg, border, shadow);
  return slot;
}

// An early end: the terminal is given back first so that the message stays readable, and no
// closing screen follows it.
[[noreturn]] void EarlyEnd(const char* message) {
  // Marks the window system as closed before the terminal is given back.
  winitialized = false;
  TerminalRestore();
  std::printf("%s", message);
  std::fflush(stdout);
  std::exit(1);
}

// The debug channel: the log file the game's own default channel writes, in the program's
// directory. While the program's screen is up nothing else may write to the terminal, so what
// libraries print on the error output (the audio library's complaints about a device it cannot
// open) goes there; without the file it goes nowhere.
constexpr char kDebugLog[] = "u5.dbg";

void SendErrorOutputToDebugLog() {
  // Truncated on each run.
  int fd = open(kDebugLog, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  // Flushed first so that error output already buffered reaches the old target.
  std::fflush(stderr);
  dup2(fd, STDERR_FILENO);
  // The descriptor stays open as the error output after dup2.
  close(fd);
}

void ChangeToProgramDirectory(const char* programPath) {
  std::string dir = programPath ? programPath : "";
  size_t slash = dir.find_last_of('/');
  // A path with no slash leaves the directory as it is.
  dir = slash == std::string::npos ? std::string() : dir.substr(0, slash);
  if (dir.empty()) return;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return;
  // With program /games/m/setup started from /home, the program moves to /games/m and SaveDir
  // becomes /home; from /games/m itself, SaveDir stays empty.
  if (dir != cwd && chdir(dir.c_str()) == 0) SaveDir = cwd;
}
}  // namespace

int file_exists(const char* name) {
  CFILE* f = cfopen(name, "rb");
  if (!f) return 0;
  cfclose(f);
  return 1;
}

// Returns the row of id in DigiSupportedIDs, searching up to the end mark. It returns 0 both when
// id is absent and when id is in the first row.
int IsSupported(int32_t id) {
  for (int i = 0; DigiSupportedIDs[i].id != kEndOfCards; ++i)
    if (DigiSupportedIDs[i].id == uint32_t(id)) return i;
  return 0;
}

void PrintMainWindow() {
  WINDOW* w = wnd[MainWindow];
  // Every row but the top one is filled with kShade, in colour 9 on 1.
  for (int y = 1; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x) displ(w, x, y, kShade, 9 + 16 * 1);
}

void PrintSysInfo() {
  WINDOW* w = wnd[SysInfoWindow];
  clear_window(w);
  // A "*" stays in place of any value that is not known.
  char port[16] = "*", irq[16] = "*", dma[16] = "*";
  const char* card = Lang(none_str);
  if (DigiNum != 0) {
    int row = -1;
    // Only the kCardRows listed rows are searched; a DigiNum not among them shows as Undefined,
    // with all three values "*".
    for (int i = 0; i < kCardRows; ++i)
      if (DigiSupportedIDs[i].id == uint32_t(DigiNum)) {
        row = i;
        break;
      }
    if (row >= 0) {
      card = DigiSupportedIDs[row].name;
      // The port is shown in hex; the IRQ only when it is positive.
      std::snprintf(port, sizeof port, "%x", unsigned(int(PortNum)));
      if (IrqNum > 0) std::snprintf(irq, sizeof irq, "%d", IrqNum);
      std::snprintf(dma, sizeof dma, "%d", DmaNum);
    } else {
      card = Lang(undefined_str);
    }
  }
  wprintc(w, 2, card);
  wprintc(w, 4, "Port   IRQ   DMA");
  char values[64];
  std::snprintf(values, sizeof values, " %-3s    %-2s    %-2s", port, irq, dma);
  wprintc(w, 5, values);
  int row = 6;
  if (Config_channels_reversed) wprintc(w, row++, Lang(reversed_str));
  // The note appears whenever at least one value shows "*".
  if (!std::strcmp(port, "*") || !std::strcmp(irq, "*") || !std::strcmp(dma, "*"))
    wprintc(w, row, Lang(star_str));
}

int do_info_win(const char* str, int fg, int bg, int border, int shadow, int can_escape) {
  std::vector<std::string> lines = SplitLines(str);
  int longest = 0;
  for (const std::string& l : lines) longest = std::max(longest, int(l.size()));
  int w = longest + 2;
  int n = int(lines.size());
  // Centred on the longest line; the box is four columns wider and three rows taller than the
  // text.
  WINDOW* box = wopen((screen_width - w) / 2, (screen_height - n) / 2, w + 4, n + 3, fg, bg,
                      border, shadow);
  for (int j = 0; j < n; ++j) PrintBoxLine(box, j + 1, lines[j]);
  whide_cursor(box);
  display_window(box);
  int key;
  // Waits for any key at all.
  while ((key = key_inkey()) == 0) {
  }
  wclose(box);
  // 1 only for ESC, and only when can_escape is set.
  return key == KEY_ESC && can_escape ? 1 : 0;
}

int do_menu_y(int fg, int bg, const char* title, const char* header, int num_items,
              const char* const* items, int can_escape, int def, int y) {
  std::vector<std::string> lines = SplitLines(header);
  int hl = int(lines.size());
  int longest = title ? int(std::strlen(title)) : 0;
  for (const std::string& l : lines) longest = std::max(longest, int(l.size()));
  for (int i = 0; i < num_items; ++i) longest = std::max(longest, int(std::strlen(items[i])));
  int w = longest + 2;
  // Header lines plus items plus 5 rows, two fewer without a header: 1 header line and 2 items
  // give 8.
  int height = hl + num_items + 5 - (hl == 0 ? 2 : 0);
  WINDOW* box = wopen((screen_width - w) / 2, y, w + 4, height, fg, bg, 1, 1);
  display_window(box);
  if (title) {
    if (auto_detecting) wsetcolor(box, fg, bg + 8);
    wprintc(box, 0, title);
    wsetcolor(box, fg, bg);
  }
  for (int k = 0; k < hl; ++k) PrintBoxLine(box, k + 1, lines[k]);
  for (int k = 0; k < num_items; ++k)
    wadd_menu_gadget(box, 1, box->height - (num_items - k) - 2, const_cast<char*>(items[k]), 1);
  if (def >= 0 && def < num_items) box->citem = int16_t(def);
  window_process(box, -1);
  int key;
  for (;;) {
    key = key_inkey();
    // Without can_escape, ESC is ignored.
    if (key == KEY_ESC && !can_escape) continue;
    window_process(box, key);
    if (key == KEY_ENTER || key == KEY_ESC) break;
  }
  // The first item whose gadget value is set; -1 on ESC or when none is set.
  int result = -1;
  if (key != KEY_ESC)
    for (int k = 0; k < num_items; ++k)
      if (box->gadgets[k].value) {
        result = k;
        break;
      }
  wclose(box);
  return result;
}

int do_menu(int fg, int bg, const char* title, const char* header, int num_items,
            const char* const* items, int can_escape, int def) {
  // Vertically centred on the header's line count.
  return do_menu_y(fg, bg, title, header, num_items, items, can_escape, def,
                   (screen_height - int(SplitLines(header).size())) / 2);
}

void do_exit() {
  if (config_changed) {
    const char* items[2] = {Cp437(yes_no_menu[Language][0]), Cp437(yes_no_menu[Language][1])};
    // ESC cancels the exit and returns to the main loop; "Yes" saves before leaving.
    int answer = do_menu(15, 4, nullptr, Lang(config_changed_str), 2, items, 1, -1);
    if (answer < 0) return;
    if (answer == 0) WriteConfigFile();
  }
  cfclose(digi_fp);
  digi_fp = nullptr;
  // Closed in reverse order of opening.
  while (Num_windows > 0) {
    --Num_windows;
    wclose(wnd[Num_windows]);
    wnd[Num_windows] = nullptr;
  }
  // Back to the start directory; should it be gone, the program ends where it is.
  if (!SaveDir.empty() && chdir(SaveDir.c_str()) != 0) SaveDir.clear();
  // Ends the program here, so the return after the main loop is reached only when the exit is
  // cancelled.
  std::exit(0);
}

int SetupMain(int argc, char** argv) {
  std::string error;
  // No window exists yet, so the error goes plainly to the error output.
  if (!TerminalOpen(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // Unbuffered, so output appears at once.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  // A run starts from the initial state, whatever an earlier run in this process left.
  Language = 0;
  Num_windows = 0;
  config_changed = 0;
  auto_detecting = 0;
  SaveDrive = 0xFFFFFFFF;
  SaveDir.clear();
  digi_fp = nullptr;
  // Services come before the windows; the directory change comes before the debug log and the
  // driver checks, so both are found in the program's directory.
  cfile_init();
  dpmi_init(0);
  key_init();
  winit();
  ChangeToProgramDirectory(argc > 0 ? argv[0] : nullptr);
  SendErrorOutputToDebugLog();
  // Both driver files must be present, or the program ends with a message.
  if (!file_exists("HMIDET.386") || !file_exists("HMIDRV.386")) EarlyEnd(Lang(no_drivers_str));
  if (int code = sosDIGIDetectInit(""); code != 0) {
    char message[256];
    std::snprintf(message, sizeof message, Lang(driver_error_str), sosGetErrorString(code));
    EarlyEnd(message);
  }
  // Settings are read before the panel shows them.
  ReadConfigFile();

  const int W = screen_width, H = screen_height;
  MainWindow = OpenWindow(0, 0, W, H, 7, 1, 0, 0);
  SysInfoWindow = OpenWindow(42, 3, W - 44, 10, 15, 1, 1, 1);
  int menu = OpenWindow(4, 3, 36, 10, 15, 1, 1, 1);
  int description = OpenWindow(2, H - 8, W - 2, 4, 15, 1, 1, 1);

  PrintMainWindow();
  whide_cursor(wnd[MainWindow]);
  display_window(wnd[MainWindow]);
  wsetcolor(wnd[MainWindow], 15, 1);
  char bar[64];
  std::snprintf(bar, sizeof bar, kProgramBar, kVersion);
  wprintc_bar(wnd[MainWindow], 0, bar);
  wprintc_bar(wnd[MainWindow], H - 1, Lang(notice_str));
  Language = 0;

  const char* wait = Lang(wait_str);
  int waitLen = int(std::strlen(wait));
  // The wait box is the last window opened, so closing it and lowering Num_windows frees its slot
  // for reuse.
  WaitWin = OpenWindow((W - waitLen) / 2, H / 2 + 1, waitLen + 6, 4, 15, 4, 1, 1);
  wprintc(wnd[WaitWin], 1, wait);
  display_window(wnd[WaitWin]);
  digi_fp = cfopen("testdigi.raw", "rb");
  // A missing sample is reported, and setup goes on without it.
  if (!digi_fp) do_info_win(Lang(no_digi_fp_str), 15, 4, 1, 1, 0);
  wclose(wnd[WaitWin]);
  wnd[WaitWin] = nullptr;
  --Num_windows;

  display_window(wnd[SysInfoWindow]);
  display_window(wnd[menu]);
  display_window(wnd[description]);
  wprintc(wnd[SysInfoWindow], 0, Lang(sys_info_str));
  wprintc(wnd[menu], 0, Lang(main_menu_str));
  wprintc(wnd[description], 0, Lang(menu_info_str));

  MenuItems* entries = MainMenu[Language];
  // Each entry keeps its gadget index so the loop can find the gadget that was chosen.
  for (int i = 0; i < kMainEntries; ++i)
    entries[i].id = wadd_menu_gadget(wnd[menu], 1, 2 + i, const_cast<char*>(Cp437(entries[i].item)), 1);
  PrintSysInfo();
  Current_window = menu;
  // Key 0 lets the menu set its current item, which decides the first description shown.
  window_process(wnd[menu], 0);
  int shown = wnd[menu]->citem;
  wprintc(wnd[description], 1, Cp437(entries[shown].desc));
  key_flush();

  int key;
  do {
    WINDOW* m = wnd[Current_window];
    // The description changes only when the highlight moves.
    if (m->citem != shown) {
      shown = m->citem;
      clear_window(wnd[description]);
      wprintc(wnd[description], 1, Cp437(entries[shown].desc));
    }
    key = key_inkey();
    window_process(m, key);
    for (int i = 0; i < kMainEntries; ++i) {
      GADGET& g = m->gadgets[entries[i].id];
      if (!g.value) continue;
      // The chosen routine runs with the description window hidden. Resetting the value afterwards
      // makes each choice run once.
      hide_window(wnd[description]);
      entries[i].func();
      display_window(wnd[description]);
      Current_window = menu;
      g.value = 0;
      // After a detection that picked a card, the highlight moves two entries down, onto the test
      // entry.
      if (i == 0 && DigiNum > 0) {
        window_process(wnd[menu], KEY_DOWN);
        window_process(wnd[menu], KEY_DOWN);
      }
    }
  } while (key != KEY_ESC);
  // ESC in the main menu ends here.
  do_exit();
  return 0;
}

}  // namespace setup
