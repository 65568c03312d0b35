// Whether the advice a right click gives answers the control clicked: every window and every
// control that takes a right click has a topic of its own (topic 0 means none was set, and its
// window says only that there is no advice), the topic exists (a title and a body in the
// loaded language, and the advisor shows that body), a control never carries the topic of
// another kind of window nor one that another kind of window's control carries under another
// text, and no control's body is the body of another topic (one the sweep opened or any other
// of the table): a body written for a whole group explains none of its controls. A form of a
// window that greys the way out (a button that closes it) which another form offers is another
// situation: the greyed button and that form's window each speak of it with a topic of their
// own. So do the toggles of one window under other names: each switches its own choice on. A
// button's title names the button as its face reads (NamesFace), so that the player finds the
// button the advice speaks of, and never as another button reads (a leader's "Set Troops Down"
// titled "Unload", a Cancel titled "Back"). Sweeps collect what they open with
// CollectAdviceUses, then AdviceFaults names each fault.
#pragma once
#include <array>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dialogs/advisor.h"
#include "dialogs/dialog_texts.h"
#include "dialogs/map_events.h"
#include "engine/buttons.h"
#include "engine/choice_controls.h"
#include "engine/controls.h"
#include "engine/strings.h"
#include "engine/surface.h"
#include "engine/window.h"
#include "model/seat_checks.h"

// One control (or window) that carries an advice topic.
struct AdviceUse {
  std::string where;    // the sweep's name for the window
  int32_t windowId;     // the top-level window's id: what kind of window it is
  int32_t topic;
  bool isWindow;
  std::string what;     // the control as a player sees it
  bool enabled = true;  // false for a control its window greys
  bool wayOut = false;  // a button that closes its window
  bool toggle = false;  // a button that a click switches on or off: each one sets its own choice
  std::string face{};   // a button's text, as its face shows it; empty for other controls
};

inline std::string AdviceText(char kind, int32_t topic) {
  if (topic < 0 || topic >= kAdviceTopics) return "";
  char id[5];
  std::snprintf(id, sizeof id, "%c%03d", kind, int(topic % 1000));  // three digits
  const char* s = GetString(MakeStringId(id));
  return s ? s : "";
}

// Whether a right click on a control of this topic shows the topic's body: the advisor answers
// some topics with a small "no advice on this topic" window instead.
inline bool AdviceShowsBody(int32_t topic) {
  const std::string body = AdviceText('B', topic);
  if (body.empty()) return false;
  std::function<bool(WindowObject*)> holds = [&](WindowObject* o) {
    if (auto* l = dynamic_cast<Label*>(o); l && l->labelText == body) return true;
    for (WindowObject* c = o->firstChild; c; c = c->nextSibling)
      if (holds(c)) return true;
    return false;
  };
  gForcedAdvice = 1;
  ShowAdvice(topic);
  bool shown = false;
  while (Window* advice = WinFindWindow(kAdviceWindowId)) {
    shown = shown || holds(advice);
    advice->Close();
    WinProcessCloseRequests();
  }
  return shown;
}

// The object that a right press at a screen point inside the window reaches, as the window
// hands it down (its topmost child first); the window itself when no control takes it.
// Labels, boxes and pictures take no press: a click on them reaches their window, and a
// list's rows give way to their scroll pane.
inline WindowObject* RightClickTaker(Window* top, Point screen) {
  const Point p{int16_t(screen.x - top->rect.x1), int16_t(screen.y - top->rect.y1)};
  std::vector<WindowObject*> children;
  for (WindowObject* c = top->firstChild; c; c = c->nextSibling) children.push_back(c);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    MouseResult r = (*it)->HandleMouse(kMousePressRight, p, p);
    if (r) return r.ForWindowTaken() ? top : r.Object();
  }
  return top;
}

// Whether a right click on the middle of the object shows the object's own advice.
inline bool TakesRightClick(WindowObject* o, Window* top) {
  if (o == top) return true;
  if (RectIsEmpty(o->rect)) return false;
  const Rect r = WinRectToScreen(o, o->rect);
  return RightClickTaker(top, Point{int16_t((r.x1 + r.x2) / 2), int16_t((r.y1 + r.y2) / 2)}) == o;
}

