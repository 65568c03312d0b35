// The builders of the play-by-e-mail set-up screens 25 to 27. The e-mail issue builds them;
// until then they open nothing.
#pragma once

class Window;

Window* BuildPbemMenu();
Window* BuildPbemSendScreen();
Window* BuildPbemReceiveScreen();
