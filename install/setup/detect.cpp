/*
 * Lets the user set the setup program's sound card, port, IRQ and DMA, and test them. Automatic
 * detection first looks for a codec driver named in the machine's start-up files and reads its INI
 * values; failing that, it walks the sound kit's detection. Manual choice runs a small state
 * machine over card, port, IRQ and DMA menus, where Esc steps back. Both paths write DigiNum,
 * PortNum, IrqNum and DmaNum and set config_changed. The test starts the kit's timer and digital
 * systems once per process (digi_global_init) and a driver per test (digi_init), plays one sample
 * at centre, left and right, and closes the driver before freeing the sample.
 */
#include "install/setup/detect.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "install/setup/config.h"
#include "install/setup/services.h"
#include "install/setup/setup.h"
#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/ports.h"
#include "platform/soundkit.h"

namespace setup {

// The final entry, with kEndOfCards and a null name, is a sentinel; RowOfId searches only the
// first kCardRows rows. Row 0, with id 0, clears the card in do_select_digi.
const device_info DigiSupportedIDs[kCardRows + 1] = {
    {0x0000, "None", {}},
    {0xE007, "Adlib Gold", {}},
    {0xE200, "Crystal Lake", {}},
    {0xE01E, "Ensoniq Soundscape", {}},
    {0xE01A, "ESS 488/688 Audiodrive", {}},
    {0xE024, "Gravis Ultrasound", {}},
    {0xE028, "Gravis Ultrasound Max", {}},
    {0xE00C, "Microsoft Sound System", {}},
    {0xE006, "Pro Audio Spectrum/16", {}},
    {0xE021, "Roland RAP-10", {}},
    {0xE000, "Sound Blaster", {}},
    {0xE001, "Sound Blaster Pro", {}},
    {0xE018, "Sound Blaster 16/AWE32", {}},
    {0xE002, "Sound Master II", {}},
    {kEndOfCards, nullptr, {}},
};

// Digi_initialized: a test's driver and timer event are running, so digi_close has something to
// undo. dgi_initialized: the kit's timer and digital systems are running.
int Digi_initialized = 0;
int dgi_initialized = 0;

namespace {
Text3 digi_card_title_str = {" Select Sound Card ", " Sélectionnez la carte son ",
                             " Wähle Soundkarte "};
Text3 warning_warning_str = {" Please Note! ", " Attention! ", " Achtung! "};
Text3 avail_ports_str = {" Select Port ", " Sélectionnez le port ", " Port wählen "};
Text3 avail_irqs_str = {" Select IRQ ", " Sélectionnez l'IRQ ", " IRQ wählen "};
Text3 avail_dmas_str = {" Select DMA ", " Sélectionnez l'DMA ", " DMA wählen "};
Text3 looking_str = {"Detecting Sound Card", "Recherche d'une carte son",
                     "Suchen nach der Soundkarte"};
Text3 not_found_str = {
    "A sound card was not detected.  Hit Enter to return to main menu",
    "Pas de carte son détectée. Appuyer sur ENTREE pour revenir au menu principal",
    "Eine Soundkarte wurde nicht gefunden.  Drücken Sie Return."};
Text3 settings_error_str = {
    "Error getting device settings.  Please enter sound card values manually.",
    "Erreur dans la recherche des adresses. ",
    "Fehler beim Abfragen der Geräteeinstellungen.  Bitte die Einstellungen der Soundkarte "
    "manuell eingeben."};
Text3 no_digi_card_str = {"No sound card was selected.  Cannot test.",
                          "Test impossible -- Pas de carte sélectionnée.",
                          "Sound kann nicht getestet werden -- keine Soundkarte gewählt."};
Text3 auto_found_str = {"^Auto detection found the following:\n \n",
                        "^L'auto-détection a trouvé les valeurs suivantes:\n",
                        "^Selbständiges Erkennen fand folgendes:\n \n"};
Text3 auto_detect_warn_str = {
    "^Auto detection of hardware may cause your computer\n^to lock up.  If you choose to "
    "continue and your\n^computer hangs, reboot and then select your sound\n^card manually.\n \n",
    "^L'auto-détection de votre équipement audio peut entraîner\n^un arrêt de votre ordunateur. "
    "Si vous choisissez de continuer\n^et que votre ordinateur s'arrête, redémarrez-le et "
    "effectuez les\n^configurations sonores et musicales manuellement.\n \n",
    "^Selbständiges Erkennen der Hardware kann Ihren Computer\n^zum Absturz bringen.  Wenn Sie "
    "nun fortfahren und Ihr Computer\n^abstürzt, starten Sie ihn bitte erneut und wählen "
    "die\n^Soundkarte manuell aus.\n \n"};
Text3 esc_str = {"Hit ESC to stop testing", "ECHAP: arrêter le test", "Test mit ESC abbrechen"};
Text3 center_test = {"Testing center channel...", "Test du canal central...",
                     "Test: Mittlerer Kanal..."};
Text3 left_test = {"Testing left channel...", "Test du canal gauche...", "Test: Linker Kanal..."};
Text3 right_test = {"Testing right channel...", "Test du canal droit...",
                    "Test: Rechter Kanal..."};
const char* const sound_test_menu[3][3] = {
    {"Accept values and return to main menu", "Reverse channels", "Play sound samples again"},
    {"Accepter les valeurs et retourner au menu", "Inverser les canaux",
     "Rejourer les échantillons sonores"},
    {"Werte akzeptieren und zurück zum Hauptmenu", "Kanäle umkehren", "Soundtest wiederholen"}};
Text3 sound_test_hdr = {
    "Done testing sound samples.  If you did not hear\nthe left and right channel tests on the "
    "appropriate\nside, reverse the channels.  If you did not hear\nany sound at all, you have "
    "not chosen the correct\nsound card.\n",
    "Test sonore terminé.  Si vous n'avez pas entendu les tests\ndu canal droit et gauche du côté "
    "qui convient inversez les\ncanaux.  Si vous n'avez entendu aucun son, vous n'avez "
    "pas\nchoisi la carte sonore qui convient.\n",
    "Soundtest abgeschlossen. Wenn rechter und linker\nKanal auf der falschen Seite zu hören "
    "waren,\nkehren Sie die Kanäle um. War gar kein Sound zu\nhören, haben Sie nicht die "
    "korrekte Soundkarte\ngewählt.\n"};
Text3 driver_error_str = {"HMI Sound Driver: %s\n", "Driver son HMI: %s\n",
                          "HMI-Soundtreiber: %s\n"};
Text3 memory_error_str = {
    "Error: Cannot allocate %d bytes to play digital sound test.",
    "Erreur: Impossible d'allouer %d octets pour tester le son numérisé.",
    "Fehler: Kann keine %d Bytes für Digitalsoundtest zuteilen."};

constexpr int digi_driver_rate = 22050;
constexpr int digi_dma_buffersize = 4096;
constexpr int digi_timer_rate = 9943;  // 1193180 / 9943 = 120 interrupts a second
constexpr uint16_t kEventRate = uint16_t(kTimerInputHz / digi_timer_rate);

// Set by digi_test_sound and read by digi_init. The board has already been changed from
// kCrystalLakeId to kSoundSystemId at that point.
uint32_t digi_driver_board = 0;
int digi_driver_port = 0, digi_driver_irq = 0, digi_driver_dma = 0;
int32_t hSOSDriverHandle = -1;
int32_t hTimerEventHandle = -1;

void ShowDriverError(int code) {
  char message[256];
  std::snprintf(message, sizeof message, Lang(driver_error_str), sosGetErrorString(code));
  do_info_win(message, 15, 4, 1, 1, 0);
}

// -1 for an id the table lacks.
int RowOfId(uint32_t id) {
  for (int i = 0; i < kCardRows; ++i)
    if (DigiSupportedIDs[i].id == id) return i;
  return -1;
}

// A kit list (ended by -1), at most kMaxListEntries values.
std::vector<int> ListOf(const int16_t* list) {
  std::vector<int> values;
  // Stops at the -1 end mark, at a null list or at kMaxListEntries values, whichever comes first.
  for (int i = 0; list && list[i] != -1 && int(values.size()) < kMaxListEntries; ++i)
    values.push_back(list[i]);
  return values;
}

enum class ListKind { Port, Irq, Dma };

// The entry highlighted at first: the current setting, or the card's usual value.
int DefaultIndex(const std::vector<int>& values, ListKind kind, uint32_t id, int current,
                 int start) {
  int usual = -1;        // a value that wins for this card over the current setting
  int ifNothing = -1;    // a value taken when nothing else gave a default
  bool soundBlaster = id == 0xE000 || id == 0xE001;
  switch (kind) {
    case ListKind::Port:
      if (soundBlaster) usual = 0x220;
      if (id == 0xE018) ifNothing = 0x220;
      if (id == 0xE01E) ifNothing = 0x330;
      break;
    case ListKind::Irq:
      if (soundBlaster) usual = 5;
      if (id == 0xE018) ifNothing = 5;
      break;
    case ListKind::Dma:
      if (soundBlaster) usual = 1;
      if (id == 0xE018) ifNothing = 5;
      break;
  }
  int def = start;
  for (int k = 0; k < int(values.size()); ++k) {
    int v = values[size_t(k)];
    if (current > 0 && v == current && def == -1) {
      def = k;
    } else {
      if (v == usual) def = k;
      if (v == ifNothing && def == -1) def = k;
    }
  }
  return def;
}

// A list menu: the index chosen, -1 for Esc.
int ListMenu(const Text3& title, const std::vector<int>& values, const char* format, int def) {
  // All strings are built before any pointer is taken: growing texts could move the strings'
  // buffers and leave earlier c_str pointers dangling.
  std::vector<std::string> texts;
  for (int v : values) {
    char buf[16];
    std::snprintf(buf, sizeof buf, format, v);
    texts.emplace_back(buf);
  }
  std::vector<const char*> items;
  for (const std::string& t : texts) items.push_back(t.c_str());
  return do_menu(15, 4, Lang(title), nullptr, int(items.size()), items.data(), 1, def);
}

void Wait(uint64_t ms) { ClockSleepNs(ms * 1000000ull); }

// Plays the sample once; false when Esc ended it.
bool PlayAndWait(uint8_t* sample, int length, uint32_t pan) {
  int32_t handle = digi_play_raw_sample(sample, length, pan);
  for (;;) {
    // The loop polls until the sample ends. Esc returns at once while the sample may still be
    // playing; digi_close stops it later.
    if (sosDIGISampleDone(hSOSDriverHandle, handle)) break;
    if (key_inkey() == KEY_ESC) return false;
  }
  // Half a second of silence separates the samples.
  Wait(500);
  return true;
}

// The line of a start-up file that loads the codec's driver gives its directory.
std::string SearchStartupFile(FILE* f) {
  char line[128];
  while (std::fgets(line, sizeof line, f)) {
    // Letters are lowercased in place so that "CSACMOD" matches. strip_white is used only for the
    // rem and label test; the search covers the whole line.
    for (char* c = line; *c; ++c)
      if (*c >= 'A' && *c <= 'Z') *c = char(*c + 32);
    line[std::strcspn(line, "\r\n")] = 0;
    const char* start = strip_white(line);
    // Lines starting with "rem" or ":" are skipped.
    if (!std::strncmp(start, "rem", 3) || start[0] == ':') continue;
    const char* match = std::strstr(line, "csacmod");
    if (!match) continue;
    const char* word = match;
    while (word > line && word[-1] != ' ' && word[-1] != '\t' && word[-1] != '=') --word;
    size_t end = size_t(match - word);
    while (word[end] && word[end] != ' ' && word[end] != '\t') ++end;
    std::string text(word, end);
    size_t slash = text.find_last_of('\\');
    // A match with no backslash gives no directory, and the search goes on to the next line.
    if (slash == std::string::npos) continue;
    std::string dir = text.substr(0, slash + 1);
    if (dir.size() < 2 || dir[1] != ':') dir = "C:" + dir;
    return dir;
  }
  return {};
}
}  // namespace

// ---- Crystal Lake.

const char* strip_white(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return text;
}

std::string have_crystal_driver() {
  // autoexec.bat is read only when config.sys opens but names no driver; a config.sys that cannot
  // be opened ends the search empty.
  FILE* f = DosMachineOpen("c:/config.sys");
  if (!f) return {};
  std::string dir = SearchStartupFile(f);
  std::fclose(f);
  if (!dir.empty()) return dir;
  f = DosMachineOpen("c:/autoexec.bat");
  if (!f) return {};
  dir = SearchStartupFile(f);
  std::fclose(f);
  return dir;
}

const char* INI_find_value(const char* dir, const char* section, const char* key,
                           const char* def) {
  // Static, because the returned value points into this buffer. It stays valid only until the next
  // call, so each caller converts the value first.
  static char line[132];
  bool open = false;  // the wanted section is open
  for (const std::string& name : DosMachineList(dir, "*.ini")) {
    FILE* f = DosMachineOpen(name.c_str());
    if (!f) continue;
    while (std::fgets(line, sizeof line, f)) {
      line[std::strcspn(line, "\r\n")] = 0;
      // Text after ';' is dropped before any matching.
      line[std::strcspn(line, ";")] = 0;
      if (char* bracket = std::strchr(line, '[')) {
        // Another header after the wanted section ends the search in this file.
        if (open) break;
        char* close = std::strchr(bracket + 1, ']');
        if (close) *close = 0;
        open = strcasecmp(bracket + 1, section) == 0;
        continue;
      }
      if (!open) continue;
      char* eq = std::strchr(line, '=');
      if (!eq) continue;
      *eq = 0;
      if (strcasecmp(line, key) == 0) {
        std::fclose(f);
        // The value is the rest of the line after '=', taken as written.
        return eq + 1;
      }
    }
    std::fclose(f);
  }
  return def;
}

int find_other_cards(int* port, int* irq, int* dma) {
  std::string dir = have_crystal_driver();
  if (dir.empty()) return 0;
  *port = int(std::strtol(INI_find_value(dir.c_str(), "WSS", "PORT", "0x530"), nullptr, 16));
  *irq = std::atoi(INI_find_value(dir.c_str(), "WSS", "IRQ", "9"));
  *dma = std::atoi(INI_find_value(dir.c_str(), "WSS", "PDRQ", "1"));
  return int(kCrystalLakeId);
}

void CrystalLakeWriteMCP(uint16_t mc_addr, uint8_t mc_data) {
  // Each access to a codec register is preceded by writing kCodecAccessByte to kPortCodecAccess.
  // The setters read the mode register and change only its top bit, 0x80: clear in
  // CrystalLakeSetSB, set in CrystalLakeSetWSS.
  PortOut(kPortCodecAccess, kCodecAccessByte);
  PortOut(mc_addr, mc_data);
}

uint8_t CrystalLakeReadMCP(uint16_t mc_addr) {
  PortOut(kPortCodecAccess, kCodecAccessByte);
  return PortIn(mc_addr);
}

void CrystalLakeSetSB() {
  CrystalLakeWriteMCP(kPortCodecMode, uint8_t(CrystalLakeReadMCP(kPortCodecMode) & 0x7F));
}

void CrystalLakeSetWSS() {
  CrystalLakeWriteMCP(kPortCodecMode, uint8_t(CrystalLakeReadMCP(kPortCodecMode) | 0x80));
}

// ---- Automatic detection.

void do_auto_detect() {
  // Pending output is flushed before the full-screen menu draws.
  std::fflush(nullptr);
  const char* items[2] = {Cp437(auto_detect_menu[Language][0]),
                          Cp437(auto_detect_menu[Language][1])};
  auto_detecting = 1;
  int go = do_menu(15, 1, Lang(warning_warning_str), Lang(auto_detect_warn_str), 2, items, 1, -1);
  auto_detecting = 0;
  // Only the first item, index 0, goes on with detection.
  if (go != 0) return;

  const char* looking = Lang(looking_str);
  int len = int(std::strlen(looking));
  WINDOW* box = wopen((screen_width - len) / 2, screen_height / 2 - 1, len + 2, 3, 15, 8, 0, 0);
  wprintf_at(box, 1, 1, "%s", looking);
  whide_cursor(box);
  display_window(box);

  int row = -1, port = 0, irq = 0, dma = 0;
  // A driver named in the start-up files is taken without asking the kit. The searching box is
  // closed on both paths before any other box opens.
  if (find_other_cards(&port, &irq, &dma)) {
    row = RowOfId(kCrystalLakeId);
    wclose(box);
  } else {
    SosCapabilities caps{};
    uint32_t word = 0;
    int code = sosDIGIDetectFindFirst(&caps, &word);
    // Devices are skipped until IsSupported gives a nonzero row. A nonzero code, including
    // kSosDriverNotFound at the end of the list, stops the walk.
    while (code == 0 && !IsSupported(int32_t(caps.wDeviceID)))
      code = sosDIGIDetectFindNext(&caps, &word);
    wclose(box);
    if (code == kSosDriverNotFound) {
      do_info_win(Lang(not_found_str), 15, 4, 1, 1, 1);
      return;
    }
    if (code != 0) {
      ShowDriverError(code);
      return;
    }
    SosHardware hw{};
    if (sosDIGIDetectGetSettings(&hw) != 0) {
      do_info_win(Lang(settings_error_str), 15, 4, 1, 1, 1);
      return;
    }
    row = IsSupported(int32_t(caps.wDeviceID));
    port = int(hw.wPort);
    // When bit 0 of caps.wFlags is set, the IRQ is stored as -1 and shown as "*".
    irq = (caps.wFlags & 1) ? -1 : int(hw.wIRQ);
    dma = int(hw.wDMA);
  }

  char irqText[16] = "*";
  if (irq > 0) std::snprintf(irqText, sizeof irqText, "%d", irq);
  char header[256];
  std::snprintf(header, sizeof header, "%s \n %s (Port: %x, IRQ: %s, DMA: %d) \n",
                Lang(auto_found_str), DigiSupportedIDs[row].name, unsigned(port), irqText, dma);
  const char* found[2] = {Cp437(auto_found_menu[Language][0]),
                          Cp437(auto_found_menu[Language][1])};
  // Only the first item accepts the found values; anything else leaves the settings untouched.
  if (do_menu(15, 4, nullptr, header, 2, found, 0, -1) != 0) return;
  DigiNum = int32_t(DigiSupportedIDs[row].id);
  PortNum = int16_t(port);
  IrqNum = int16_t(irq);
  DmaNum = int16_t(dma);
  config_changed = 1;
  PrintSysInfo();
}

// ---- Manual choice.

void do_select_digi() {
  const char* names[kCardRows];
  for (int i = 0; i < kCardRows; ++i) names[i] = DigiSupportedIDs[i].name;
  // The current card is highlighted when one is set; otherwise no row is.
  int cardDef = DigiNum > 0 ? RowOfId(uint32_t(DigiNum)) : -1;
  for (;;) {
    int row = do_menu(15, 4, Lang(digi_card_title_str), nullptr, kCardRows, names, 1, cardDef);
    if (row < 0) return;
    // Remembered so that backing out of the port step highlights the same card again.
    cardDef = row;
    uint32_t id = DigiSupportedIDs[row].id;
    // "None" clears only DigiNum; the port, IRQ and DMA values stay as they were.
    if (id == 0) {
      DigiNum = 0;
      config_changed = 1;
      PrintSysInfo();
      return;
    }
    SosCapabilities caps{};
    // kCrystalLakeId uses kSoundSystemId's capabilities. A kit error shows its box and returns to
    // the card menu.
    if (int code = sosDIGIDetectGetCaps(id == kCrystalLakeId ? kSoundSystemId : id, &caps)) {
      ShowDriverError(code);
      continue;
    }
    const std::vector<int> ports = ListOf(caps.lpPortList), irqs = ListOf(caps.lpIRQList),
                           dmas = ListOf(caps.lpDMAList);
    // Esc steps back: from port to the card list, from IRQ to port, and from DMA to IRQ when an
    // IRQ was set, else to port, else to the card list.
    enum { kPort, kIrq, kDma, kDone, kCards } step = kPort;
    int port = -1, irq = -1, dma = -1;
    int portDef = -1, irqDef = -1;
    while (step != kDone && step != kCards) {
      if (step == kPort) {
        if (ports.empty()) {
          port = -1;
        } else if (id == 0xE007) {
          port = 0x388;
        } else if (ports.size() == 1) {
          port = ports[0];
        } else {
          int k = ListMenu(avail_ports_str, ports, "  %x",
                           DefaultIndex(ports, ListKind::Port, id, PortNum, portDef));
          if (k < 0) {
            step = kCards;
            continue;
          }
          portDef = k;
          port = ports[size_t(k)];
        }
        step = kIrq;
      } else if (step == kIrq) {
        // With fewer than two IRQs no menu is shown: the single value, or -1 when there is none.
        if (irqs.size() < 2) {
          irq = irqs.empty() ? -1 : irqs[0];
        } else {
          int k = ListMenu(avail_irqs_str, irqs, "  %d",
                           DefaultIndex(irqs, ListKind::Irq, id, IrqNum, irqDef));
          if (k < 0) {
            // The port step shows its menu again only when it has two or more ports; otherwise it
            // passes straight back to IRQ.
            step = kPort;
            continue;
          }
          irqDef = k;
          irq = irqs[size_t(k)];
        }
        step = kDma;
      } else {
        if (dmas.empty()) {
          dma = -1;
          step = kDone;
          continue;
        }
        int k = ListMenu(avail_dmas_str, dmas, "  %d",
                         DefaultIndex(dmas, ListKind::Dma, id, DmaNum, -1));
        if (k >= 0) {
          dma = dmas[size_t(k)];
          step = kDone;
        } else if (irq != -1) {
          step = kIrq;
        } else {
          // With no IRQ, the DMA step backs up to the port menu when there was one, otherwise to
          // the card list.
          step = ports.size() >= 2 ? kPort : kCards;
        }
      }
    }
    // Backing out to the card list discards this pass's choices and keeps cardDef.
    if (step == kCards) continue;
    DigiNum = int32_t(id);
    PortNum = int16_t(port);
    IrqNum = int16_t(irq);
    DmaNum = int16_t(dma);
    config_changed = 1;
    PrintSysInfo();
    return;
  }
}

// ---- The test.

void do_test_digi() {
  if (DigiNum <= 0) {
    do_info_win(Lang(no_digi_card_str), 15, 4, 1, 1, 0);
    return;
  }
  // The value before the test is kept so that a reversal chosen during the test marks the
  // configuration as changed.
  uint8_t reversed = Config_channels_reversed;
  digi_test_sound(DigiNum, PortNum, IrqNum, DmaNum);
  if (Config_channels_reversed != reversed) {
    PrintSysInfo();
    config_changed = 1;
  }
}

void digi_global_close() {
  // Safe to call twice because of the flag. It also runs at exit through the atexit registration
  // made in digi_global_init.
  if (!dgi_initialized) return;
  sosDIGIUnInitSystem();
  sosTIMERUnInitSystem(0);
  timer_set_function(nullptr);
  timer_set_rate(65536);
  dgi_initialized = 0;
}

void digi_global_init() {
  // The static flag registers the exit handler once per process, even when init and close
  // alternate across several tests.
  if (dgi_initialized) return;
  dgi_initialized = 1;
  sosTIMERInitSystem(0, 1);
  timer_init();
  timer_set_rate(digi_timer_rate);
  timer_set_function(sosTIMERHandler);
  sosDIGIInitSystem("", 0);
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(digi_global_close);
  }
}

