/*
 * Names a site a computer seat discovered. The site's type picks a template id, and four kinds
 * also draw a random name for the seat. Both are fitted into one text field and issued as the
 * seat's name-place command.
 */
#include "ai/site_naming.h"

#include <string>

#include "engine/strings.h"
#include "model/random_names.h"
#include "rules/map_sites.h"
#include "rules/place_names.h"
#include "rules/text_refs.h"

namespace {
constexpr int32_t kLetters = 26;

struct NamedKind {
  int32_t type;
  char templateId[5];
  char* (*pick)(char* out, int32_t player);
};
constexpr NamedKind kNamedKinds[] = {
    {kSiteHighArea, "AI03", RandomHighAreaName},
    {kSitePeak, "AI02", RandomPeakName},
    {kSiteRegion, "AI04", RandomWaterName},
    {kSiteRiver, "AI01", RandomRiverName},
};
}  // namespace

StringId SiteNameTemplate(int32_t type) {
  for (const NamedKind& k : kNamedKinds)
    if (k.type == type) return MakeStringId(k.templateId);
  // The kinds count up in the id's last letter: "DSTG" is the first placed site (type 6), the
  // lower-case letters go on from type 26.
  if (type < kLetters) return MakeStringId("DSTG") + StringId(type - kFirstPlacedSite);
  // Types from 26 on wrap through the lower-case series, for example type 27 gives "DSTa" + 1.
  return MakeStringId("DSTa") + StringId(type % kLetters);
}

void NameSiteForAi(int32_t seat, int32_t siteIndex) {
  const SiteTable& table = GetSiteTable();
  // The index must lie within the table's count and also below kMaxSites.
  if (siteIndex < 0 || siteIndex >= table.count || siteIndex >= kMaxSites) return;
  const int32_t type = table.sites[siteIndex].type;
  // Kinds without a picker keep this single space as the template's argument.
  char name[kRandomNameSize] = " ";
  for (const NamedKind& k : kNamedKinds)
    if (k.type == type) k.pick(name, seat);
  char field[kNamePlaceNameField];
  FitText(TextRefOf(SiteNameTemplate(type), {name}), field, kNamePlaceNameField);
  IssueNamePlace(seat, 0, siteIndex, field);
}
