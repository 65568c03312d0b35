// How ShowAdvice decides: advice is switched off (flag 0 of the local seat cleared) whenever
// the game is not the tutorial and whenever Ctrl, Alt and a Shift key are held; topic 1 and
// negative topics show nothing; a seat run by the computer gets nothing outside the combat
// screen; unless the request is forced (a right click), a topic shows only while advice is on
// and the topic is unseen. The window then depends on the topic's group; most groups end with
// the common tail (hint line, close button, the topic marked seen for the seat).
//
// Topic 0 (a control given no topic) and the topics of no advice get a window that says so in
// a plain sentence. The advice flags hold topics 0..523 only: the topics above, which answer
// right clicks, are never marked seen, and a topic past the table gets the small window.
#include "dialogs/advisor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/host.h"
#include "dialogs/newspaper.h"
#include "dialogs/object_windows.h"
#include "dialogs/text_ids.h"
#include "dialogs/turn_menu.h"
#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/frame_step.h"
#include "engine/sprite.h"
#include "engine/window.h"
#include "engine/window_variants.h"
#include "flow/scores.h"
#include "flow/turn_process.h"
#include "media/sound_tags.h"
#include "model/game_settings.h"
#include "model/host.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/seat_checks.h"
#include "platform/keyboard.h"

namespace {

constexpr int kColour = 239;
constexpr int kHintColour = 52;
constexpr int32_t kCombatMode = 5;
constexpr int32_t kTutorial = 1;
constexpr int32_t kAdviceOnFlag = 0;
constexpr int32_t kNeverShown = 1;
constexpr int32_t kCloseButtonTopic = 64;
constexpr int32_t kStandardWidth = 410, kStandardHeight = 374;
// Body lines keep the same margin from both sides of the window.
constexpr int32_t kBodyWidth = kStandardWidth - 16;
constexpr int32_t kWideWidth = 600;
// Pixels a text keeps from a window edge that carries the close box (at 2, 2, 15 pixels wide).
constexpr int32_t kCloseBoxClearance = 20;

// The tips in the order they are offered.
constexpr int32_t kTips[] = {172, 112, 116, 117, 173, 108, 109, 113, 111, 110, 114, 118, 115, 119, 120, 121};
constexpr int32_t kTipEvery = 1500;
constexpr int32_t kTipCrowded = 1000;  // the counter while more than one window is open

struct Hint {
  int32_t first, last;
  const char* id;
};
constexpr Hint kHints[] = {
    {4, 4, "AP1d"},     {5, 5, "AP33"},     {6, 6, "AP1e"},     {11, 11, "AP28"},   {12, 12, "AP32"},
    {13, 13, "AP30"},   {14, 15, "AP32"},   {16, 16, "AP2d"},   {17, 17, "AP2a"},   {19, 19, "AP2b"},
    {20, 20, "AP31"},   {21, 21, "AP2c"},   {23, 23, "AP20"},   {36, 36, "AP29"},   {43, 45, "AP2e"},
    {48, 48, "AP2f"},   {82, 82, "AP1f"},   {137, 137, "AP23"}, {140, 140, "AP26"}, {143, 143, "AP25"},
    {145, 145, "AP27"}, {146, 146, "AP21"}, {147, 147, "AP22"}, {148, 148, "AP24"}};

// The window groups.
enum class Group {
  kStandard, kIntro, kFounding, kCloseHelp, kTip, kSmall, kPortrait, kMarch, kPortraitLoop, kScoreLoop,
  kNotice, kScoreNotice, kTurnEnd,
};

// What closing a window does.
enum class OnClose { kNothing, kEvaluation, kStopVictory, kStopMarching, kAdvice152, kScores, kEndTurn };

struct OpenAdvice {
  Window* window;
  int32_t topic;
  OnClose onClose;
};

StringId gTitles[kAdviceTopics];
StringId gBodies[kAdviceTopics];
std::vector<OpenAdvice> gOpen;
int32_t gLastTopic = -1;
int32_t gLastForced = 0;
int32_t gTipCounter = 1;

StringId TopicId(char letter, int32_t topic) {
  const std::string id = letter + DialogFormat("%03d", topic);
  return TextId(id.c_str());
}
const char* Text(const char* id) { return GetString(TextId(id)); }
const char* Title(int32_t topic) { return GetString(gTitles[topic]); }
const char* Body(int32_t topic) { return GetString(gBodies[topic]); }

bool IsOneOf(int32_t t, std::initializer_list<int32_t> list) {
  return std::find(list.begin(), list.end(), t) != list.end();
}

Group GroupOf(int32_t t) {
  if (t >= kAdviceTopics) return Group::kSmall;
  if (t == 4) return Group::kIntro;
  if (t == 17) return Group::kFounding;
  if (t == kCloseButtonTopic) return Group::kCloseHelp;
  if ((t >= 108 && t <= 121) || t == 172 || t == 173) return Group::kTip;
  if (IsOneOf(t, {8, 33, 34, 123, 135, 136, 138, 139, 141, 142, 144, 419, 420})) return Group::kSmall;
  if (t >= 149 && t <= 151) return Group::kPortrait;
  if (t == 152) return Group::kMarch;
  if (t >= 153 && t <= 155) return Group::kPortraitLoop;
  if (IsOneOf(t, {156, 411, 413, 415, 417})) return Group::kScoreLoop;
  if (t == 162 || t == 163) return Group::kNotice;
  if (IsOneOf(t, {164, 412, 414, 416, 418, 421})) return Group::kScoreNotice;
  if (t >= 422 && t <= 424) return Group::kTurnEnd;
  return Group::kStandard;
}

const char* HintOf(int32_t t) {
  for (const Hint& h : kHints)
    if (t >= h.first && t <= h.last) return h.id;
  return nullptr;
}

int32_t LocalSeat() { return LocalAdviceRow(); }

bool ModifiersSwitchOff() {
  const uint8_t f = KbdShiftFlags();
  return (f & kShiftCtrl) && (f & kShiftAlt) && (f & (kShiftLeft | kShiftRight));
}

int OnAdviceClosed(Window* window, int code) {
  auto it = std::find_if(gOpen.begin(), gOpen.end(), [&](const OpenAdvice& o) { return o.window == window; });
  if (it == gOpen.end()) return 0;
  const OpenAdvice open = *it;
  if (code == kCloseDeleting) gOpen.erase(it);
  if (code != kCloseAsked) return 0;
  gOpen.erase(it);
  switch (open.onClose) {
    case OnClose::kNothing: break;
    case OnClose::kEvaluation:
      if (GetTurnCounter() == 1) OpenGameEvaluation();
      break;
    case OnClose::kStopVictory: DialogsHooks().PlayNamedLoop(kVictoryLoop, 0); break;
    case OnClose::kStopMarching: DialogsHooks().PlayNamedLoop(kMarchingLoop, 0); break;
    case OnClose::kAdvice152:
      DialogsHooks().PlayNamedLoop(kVictoryLoop, 0);
      ShowAdvice(152);
      break;
    case OnClose::kScores:
      DialogsHooks().PlayNamedLoop(kVictoryLoop, 0);
      ShowScoreWindow(0);
      break;
    case OnClose::kEndTurn: EndPlayerTurn(0); break;
  }
  return 0;
}

int32_t OnAdviceButton(Button* button, int32_t /*user*/) {
  if (Window* w = button ? button->GetWindow() : nullptr) w->Close();
  return 0;
}

// The window under construction with its cursor.
struct Layout {
  Window* w;
  int32_t topic;
  int y;
};

Label* Line(Layout& l, const char* text, int style, int colour, int x, int width) {
  Label* label = WinAddLabel(l.w, text, style, colour, x, l.y, width);
  l.y += (label ? RectHeight(WinLabelTextRect(label)) : 15) + 2;
  return label;
}

Window* Popup(int32_t width, int32_t height, int closeBox) {
  return WinNewPopup(width, height, " ", nullptr, OnAdviceClosed, closeBox);
}
Window* Modal(int x, int32_t width, int32_t height, int closeBox) {
  Window* w = WinNewWindow(x, 30, width, height, 0, closeBox, OnAdviceClosed);
  if (w) WinMakeModal(w);
  return w;
}

// A wide modal window of the advisor's own windows, its cursor 10 from the top.
Window* Wide(Layout& l, int32_t height, int closeBox) {
  l.w = Modal(20, kWideWidth, height, closeBox);
  l.y = 10;
  return l.w;
}

// The wide windows are marked seen for the local seat and end a forced request.
void MarkShownLocally(int32_t topic) {
  SetAdviceSeenLocal(topic, 1);
  gForcedAdvice = 0;
}

Button* CloseButton(Window* w, const char* label, const char* status, int x, int y, int width) {
  Button* b = WinAddTextButton(w, Text(label), x, y, width, OnAdviceButton, 0);
  if (b) WinSetText(b, Text(status));
  return b;
}

void Picture(Window* w, int32_t group, int x, int y) {
  const SpriteId sprite = MakeSpriteId(uint32_t(group), 1);
  if (CanLoadPicture(sprite)) WinAddImage(w, x, y, sprite);
}

// The common end: hint line, close button, the window's own topic, its height, and the topic
// marked seen for the seat.
void Tail(Layout& l, int32_t seat, bool hinted) {
  const int32_t width = RectWidth(l.w->rect);
  if (hinted)
    if (const char* hint = HintOf(l.topic)) {
      l.y += l.topic == 4 ? 12 : 15;
      Line(l, Text(hint), 131, kHintColour, 8, kBodyWidth);
    }
  l.y += 5;
  if (Button* b = CloseButton(l.w, "AP0c", "AP0c", width - 85, l.y, 80)) WinSetAdviceTopic(b, kCloseButtonTopic);
  gForcedAdvice = 0;
  WinSetAdviceTopic(l.w, l.topic == 3 ? 2 : l.topic == 2 ? 1 : 3);
  l.y += 18;
  SetWindowHeight(l.w, l.y);
  SetAdviceSeen(seat, l.topic, 1);
}

void TitleAndBody(Layout& l) {
  Line(l, Title(l.topic), 46, kColour, 0, RectWidth(l.w->rect));
  l.y += 15;
  Line(l, Body(l.topic), 131, kColour, 8, kBodyWidth);
}

// The tutorial's task at a step (the topic of its report, 149 to 152): the step's report and
// the reminders that follow it end with it, so that each says what to do next.
constexpr int32_t kFirstTutorialStep = 149, kLastTutorialStep = 152;
const char* TutorialTask(int32_t step) {
  static constexpr const char* kTasks[] = {"TSK0", "TSK1", "TSK2", "TSK3"};
  if (step < kFirstTutorialStep || step > kLastTutorialStep) return nullptr;
  return Text(kTasks[step - kFirstTutorialStep]);
}
bool IsTutorialReminder(int32_t t) { return t >= 162 && t <= 164; }
constexpr int kTaskGap = 10;

// The three portrait windows 149 to 151: heading, picture, title and body beside it.
struct PortraitLayout {
  const char* heading;
  int headingX, group, pictureX, textX, bodyX, bodyWidth;
};

Window* BuildWindow(int32_t t, int32_t seat, bool hinted, OnClose* onClose) {
  const Group group = GroupOf(t);
  Window* w = nullptr;
  Layout l{nullptr, t, 8};
  switch (group) {
    case Group::kStandard:
    case Group::kFounding:
      w = Popup(kStandardWidth, kStandardHeight, 1);
      if (!w) return nullptr;
      l.w = w;
      if (t == 0) {
        Line(l, Text("AP05"), 46, kColour, 0, kStandardWidth);
        l.y += 15;
        Line(l, Text("AP1c"), 131, kColour, 8, kBodyWidth);
      } else {
        TitleAndBody(l);
      }
      if (group == Group::kFounding) {
        DialogsHooks().PlayNamedLoop(kVictoryLoop, 1);
        *onClose = OnClose::kStopVictory;
      }
      Tail(l, seat, hinted);
      return w;
    case Group::kIntro: {
      w = Popup(kStandardWidth, 354, 1);
      if (!w) return nullptr;
      l.w = w;
      l.y = 0;
      Line(l, Title(t), 46, kHintColour, 0, kStandardWidth);
      const struct {
        int step;
        const char* id;
        int style;
        int x;
      } lines[] = {{35, "AP07", 139, 0}, {20, "AP08", 140, 0}, {15, "AP09", 139, 0}, {13, "AP0a", 140, 0},
                   {30, "AP0b", 131, 8}};
      for (const auto& line : lines) {
        l.y += line.step;
        std::string text = Text(line.id);
        // The greeting names the player who typed a name.
        const PlayerRecord* p = FindPlayer(seat);
        if (line.id == lines[0].id && p && p->name[0] && !IsSysSeatName(p->name))
          text = DialogFormat(Text("AP7n"), p->name);
        Line(l, text.c_str(), line.style, kColour, line.x, kStandardWidth - 2 * line.x);
      }
      *onClose = OnClose::kEvaluation;
      Tail(l, seat, hinted);
      return w;
    }
    case Group::kCloseHelp: {
      w = Popup(kStandardWidth, kStandardHeight, 0);
      if (!w) return nullptr;
      l.w = w;
      TitleAndBody(l);
      if (Button* b = CloseButton(w, "AP0c", "AP0c", kStandardWidth - 70, l.y, 60)) WinSetAdviceTopic(b, 1);
      WinSetAdviceTopic(w, 1);
      SetWindowHeight(w, l.y + 18);
      return w;
    }
    case Group::kTip:
      w = Modal(0, kStandardWidth, kStandardHeight, 1);
      if (!w) return nullptr;
      l.w = w;
      Line(l, Text("AP0d"), 46, kColour, 0, kStandardWidth);
      l.y += 15;
      Line(l, Body(t), 131, kColour, 8, kBodyWidth);
      Tail(l, seat, hinted);
      return w;
    case Group::kSmall:
      w = Popup(kStandardWidth, 150, 1);
      if (!w) return nullptr;
      l.w = w;
      l.y = 10;
      // Kept clear of the close box on both sides, so that the centred line stays centred.
      Line(l, Text("AP1c"), 139, kColour, kCloseBoxClearance,
           kStandardWidth - 2 * kCloseBoxClearance);
      Tail(l, seat, hinted);
      return w;
    case Group::kPortrait: {
      // The landing report's portrait (120 pixels wide from its x) ends clear of the body's column.
      static constexpr PortraitLayout kLayouts[3] = {{"AP0e", 150, 3, 70, 150, 200, 398},
                                                     {"AP14", 210, 4, 120, 210, 250, 340},
                                                     {"AP14", 230, 5, 125, 230, 280, 270}};
      const PortraitLayout& p = kLayouts[t - 149];
      if (!(w = Wide(l, 420, 1))) return nullptr;
      Line(l, Text(p.heading), 46, kColour, p.headingX, kWideWidth - p.headingX);
      Picture(w, p.group, p.pictureX, 200);
      l.y += 18;
      Line(l, Title(t), 46, kColour, p.textX, kWideWidth - p.textX);
      l.y += 20;
      Line(l, Body(t), 131, kColour, p.bodyX, p.bodyWidth);
      l.y += kTaskGap;
      Line(l, TutorialTask(t), 131, kColour, p.bodyX, p.bodyWidth);
      if (Button* b = CloseButton(w, "AP0c", "AP13", kWideWidth - 85, 420 - 20, 80))
        WinSetAdviceTopic(b, kCloseButtonTopic);
      MarkShownLocally(t);
      return w;
    }
    case Group::kMarch:
      if (!(w = Wide(l, 420, 0))) return nullptr;
      l.y = 8;
      DialogsHooks().PlayNamedLoop(kMarchingLoop, 1);
      *onClose = OnClose::kStopMarching;
      Picture(w, 6, 300, 325);
      Line(l, Title(t), 46, kColour, 0, kWideWidth);
      l.y += 10;
      Line(l, Body(t), 131, kColour, 20, kWideWidth - 40);
      CloseButton(w, "AP0c", "AP13", kWideWidth - 85, 420 - 20, 80);
      MarkShownLocally(t);
      return w;
    case Group::kPortraitLoop: {
      static constexpr PortraitLayout kLayouts[3] = {{"AP15", 150, 3, 100, 150, 220, 200},
                                                     {"AP15", 210, 4, 120, 210, 260, 250},
                                                     {"AP15", 230, 5, 125, 230, 285, 275}};
      const PortraitLayout& p = kLayouts[t - 153];
      if (!(w = Wide(l, 420, 0))) return nullptr;
      DialogsHooks().PlayNamedLoop(kVictoryLoop, 1);
      *onClose = t == 155 ? OnClose::kAdvice152 : OnClose::kStopVictory;
      Line(l, Text(p.heading), 46, kColour, p.headingX, kWideWidth - p.headingX);
      Line(l, Title(t), 46, kColour, p.textX, kWideWidth - p.textX);
      l.y += 25;
      Line(l, Body(t), 132, kColour, p.bodyX, p.bodyWidth);
      Picture(w, p.group, p.pictureX, 200);
      CloseButton(w, "AP16", "AP17", kWideWidth - 105, 420 - 20, 100);
      MarkShownLocally(t);
      return w;
    }
    case Group::kScoreLoop:
      if (!(w = Wide(l, 420, 0))) return nullptr;
      DialogsHooks().PlayNamedLoop(kVictoryLoop, 1);
      *onClose = OnClose::kScores;
      Line(l, t == 156 ? Text("AP18") : Title(t), 46, kColour, 0, kWideWidth);
      l.y += 25;
      Line(l, Body(t), 140, kColour, 8, kWideWidth - 16);
      Picture(w, 6, 300, 305);
      CloseButton(w, "AP19", "AP17", kWideWidth - 105, 420 - 20, 100);
      MarkShownLocally(t);
      return w;
    case Group::kNotice:
    case Group::kScoreNotice: {
      const bool notice = group == Group::kNotice;
      if (!(w = Wide(l, 380, notice ? 1 : 0))) return nullptr;
      const char* heading = notice ? Text("AP1a") : t == 164 ? Text("AP1b") : t == 421 ? Text("B414") : Title(t);
      Line(l, heading, 46, kColour, 0, kWideWidth);
      if (notice) {
        l.y += 20;
        Line(l, Title(t), 46, kColour, 0, kWideWidth);
        l.y += 25;
      }
      Line(l, Body(t), notice ? 139 : 140, kColour, 8, kWideWidth - 16);
      if (IsTutorialReminder(t)) {
        l.y += kTaskGap;
        Line(l, TutorialTask(TutorialStep(seat)), notice ? 139 : 140, kColour, 8, kWideWidth - 16);
      }
      if (notice) {
        if (Button* b = CloseButton(w, "AP0c", "AP13", kWideWidth - 85, 380 - 20, 80))
          WinSetAdviceTopic(b, kCloseButtonTopic);
      } else {
        *onClose = OnClose::kScores;
        CloseButton(w, "AP16", "AP17", kWideWidth - 105, 380 - 20, 100);
      }
      MarkShownLocally(t);
      return w;
    }
    case Group::kTurnEnd:
      if (!(w = Wide(l, 380, 0))) return nullptr;
      l.y = 8;
      Line(l, Body(t), 46, kColour, 0, kWideWidth);
      l.y += 30;
      *onClose = OnClose::kEndTurn;
      Tail(l, seat, hinted);
      return w;
  }
  return nullptr;
}

}  // namespace