namespace {
// A driver that did not start: its box, and the kit's systems stopped, so that the next test
// starts them again.
int DriverStartFailed(int code) {
  ShowDriverError(code);
  digi_global_close();
  return 1;
}
}  // namespace

int digi_init() {
  // No board, or a board that is 0 as a signed value, gives 1 before anything starts.
  if (int32_t(digi_driver_board) < 1) return 1;
  sosTIMERInitSystem(0, 1);
  timer_set_rate(digi_timer_rate);
  timer_set_function(sosTIMERHandler);
  SosHardware hw{uint32_t(digi_driver_port), uint32_t(digi_driver_irq),
                 uint32_t(digi_driver_dma), 0};
  SosInitDriver init{};
  init.wBufferSize = digi_dma_buffersize;
  init.lpBuffer = nullptr;
  // The driver allocates its own 4096-byte DMA buffer and mixes at 22050 Hz.
  init.wAllocateBuffer = 1;
  init.wSampleRate = digi_driver_rate;
  init.wParam = 19;
  if (int code = sosDIGIInitDriver(digi_driver_board, &hw, &init, &hSOSDriverHandle))
    return DriverStartFailed(code);
  // The fill handler exists only after sosDIGIInitDriver has set init.lpFillHandler, so the event
  // is registered second. When that fails, the driver is closed before the kit's systems are.
  if (int code = sosTIMERRegisterEvent(kEventRate, init.lpFillHandler, &hTimerEventHandle)) {
    sosDIGIUnInitDriver(hSOSDriverHandle, 1, 1);
    return DriverStartFailed(code);
  }
  // Set only after both steps succeed, so digi_close undoes only a complete start.
  Digi_initialized = 1;
  return 0;
}

