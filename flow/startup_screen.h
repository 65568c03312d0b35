// The start-up screen mode's frame. Until it is built, a request to reopen the current set-up
// screen has nothing to reopen.
#pragma once

void RequestSetupReopen();
