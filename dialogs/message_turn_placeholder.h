// The message lists' turn operations that turn processing calls. Until the message lists are
// built they keep nothing, so there is nothing to empty.
#pragma once

// Empties the seven lists and notes the turn's discoveries in the news state.
void ClearTurnMessages();
// Empties the seven lists and resets the news state.
void ClearAllMessages();
