// The game's host of the model: the flow state the model reads. Installed at game start.
#pragma once

void InstallGameModelHost();
