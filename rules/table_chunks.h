// The game file's chunks that hold the rules' tables, and their records in the save stream.
// The writers and readers work as those of model/save_chunks.h: the handle -1 counts, a body
// the rules cannot take is refused with kRefuseChunk.
//   "BATL" battles in use | "TRAD" 100 offers and 1,000 shipments | "PATH" 100 routes
//   "DISC" sites
// Battles are 813-byte images laid out little-endian in memory; the stream writes their fields
// big-endian. The loaded counts that index tables (sites, a site's cells, a route's points,
// battles) are checked before the rules use them.
#pragma once
#include <cstdint>

struct RouteRecord;
struct SiteRecord;
struct SiteTable;

int32_t WriteBattlesChunk(int32_t handle);
int32_t ReadBattlesChunk(int32_t handle);
int32_t WriteTradeChunk(int32_t handle);
int32_t ReadTradeChunk(int32_t handle);
int32_t WritePathChunk(int32_t handle);
int32_t ReadPathChunk(int32_t handle);
int32_t WriteSitesChunk(int32_t handle);
int32_t ReadSitesChunk(int32_t handle);

int32_t SaveBattle(int32_t handle, const uint8_t* battle);
int32_t LoadBattle(int32_t handle, uint8_t* battle);
int32_t SaveRoute(int32_t handle, const RouteRecord& route);
int32_t LoadRoute(int32_t handle, RouteRecord* route);
int32_t SaveSite(int32_t handle, const SiteRecord& site);
int32_t LoadSite(int32_t handle, SiteRecord* site);
int32_t SaveSites(int32_t handle, const SiteTable& table);
int32_t LoadSites(int32_t handle, SiteTable* table);

// Bounds of loaded counts.
bool ValidRoute(const RouteRecord& route);
bool ValidSites(const SiteTable& table);
