// What the trade rules need of the contract messages, which the dialogs issue builds: the
// messages about agreements between seats, posted after every agreement update. Until then
// nothing is posted.
#pragma once

void PostContractMessages();
