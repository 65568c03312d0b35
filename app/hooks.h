// Wires the layers together: each lower layer lists in its host header the calls it makes
// upwards (engine/host.h, model/host.h, rules/host.h, ...); the program installs here the higher
// layers' functions behind them, so no lower folder names a higher one.
#pragma once

// Installs the hooks of every layer. The program calls it once at start-up, before its start-up
// table runs; tools and tests that run the whole game call it before they start one.
void InstallHooks();

// One installer per lower layer, each in its own file (app/<layer>_hooks.cpp).
void InstallEngineHooks();
void InstallMediaHooks();
void InstallModelHooks();
void InstallRulesHooks();
void InstallFlowHooks();
void InstallDialogsHooks();
void InstallAiHooks();
void InstallMapviewHooks();
