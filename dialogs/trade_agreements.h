// The trade window of a colony: the agreement list (capacity, volume, free slots and one entry
// per agreement that concerns the colony), the incoming shipments, and the agreement editor, in
// which the player proposes an agreement of one of eight kinds, changes one or ends it. The
// editor only builds a draft `TradeAgreement`, has the trade rules check it, shows the outcome
// and issues it (commands 44 and 45); the agreement model itself lives in rules/agreements.h,
// the native exchange arithmetic in rules/trade_rules.h.
#pragma once
#include <cstdint>

#include "rules/agreements.h"

class Button;
class NumberSpinner;
class Thing;
class Window;

constexpr int32_t kAgreementListId = 88318480;
constexpr int32_t kShipmentsWindowId = 88318481;
constexpr int32_t kAgreementEditorId = 9056816;
// Editor controls, in the order of their ids.
constexpr int32_t kEditorAcceptId = 9056817;
constexpr int32_t kEditorCancelId = 9056818;
constexpr int32_t kEditorEndId = 9056819;
constexpr int32_t kEditorKindId = 9056820;
constexpr int32_t kEditorPartnerId = 9056821;
constexpr int32_t kEditorTargetId = 9056822;
constexpr int32_t kEditorAmountCaptionId = 9056823;
constexpr int32_t kEditorAmountId = 9056824;
constexpr int32_t kEditorGoodId = 9056825;
constexpr int32_t kEditorReturnCaptionId = 9056826;
constexpr int32_t kEditorReturnAmountId = 9056827;
constexpr int32_t kEditorPriceId = 9056828;
constexpr int32_t kEditorReturnGoodId = 9056829;
constexpr int32_t kEditorGoldLabelId = 9056830;
constexpr int32_t kEditorStandingBoxId = 9056831;
constexpr int32_t kEditorStandingCaptionId = 9056832;
constexpr int32_t kEditorDescriptionId = 9056833;
constexpr int32_t kEditorRefusalId = 9056834;
// The list window's buttons.
constexpr int32_t kListNewButtonId = 88318490;
constexpr int32_t kListShipmentsButtonId = 88318491;
constexpr int32_t kListPaneId = 88318492;
constexpr int32_t kShipmentsPaneId = 88318493;

// Editor button actions.
constexpr int32_t kEditorCancel = 0;
constexpr int32_t kEditorAccept = 1;
constexpr int32_t kEditorEnd = 2;

// The module's state: the draft being built or edited, the agreement as it was when the editor
// opened it, the per-agreement limit of the last update (kinds 0, 1, 2, 6; else -1), and
// whether the draft is a new agreement.
extern TradeAgreement TradeDraft;
extern TradeAgreement TradeDraftSaved;
extern int32_t TradeDraftLimit;
extern int32_t TradeDraftIsNew;
// The colony the trade window was opened for, or null.
Thing* TradeColony();

// The trade window of the colony `SelectedColonyId`; nothing without one. Returns 0.
int32_t OpenTradeDialog(Window* window = nullptr, int32_t user = 0);
void ShowAgreementList();
void ShowIncomingShipments();
// Creates the editor (first id = the window's id) or rebuilds its controls from the id on.
void ShowAgreementEditor(int32_t firstId);
void UpdateAgreementEditor(Window* window);
// One line describing the agreement, valid until the next call.
const char* DescribeAgreement(const TradeAgreement& agreement);
int32_t GetTradeColonyStock(int32_t commodity);


// Control callbacks.
int32_t OnAgreementKindChosen(Button* choice, int32_t previous);
int32_t OnAgreementPartnerChosen(Button* choice, int32_t previous);
int32_t OnAgreementTargetChosen(Button* choice, int32_t previous);
int32_t OnAgreementGoodChosen(Button* choice, int32_t previous);
int32_t OnAgreementReturnGoodChosen(Button* choice, int32_t previous);
int32_t OnAgreementAmountChanged(NumberSpinner* spinner, int32_t user);
int32_t OnAgreementReturnAmountChanged(NumberSpinner* spinner, int32_t user);
int32_t OnAgreementEditorButton(Button* button, int32_t action);
int32_t OnNewAgreementButton(Button* button, int32_t user);
int32_t OnEditAgreementButton(Button* button, int32_t agreementId);
int32_t OnShowShipmentsButton(Button* button, int32_t user);
int32_t OnCloseTradeWindow(Button* button, int32_t user);
// Selects item 1 (good 0) or item 0 of the choice, with its callback, when it shows the good.
void AvoidSameGood(Window* window, int32_t choiceId, int32_t good);
