/*
 * Shows a text file full-screen and lets the user move through it. ReadViewerLines loads the file
 * into the shared lines vector. do_view_file then opens a background window with the key help and
 * a text window over it, and loops on key_inkey. In that loop it moves cur_line, the index of the
 * entry on the top row, and redraws through draw_window only when the value changed. Search, bound
 * to "/", reads text into search_str and moves cur_line to the next entry that holds it. When the
 * viewer closes, lines is emptied and its memory released.
 */
#include "install/setup/readme.h"

#include <cstdio>
#include <cstring>

#include "install/setup/services.h"
#include "install/setup/setup.h"

namespace setup {

namespace {
Text3 readme_str = {"readme.txt", "readme.fre", "readme.ger"};
Text3 faq_str = {"tarvelon.faq", "tarvelon.fre", "tarvelon.ger"};
Text3 howto_str = {"Cursor keys to move, / to search, ESC to quit",
                   "T. directionelles: se déplacer, / : chercher, ECHAP: quitter",
                   "Pfeiltasten: Bewegungen, / : Suchen, ESC : Beenden"};
Text3 howto2_str = {"ESC to quit", "ECHAP: quitter", "ESC für Beenden"};
Text3 search_str_title = {" Enter the text to search for (case does not matter) ",
                          " Entrez la ligne à chercher (Maj. ou min) ",
                          " Zu suchenden String eingeben (Schreibung egal) "};
Text3 not_found_str = {"String not found.  Press any key to continue.",
                       "Ligne non trouvée. App. sur une touche pour continuer.",
                       "String nicht gefunden. Weiter: Beliebige Taste."};

// Length given to the input box; search_str has room for this many characters and a terminator.
constexpr int kSearchChars = 62;
// Survives from one search to the next.
char search_str[64];

// Entries of the file being viewed; num_lines mirrors lines.size() while the viewer is open and is
// 0 otherwise.
std::vector<std::string> lines;
int num_lines = 0;
int cur_line = 0;

// Text rows per page: the screen height less four, so a 25-row screen shows 21 entries.
int PageLines() { return screen_height - 4; }

void update_percent(WINDOW* w) {
  // Share of the file seen down to the bottom row: with 100 entries, a page of 21 and cur_line 50,
  // (50 + 21) * 100 / 100 gives 71. An empty file shows 100.
  int p = num_lines > 0 ? (cur_line + PageLines()) * 100 / num_lines : 100;
  // A file shorter than a page would give more than 100.
  if (p > 100) p = 100;
  wredraw_border(w);
  // The figure goes on the bottom border, ten columns in from the right edge.
  wprintf_at(w, w->width - 10, w->height - 1, " %d%% ", p);
}

void draw_window(WINDOW* w) {
  // Stops at the end of the page or at the last entry, whichever comes first.
  for (int j = 0; j < PageLines() && cur_line + j < num_lines; ++j)
    wprint_row(w, j, lines[size_t(cur_line + j)].c_str());
  update_percent(w);
  whide_cursor(w);
}

// ASCII letters only; other bytes, such as accented letters, compare as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

bool MatchesAt(const std::string& line, size_t pos, const char* text, size_t len) {
  // A match that would run past the end of the line is rejected here, so callers may try every
  // start position.
  if (pos + len > line.size()) return false;
  for (size_t k = 0; k < len; ++k)
    if (Lower(line[pos + k]) != Lower(text[k])) return false;
  return true;
}

// Asks for the text and moves the top line to the first entry below it that holds it.
void Search() {
  const int W = screen_width, H = screen_height;
  // A 64-wide, 3-high box, centred across and starting at mid height.
  WINDOW* box = wopen((W - 64) / 2, H / 2, 64, 3, 0, 3, 1, 0);
  // The gadget edits search_str in place, so the previous search text is offered again.
  wadd_inputbox_gadget(box, 1, 1, kSearchChars, search_str);
  display_window(box);
  wsetcolor(box, 0, 3);
  wprintc(box, 0, Lang(search_str_title));
  // Keys pressed before the box opened are dropped.
  key_flush();
  window_process(box, -1);
  int key;
  // Keys go to the box until Enter or ESC; 0 means no key yet and is not passed on.
  for (;;) {
    key = key_inkey();
    if (key == KEY_ENTER || key == KEY_ESC) break;
    if (key) window_process(box, key);
  }
  wclose(box);
  // ESC leaves cur_line unchanged.
  if (key == KEY_ESC) return;
  size_t len = std::strlen(search_str);
  int found = -1;
  // The search starts on the entry after the top one, so repeating a search moves on to the next
  // hit. An empty text finds nothing and shows the not-found box.
  for (int i = cur_line + 1; len > 0 && i < num_lines && found < 0; ++i) {
    const std::string& line = lines[size_t(i)];
    for (size_t p = 0; p < line.size(); ++p)
      if (MatchesAt(line, p, search_str, len)) {
        found = i;
        break;
      }
  }
  if (found < 0) {
    do_info_win(Lang(not_found_str), 15, 4, 1, 0, 1);
    return;
  }
  // A hit near the end may put cur_line past the last full page; do_view_file clamps it after
  // Search returns.
  cur_line = found;
}
}  // namespace

// Entries are capped at kReadmeLineChars bytes: a line of 200 characters becomes entries of 79, 79
// and 42.
bool ReadViewerLines(const char* name, std::vector<std::string>* out) {
  FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  // out is cleared only after a successful open, so a failed open leaves it as it was.
  out->clear();
  // Like a line read in text mode: a CR before a line feed is dropped.
  while (int(out->size()) < kMaxReadmeLines) {
    std::string entry;
    bool end = false;
    while (int(entry.size()) < kReadmeLineChars) {
      int c = std::fgetc(f);
      // The partial entry is still kept at end of file, so a file ending in a newline gets a final
      // empty entry and an empty file gives one empty entry.
      if (c == EOF) {
        end = true;
        break;
      }
      if (c == '\r') {
        int next = std::fgetc(f);
        if (next == '\n') c = '\n';
        else if (next != EOF) std::ungetc(next, f);
      }
      if (c == '\n') break;
      entry += char(c);
    }
    out->push_back(std::move(entry));
    if (end) break;
  }
  std::fclose(f);
  return true;
}

void do_view_file(const char* name) {
  // Reset before the read so that a failed open leaves num_lines at 0.
  cur_line = 0;
  num_lines = 0;
  if (!ReadViewerLines(name, &lines)) return;
  num_lines = int(lines.size());
  const int W = screen_width, H = screen_height;
  // When the whole file fits, only ESC is acted on and the shorter help line is shown.
  const bool allShown = PageLines() > num_lines;

  WINDOW* back = wopen(0, 0, W, H, 15, 1, 0, 0);
  wprintc(back, H - 1, Lang(allShown ? howto2_str : howto_str));
  // The text window covers all but the last two rows, leaving the help line of the background
  // visible.
  WINDOW* text = wopen(0, 0, W, H - 2, 15, 1, 2, 0);
  display_window(back);
  display_window(text);
  draw_window(text);

  for (;;) {
    int key = key_inkey();
    if (key == 0) continue;
    if (key == KEY_ESC) break;
    if (allShown) continue;
    int before = cur_line;
    switch (key) {
      // Each move accepts both the plain scan code and the E0h form (+0x80), so both cursor blocks
      // behave alike.
      case 0x48: case 0xC8: --cur_line; break;
      case 0x50: case 0xD0: ++cur_line; break;
      case 0x49: case 0xC9: cur_line -= PageLines(); break;
      case 0x51: case 0xD1: cur_line += PageLines(); break;
      case 0x47: case 0xC7: cur_line = 0; break;
      // The last full page.
      case 0x4F: case 0xCF: cur_line = num_lines - PageLines(); break;
      case 0x35: case 0xB5: Search(); break;
      default: break;
    }
    // Clamped in this order, so a value past either end lands on the first or the last full page.
    if (cur_line < 0) cur_line = 0;
    if (cur_line > num_lines - PageLines()) cur_line = num_lines - PageLines();
    // Only a change redraws, so keys pressed at either end do nothing visible.
    if (cur_line != before) draw_window(text);
  }
  wclose(text);
  wclose(back);
  lines.clear();
  // Frees the storage of up to kMaxReadmeLines entries, not only their contents.
  lines.shrink_to_fit();
  num_lines = 0;
}

void do_view_readme() { do_view_file(Lang(readme_str)); }
void do_view_faq() { do_view_file(Lang(faq_str)); }

}  // namespace setup
