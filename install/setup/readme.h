// The readme viewer of the main menu: a loose text file shown full-screen, moved through line
// by line or page by page, with the share read in per cent on the bottom border and a search
// ("/") that ignores case.
#pragma once
#include <string>
#include <vector>

namespace setup {

constexpr int kMaxReadmeLines = 5000;  // entries kept; the rest of a longer file is not shown
constexpr int kReadmeLineChars = 79;   // a longer line continues in the next entry

void do_view_readme();
void do_view_faq();
void do_view_file(const char* name);

// The entries of a text file as the viewer keeps them; false when it cannot be opened.
bool ReadViewerLines(const char* name, std::vector<std::string>* lines);

}  // namespace setup
