// Whether an open window shows a stored text as it is kept rather than as the player reads it:
// a text reference's marker bytes (rules/text_refs.h) left in a label, a button's face, an edit
// field, a status or ticked text, or a choice's item. Each fault comes back as a line naming
// the window, the control and the text with its markers made visible.
#pragma once
#include <string>
#include <vector>

#include "engine/buttons.h"
#include "engine/choice_controls.h"
#include "engine/controls.h"
#include "engine/window.h"
#include "rules/text_refs.h"

// The text with each marker byte written as <open>, <arg> or <close>.
inline std::string ShowReferenceMarkers(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == kRefOpen) out += "<open>";
    else if (c == kRefArg) out += "<arg>";
    else if (c == kRefClose) out += "<close>";
    else out += c;
  }
  return out;
}

inline bool HoldsReferenceMarker(const std::string& text) {
  return text.find_first_of(std::string{kRefOpen, kRefArg, kRefClose}) != std::string::npos;
}

// Every text the object and the objects under it show.
inline void CollectShownTexts(WindowObject* o, std::vector<std::string>* texts) {
  if (auto* e = dynamic_cast<EditField*>(o)) texts->push_back(e->buffer);
  else if (auto* l = dynamic_cast<Label*>(o)) texts->push_back(l->labelText);
  else if (auto* b = dynamic_cast<Button*>(o)) texts->push_back(b->label);
  texts->push_back(o->text);
  if (const char* status = o->GetStatusText()) texts->push_back(status);
  if (auto* c = dynamic_cast<CheckBox*>(o); c && c->hasCheckedText) texts->push_back(c->checkedText);
  if (auto* c = dynamic_cast<ChoiceButton*>(o))
    for (int32_t i = 0; i < c->count; ++i) texts->push_back(c->items[size_t(i)].text);
  for (WindowObject* c = o->firstChild; c; c = c->nextSibling) CollectShownTexts(c, texts);
}

// The texts of the window that still hold a reference's markers.
inline std::vector<std::string> UnresolvedReferenceFaults(Window* w, const std::string& where) {
  std::vector<std::string> texts, faults;
  CollectShownTexts(w, &texts);
  for (const std::string& t : texts)
    if (HoldsReferenceMarker(t)) faults.push_back(where + ": an unresolved text reference: '" + ShowReferenceMarkers(t) + "'");
  return faults;
}
