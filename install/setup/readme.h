// The readme viewer of the main menu.
#pragma once

namespace setup {

void do_view_readme();

}  // namespace setup