void digi_close() {
  if (!Digi_initialized) return;
  sosTIMERRemoveEvent(hTimerEventHandle);
  sosDIGIUnInitDriver(hSOSDriverHandle, 1, 1);
  Digi_initialized = 0;
}

int32_t digi_play_raw_sample(uint8_t* sample, int length, uint32_t angle) {
  // 0 while no driver runs.
  if (!Digi_initialized) return 0;
  SosStartSample s{};
  s.lpSamplePtr = sample;
  s.dwSampleSize = uint32_t(length);
  s.wLoopCount = 0;
  s.wChannel = kSosChannelMono;
  s.wVolume = 0x7FFF;
  s.wSampleID = 0;
  s.lpCallback = nullptr;
  s.wSampleFlags = 0x380;
  s.wSamplePanLocation = angle;
  s.wSamplePanSpeed = 0;
  return sosDIGIStartSample(hSOSDriverHandle, &s);
}

// Does nothing.
void digi_set_volume(int, int) {}

void digi_test_sound(int32_t digi_id, int digi_port, int digi_irq, int digi_dma) {
  uint32_t id = uint32_t(digi_id);
  if (id == kCrystalLakeId) {
    static bool restoreRegistered = false;
    // When the mode's top bit is clear at the first test, CrystalLakeSetSB is registered to run at
    // exit and clear it again. The codec is then switched and driven as kSoundSystemId.
    if (!(CrystalLakeReadMCP(kPortCodecMode) & 0x80) && !restoreRegistered) {
      restoreRegistered = true;
      std::atexit(CrystalLakeSetSB);
    }
    CrystalLakeSetWSS();
    id = kSoundSystemId;
  }
  digi_driver_board = id;
  digi_driver_port = digi_port;
  digi_driver_irq = digi_irq;
  digi_driver_dma = digi_dma;
  // Without digi_fp the board and resources are still stored, but nothing is played.
  if (!digi_fp) return;

  int length = cfilelength(digi_fp);
  // At least one byte is requested, so an empty file never asks malloc for zero bytes.
  uint8_t* sample = static_cast<uint8_t*>(std::malloc(size_t(length > 0 ? length : 1)));
  if (!sample) {
    char message[160];
    std::snprintf(message, sizeof message, Lang(memory_error_str), length);
    do_info_win(message, 15, 4, 1, 1, 0);
    return;
  }
  cfseek(digi_fp, 0, 0);
  // cfread reads all or nothing; on failure the samples play with length 0. Rewinding before and
  // after leaves the shared digi_fp at its start.
  if (cfread(sample, 1, length, digi_fp) < 0) length = 0;
  cfseek(digi_fp, 0, 0);

  digi_global_init();
  if (digi_init()) {
    std::free(sample);
    return;
  }
  WINDOW* tw = wopen((screen_width - 50) / 2, (screen_height - 4) / 2, 50, 7, 15, 1, 1, 1);
  const char* items[3] = {Cp437(sound_test_menu[Language][0]), Cp437(sound_test_menu[Language][1]),
                          Cp437(sound_test_menu[Language][2])};
  for (;;) {
    clear_window(tw);
    display_window(tw);
    whide_cursor(tw);
    wprintc(tw, 5, Lang(esc_str));
    const Text3* texts[3] = {&center_test, &left_test, &right_test};
    // Normally left is pan 0 and right is 0xFFFF. When reversed, left becomes 0xFFFF and right
    // becomes 0xFFFF - 0xFFFF = 0. Centre is always 0x7FFF.
    const uint32_t left = Config_channels_reversed ? 0xFFFF : 0;
    const uint32_t pans[3] = {0x7FFF, left, 0xFFFF - left};
    bool stopped = false;
    for (int i = 0; i < 3 && !stopped; ++i) {
      wprintc(tw, 1 + i, Lang(*texts[i]));
      stopped = !PlayAndWait(sample, length, pans[i]);
    }
    // Esc during any sample leaves without the menu.
    if (stopped) break;
    hide_window(tw);
    int choice = do_menu(15, 1, nullptr, Lang(sound_test_hdr), 3, items, 0, -1);
    if (choice == 0) break;
    // Item 1 swaps the pans and plays again; any other result apart from 0 simply plays the three
    // samples again.
    if (choice == 1) Config_channels_reversed = !Config_channels_reversed;
  }
  wclose(tw);
  // The driver mixes from the sample until it stops: stop it before the memory goes.
  digi_close();
  std::free(sample);
}

}  // namespace setup