void LoadAdviceTitles() {
  if (gTitles[0]) return;
  for (int32_t t = 0; t < kAdviceTopics; ++t) gTitles[t] = TopicId('A', t);
}

void LoadAdviceBodies() {
  if (gBodies[0]) return;
  for (int32_t t = 0; t < kAdviceTopics; ++t) gBodies[t] = TopicId('B', t);
}

void ShowAdvice(int32_t topic) {
  LoadAdviceTitles();
  LoadAdviceBodies();
  gLastTopic = topic;
  gLastForced = gForcedAdvice;
  // Every request consumes the forced flag, also one that shows nothing, so that it never
  // forces a later, unrelated topic; only the close button's own help leaves it set.
  const bool forced = gForcedAdvice != 0;
  gForcedAdvice = 0;
  if (ModifiersSwitchOff() || LiveSettings().scenario != kTutorial) SetAdviceSeenLocal(kAdviceOnFlag, 0);
  if (topic == kNeverShown || topic < 0) return;
  const int32_t seat = LocalSeat();
  if (GetPlayerCount() > 0 && Host().IsComputerPlayer(seat) && GetGameMode() != kCombatMode) return;
  const bool seen = IsAdviceSeen(topic) != 0;
  const bool adviceOn = IsAdviceSeen(kAdviceOnFlag) != 0;
  if (!forced && (seen || !adviceOn)) return;
  OnClose onClose = OnClose::kNothing;
  Window* w = BuildWindow(topic, seat, !seen && adviceOn, &onClose);
  if (topic == kCloseButtonTopic) gForcedAdvice = forced;
  if (!w) return;
  WinSetId(w, kAdviceWindowId);
  gOpen.push_back({w, topic, onClose});
}

void ShowEventAdvice(int32_t topic, int32_t forced) {
  if (forced) gForcedAdvice = 1;
  ShowAdvice(topic);
}

void PeriodicTips() {
  int32_t windows = 0;
  for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling)) ++windows;
  if (windows > 1) gTipCounter = kTipCrowded;
  const int32_t value = gTipCounter++;
  if (value % kTipEvery == 0) {
    gTipCounter = 1;
    ShowNextTip();
  }
}

int32_t ShowNextTip() {
  if (GetGamePhase() == kGamePhaseOver) return 0;
  for (int32_t tip : kTips)
    if (!IsAdviceSeen(tip)) {
      ShowAdvice(tip);
      return 1;
    }
  return 0;
}

int32_t AdviceWindowTopic(const Window* window) {
  for (const OpenAdvice& o : gOpen)
    if (o.window == window) return o.topic;
  return -1;
}

int32_t LastAdviceTopic() { return gLastTopic; }
int32_t LastAdviceForced() { return gLastForced; }

void ResetAdvisor() {
  gOpen.clear();
  gLastTopic = -1;
  gLastForced = 0;
  gTipCounter = 1;
}
