// Shipments: goods under way to a colony, 1,000 records of 33 bytes, each a byte image laid
// out little-endian: +0 u8 kind (0 a free slot), then eight i32 values at +1 .. +29. The trade
// rules that send and deliver them come later; the table and the calls of the end-of-turn
// update that reach them live here.
#pragma once
#include <cstdint>

constexpr int32_t kShipmentSlots = 1000;
constexpr int32_t kShipmentSize = 33;

// The record of slot 0..999, or null.
uint8_t* GetShipment(int32_t slot);
// Zero-fills every slot (kind 0: free).
void ClearShipments();

// The end-of-turn steps of the trade rules (no effect until built).
void DeliverShipments();
void UpdateTradeAgreements();
void RunMarket();
void MarkNativeTradeThingsChanged();
void InvestInTraining();
// Ships an amount of a commodity to the seat's colony nearest the cell (no effect until built).
void ShipToNearestColony(int32_t seat, int32_t commodity, int32_t amount, int32_t cellX,
                         int32_t cellY);
