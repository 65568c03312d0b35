#include "flow/nation_names_placeholder.h"

#include "model/model_text.h"

const char* GetNationNameText(int32_t nation) {
  if (nation < 0 || nation > 8) nation = 0;
  return ModelString(MakeStringId("SWN0") + StringId(nation));
}
