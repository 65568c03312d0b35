// The dialogs' one door to the layers above them: what the dialogs ask of the computer players,
// the map view and the program goes through the host installed here. The default host does
// nothing, so the dialogs run alone in tests and tools.
#pragma once
#include <cstdint>

class DialogsHost {
 public:
  virtual ~DialogsHost() = default;

  // The program's windows.
  // Opens the options dialog (or brings it up to date when open).
  virtual void OpenOptionsDialog() {}
};

// The installed host; never null.
DialogsHost& DialogsHooks();
// Installs a host (not owned); null restores the default one.
void SetDialogsHost(DialogsHost* host);
