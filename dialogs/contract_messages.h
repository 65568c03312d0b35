// The contract messages: every turn the trade rules' agreement pass ends by posting one message
// per agreement between seats (tributes given, demanded or bartered, and pacts) to the seat that
// has to answer it or to be told of the answer. Their view builder shows the contract with a
// button that opens the answer dialog, where the partner seat picks the colony that takes part
// and accepts or declines; the answer is game command 46.
//
// Message ids, each with one integer, the agreement's id: 37000 to player B while the proposal
// awaits the answer (flag bit 2); 37001 to player A once answered (bit 4 clear); 37002 to player
// A when bit 4 is set. The builder serves 37000 to 37100.
#pragma once
#include <cstdint>

#include "dialogs/message_lists.h"
#include "rules/agreements.h"

class Button;

constexpr int32_t kContractAwaiting = 37000;
constexpr int32_t kContractAnswered = 37001;
constexpr int32_t kContractSettled = 37002;
constexpr int32_t kContractLastId = 37100;
constexpr int32_t kAnswerDialogId = 8062738;
constexpr int32_t kAnswerColonyId = 8062739;
constexpr int32_t kAnswerStoreId = 8062740;
constexpr int32_t kAnswerAcceptId = 8062741;
constexpr int32_t kAnswerDeclineId = 8062742;
constexpr int32_t kContractAnswerButtonId = 8062743;  // the message's "answer" button
constexpr int32_t kContractStatusId = 8062744;        // the message's accepted/declined label

// Posts the turn's contract messages; returns the number of agreements examined.
int32_t PostContractMessages();
// The view builder of 37000 to 37100: nothing unless the record has an integer and its
// agreement exists.
int32_t FormatContractMessage(int32_t id, MessageView* view, int16_t width, const int32_t* ints,
                              int32_t intCount, const char* const* texts, int32_t textCount);
// Composes the template with the agreement's named values ("player", "toPlayer", "commd",
// "amt", "forCommd", "forAmt", "response").
void ComposeContractText(char* buffer, int32_t size, const char* templateId, const TradeAgreement& agreement);
// The answer dialog of the agreement (the message's answer button); it also makes the
// agreement's thing B the selected colony, which the trade window then opens on.
int32_t OpenAgreementAnswerDialog(Button* button, int32_t agreementId);
int32_t UpdateAgreementAnswer(Button* choice = nullptr, int32_t previous = 0);
// 1 accepts, 0 declines.
int32_t OnAgreementAnswerButton(Button* button, int32_t answer);
// The agreement the answer dialog works on.
extern int32_t ContractAnswerId;
