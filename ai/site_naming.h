// A computer player names a place it discovered, in place of the naming window. The name
// enters the shared game, so it holds no words of the local language: it is a text reference
// (rules/text_refs.h) to the template of the site's kind with the drawn name as its argument,
// which each machine resolves in its own language when it shows the name.
#pragma once
#include <cstdint>

#include "engine/strings.h"

// Draws a name for the site from the seat's nation (high areas, peaks, waters and rivers; other
// kinds get a single space) and queues the seat's command 23 with it. A site index outside the
// table does nothing.
void NameSiteForAi(int32_t seat, int32_t siteIndex);
// The template of a site type: "AI03", "AI02", "AI04", "AI01" for the types 1 to 4, else
// "DSTA" + t below 26 and "DSTa" + (t mod 26) from 26 on.
StringId SiteNameTemplate(int32_t type);
