// The readme viewer is not built yet: its menu routine does nothing.
#include "install/setup/readme.h"

namespace setup {

void do_view_readme() {}

}  // namespace setup