inline void CollectAdviceUses(WindowObject* o, Window* top, const std::string& where,
                              std::vector<AdviceUse>* uses) {
  // A button takes clicks only where it was last drawn: the window is drawn as a player sees it.
  if (o == top) top->DrawWindow(kBackSurface, nullptr);
  // The close box answers for itself (topic 64) in every window.
  if (o->adviceTopic != kCloseBoxAdviceTopic && TakesRightClick(o, top)) {
    AdviceUse u{where, top->id, o->adviceTopic, o == top, "", o->IsEnabled() != 0};
    const char* status = o->GetStatusText();
    if (auto* b = dynamic_cast<Button*>(o)) {
      // A choice (a drop-down or a list) is a toggle too, but it picks a value rather than switching
      // a choice of its own on.
      u.toggle = dynamic_cast<ToggleButton*>(o) != nullptr && dynamic_cast<ChoiceButton*>(o) == nullptr;
      u.wayOut = b->action == CloseParentButton || b->action == CloseButtonWindow;
      u.what = b->label.empty() ? std::string(status ? status : "") : b->label;
      // A choice's face shows the value chosen, not the control's name.
      if (!dynamic_cast<ChoiceButton*>(o)) u.face = b->label;
    } else if (auto* l = dynamic_cast<Label*>(o)) {
      u.what = l->labelText;
    } else if (dynamic_cast<EditField*>(o)) {
      u.what = "edit field " + std::to_string(o->id);
    }
    if (u.what.empty())
      u.what = o == top ? "window " + std::to_string(top->id) : "control " + std::to_string(o->id);
    uses->push_back(u);
  }
  for (WindowObject* c = o->firstChild; c; c = c->nextSibling) CollectAdviceUses(c, top, where, uses);
}

inline void CollectAdviceUses(const std::string& where, std::vector<AdviceUse>* uses) {
  for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling))
    if (w->id != kAdviceWindowId) CollectAdviceUses(w, w, where, uses);
}

inline std::string DescribeAdviceUse(const AdviceUse& u) {
  return u.where + ": '" + u.what + "' (topic " + std::to_string(u.topic) + ")";
}

