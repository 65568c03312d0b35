// The advisor: short windows that explain every control, window and map object by its advice
// topic (0 to kAdviceTopics - 1). A right click asks for a topic at once (forced); the game
// asks by itself the first time something happens, which speaks only in the tutorial and once
// per seat. The map screen also offers sixteen tips, one every 1,500 frames.
#pragma once
#include <cstdint>

class Window;

constexpr int32_t kAdviceTopics = 590;
// The window id of every advice window.
constexpr int32_t kAdviceWindowId = 15232;

// Shows the advice window of a topic when the rules allow it (see advisor.cpp).
void ShowAdvice(int32_t topic);
// The advice of a map-screen event; forced shows it even when seen or while advice is off.
void ShowEventAdvice(int32_t topic, int32_t forced);
// Fill the title ("A000", "A001", ...) and body ("B000", ...) tables once.
void LoadAdviceTitles();
void LoadAdviceBodies();
// Called once per map-screen frame: the next unseen tip every 1,500 frames while at most one
// window is open; the next comes 500 frames after more windows have closed.
void PeriodicTips();
// 1 when a tip was shown, else 0 (also once the game is over).
int32_t ShowNextTip();

// The topic an open advice window shows, -1 for another window.
int32_t AdviceWindowTopic(const Window* window);
// The last topic asked for (-1 before the first call) and the forced-advice flag at that
// call, whether or not a window came of it.
int32_t LastAdviceTopic();
int32_t LastAdviceForced();
// Back to a fresh program's state: no request recorded, the tip counter at 1.
void ResetAdvisor();
