// The language string tables answer; an id without a text gives "STRING NOT FOUND".
#include "model/model_text.h"

const char* ModelString(StringId id) { return GetString(id); }