// The words of a face or title as they are compared: runs of letters and digits, in lower case
// (also the font's accented capitals: "État" is "état").
inline std::vector<std::string> TextWords(const std::string& text) {
  struct Letters {
    std::array<uint8_t, 256> lower{};  // 0 for a byte that is no letter or digit
    Letters() {
      for (int c = 0; c < 128; ++c) lower[size_t(c)] = std::isalnum(c) ? uint8_t(std::tolower(c)) : 0;
      for (int iso = 0xC0; iso <= 0xFF; ++iso) {
        if (iso == 0xD7 || iso == 0xF7) continue;  // the multiplication and division signs
        const bool capital = iso <= 0xDE;
        lower[IsoToFontChar(uint8_t(iso))] = IsoToFontChar(uint8_t(capital ? iso + 0x20 : iso));
      }
    }
  };
  static const Letters letters;
  std::vector<std::string> words;
  std::string word;
  for (const char c : text + " ") {
    if (const uint8_t l = letters.lower[uint8_t(c)]) {
      word += char(l);
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// Whether an advice title names its button as the button's face reads: the face's words stand in
// the title in their order, in either case ("Sauver et quitter" for "Sauver, quitter"); the title
// may say more around them ("Leave in peace" for "Leave"). A title's word may go on from a face's
// word of three letters or more, as a German compound or an ending does ("Statusleiste" for
// "Status", "Neues" for "Neu"). A number in a face is a count the game fills in, and the title
// names it with any one word ("Start without them").
inline bool NamesFace(const std::string& title, const std::string& face) {
  constexpr size_t kShortestStem = 3;
  const std::vector<std::string> faceWords = TextWords(face), titleWords = TextWords(title);
  auto names = [](const std::string& titleWord, const std::string& faceWord) {
    if (faceWord.find_first_not_of("0123456789") == std::string::npos) return true;
    return titleWord == faceWord || (faceWord.size() >= kShortestStem && titleWord.rfind(faceWord, 0) == 0);
  };
  size_t at = 0;
  for (const std::string& w : faceWords) {
    while (at < titleWords.size() && !names(titleWords[at], w)) ++at;
    if (at == titleWords.size()) return false;
    ++at;
  }
  return true;
}

// The faces whose titles say something else, each for its reason:
// - a face without a letter ("+", "<") names nothing: its title names what it changes ("Zoom");
// - OK does its window's own act, a different one in each window: its title names that act
//   ("Found the colony"); a way out (Cancel, Close) does the same everywhere and is named as it
//   reads;
// - the buttons a window makes for the rows of what it lists are named by what they stand for (a
//   unit kind of the editor's palette, a scenario, a seat's player, a side of a battle, a demand, a
//   spy's mission), and their one topic is titled by the kind of row.
constexpr int32_t kNamedRowTopics[] = {188, 260, 302, 313, 348, 353};
inline bool MustNameItsFace(const AdviceUse& u) {
  const std::vector<std::string> words = TextWords(u.face);
  if (words.empty() || (words.size() == 1 && words[0] == "ok")) return false;
  for (const int32_t topic : kNamedRowTopics)
    if (u.topic == topic) return false;
  return true;
}

inline std::vector<std::string> AdviceFaults(const std::vector<AdviceUse>& uses) {
  std::vector<std::string> faults;
  std::map<int32_t, std::set<int32_t>> windowTopics;  // topic -> ids of the windows that own it
  for (const AdviceUse& u : uses)
    if (u.isWindow) windowTopics[u.topic].insert(u.windowId);
  std::map<std::string, std::map<int32_t, const AdviceUse*>> byBody;  // body -> topic -> a use
  std::set<std::string> reported;
  std::map<int32_t, bool> shown;
  std::map<int32_t, const AdviceUse*> firstControl;  // topic -> the first control that carries it
  // (sweep name, window, topic) -> the first toggle of that window that carries the topic
  std::map<std::tuple<std::string, int32_t, int32_t>, const AdviceUse*> firstToggle;
  auto shows = [&shown](int32_t topic) {
    auto it = shown.find(topic);
    return it != shown.end() ? it->second : (shown[topic] = AdviceShowsBody(topic));
  };
  auto report = [&](const std::string& fault) {
    if (reported.insert(fault).second) faults.push_back(fault);
  };
  for (const AdviceUse& u : uses) {
    if (u.topic == 0) {
      report("no advice of its own (topic 0): " + DescribeAdviceUse(u));
      continue;
    }
    const std::string title = AdviceText('A', u.topic), body = AdviceText('B', u.topic);
    if (u.topic < 0 || u.topic >= kAdviceTopics || title.empty() || body.empty() ||
        body.find("STRING NOT FOUND") != std::string::npos || !shows(u.topic)) {
      report("no advice: " + DescribeAdviceUse(u));
      continue;
    }
    // A title that names the button otherwise than its face reads sends the player looking for
    // another control.
    if (!u.face.empty() && MustNameItsFace(u) && !NamesFace(title, u.face))
      report("an advice title that does not name its button as its face reads: '" + title + "' for " +
             DescribeAdviceUse(u));
    if (!u.isWindow) {
      auto owners = windowTopics.find(u.topic);
      if (owners != windowTopics.end() && !owners->second.count(u.windowId))
        report("another window's advice: " + DescribeAdviceUse(u));
      // A control that another kind of window shows under another text does something else.
      auto [first, fresh] = firstControl.emplace(u.topic, &u);
      if (!fresh && first->second->windowId != u.windowId && first->second->what != u.what)
        report("one topic for different controls: " + DescribeAdviceUse(*first->second) + " and " +
               DescribeAdviceUse(u));
      // Two toggles of one window under other names choose different things: one text for both
      // says what neither does.
      if (u.toggle) {
        auto [same, firstOfWindow] = firstToggle.emplace(std::make_tuple(u.where, u.windowId, u.topic), &u);
        if (!firstOfWindow && same->second->what != u.what)
          report("one topic for toggles of one window: " + DescribeAdviceUse(*same->second) + " and " +
                 DescribeAdviceUse(u));
      }
    }
    byBody[body].emplace(u.topic, &u);
  }
  // A way out that one form of a window greys and another form offers: the greyed button cannot
  // do what the offered one's advice says, and that form's window cannot be left as the other.
  std::map<std::pair<std::string, int32_t>, int32_t> formTopic;  // (sweep name, window) -> topic
  for (const AdviceUse& u : uses)
    if (u.isWindow) formTopic.emplace(std::make_pair(u.where, u.windowId), u.topic);
  for (const AdviceUse& on : uses)
    for (const AdviceUse& off : uses) {
      if (on.isWindow || off.isWindow || !on.wayOut || !on.enabled || off.enabled || on.windowId != off.windowId ||
          on.what != off.what || on.where == off.where)
        continue;
      if (on.topic == off.topic)
        report("one topic for a way out offered in one form and greyed in another: " + DescribeAdviceUse(on) +
               " and " + DescribeAdviceUse(off));
      auto a = formTopic.find({on.where, on.windowId}), b = formTopic.find({off.where, off.windowId});
      if (a != formTopic.end() && b != formTopic.end() && a->second == b->second)
        report("one window advice (topic " + std::to_string(a->second) + ") for the form that offers " +
               DescribeAdviceUse(on) + " and the form that greys it: " + off.where);
    }
  // The table's other topics count too: a body that another topic carries was written for a
  // group, whether or not this sweep opened the other topic's control.
  std::map<std::string, std::set<int32_t>> tableTopics;  // body -> every topic that carries it
  for (int32_t topic = 0; topic < kAdviceTopics; ++topic)
    if (const std::string body = AdviceText('B', topic); byBody.count(body)) tableTopics[body].insert(topic);
  for (const auto& [body, topics] : byBody) {
    std::string list;
    std::vector<std::string> others;
    for (const auto& [topic, use] : topics) list += "\n  " + DescribeAdviceUse(*use);
    for (int32_t topic : tableTopics[body])
      if (!topics.count(topic)) others.push_back(std::to_string(topic));
    if (topics.size() < 2 && others.empty()) continue;
    for (size_t i = 0; i < others.size(); ++i)
      list += i ? ", " + others[i] : (others.size() > 1 ? "\n  and topics " : "\n  and topic ") + others[i];
    report("one body for different controls: \"" + body.substr(0, 60) + "\"" + list);
  }
  return faults;
}
