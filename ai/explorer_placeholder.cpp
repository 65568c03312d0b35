/*
 * Resuming a computer seat's explorer after it met natives does nothing.
 */
#include "ai/explorer_placeholder.h"

void ResumeAiExplorer(ThingId) {}
