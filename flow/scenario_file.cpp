// The template is read whole into memory and parsed by a cursor with a line counter. Each
// step runs only while no error was met; the first error shows its box and every later step is
// skipped. The two string messages are shown without ending the reading: a text that overran
// its field leaves the stream out of step, and the next key check then fails.
#include "flow/scenario_file.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "engine/compose.h"
#include "engine/controls.h"
#include "engine/datalib.h"
#include "engine/window.h"

namespace {

// The reader state of the template being read.
struct ReaderState {
  // The template's bytes exactly as read from the file, with no terminator kept.
  std::vector<char> text;
  // Index of the next character NextChar returns.
  size_t pos = 0;
  // Line breaks passed so far, starting at 0; messages cite it.
  int32_t line = 0;
  // 0 until the first failure; Fail sets it to 1 and ReadScenarioFile returns it.
  int32_t error = 0;
  // Nonzero suppresses every error box of this reading.
  int32_t quiet = 0;
};
// One shared reader, reset by each ReadScenarioFile call; all primitives work on it, so one
// template is read at a time.
ReaderState gReader;

// Characters are returned as unsigned bytes, so kEnd cannot be mistaken for a byte 128..255.
constexpr int32_t kEnd = -1;
constexpr int32_t kMessageSize = 512;
constexpr char kErrorTitle[] = "Scenario Load Error";

// The error box's look.
constexpr int kBoxX = 150, kBoxY = 100, kBoxSize = 250, kBoxColour = 224;
constexpr int kBoxMarginX = 8, kBoxTitleY = 10, kBoxTextWidth = 234;
constexpr int kBoxTitleStyle = 46, kBoxTitleColour = 239;
constexpr int kBoxMessageStyle = 11, kBoxMessageColour = 52;
// The gap between title and message and the bottom margin feed the box height computed in
// ScenarioErrorBox.
constexpr int kBoxGap = 7, kBoxBottom = 8;

// Word values and their codes.
struct WordValue {
  const char* word;
  int32_t code;
};
constexpr WordValue kLanguages[] = {{"English", kScenarioEnglish}, {"German", kScenarioGerman},
                                    {"Italian", kScenarioItalian}, {"French", kScenarioFrench}};
// The nation code is the table's number, Native being 5.
constexpr WordValue kNations[] = {{"Britain", 0}, {"Holland", 1},  {"France", 2},
                                  {"Portugal", 3}, {"Spain", 4}, {"Native", 5}};
constexpr WordValue kFlags[] = {{"TRUE", 1}, {"FALSE", 0}};
constexpr WordValue kIndependence[] = {
    {"Not_Independent", 0}, {"Independent", 1}, {"CommonWealth", 2}};
// These unit words carry their colon, unlike the other word values.
constexpr WordValue kUnits[] = {{"Infantry:", kScenarioInfantry},
                                {"Cavalry:", kScenarioCavalry},
                                {"Artillery:", kScenarioArtillery}};

constexpr int32_t kNoAbility = 0;
struct Ability {
  const char* word;
  int32_t cost;  // points; the code is the index
};
// An ability's code is its index here: "CartographyAbility" is code 5 and costs 15 points.
constexpr Ability kAbilities[] = {
    {"NoAbility", 0},           {"MiserAbility", 5},       {"ColonistAbility", 10},
    {"PacifistAbility", 5},     {"DiscovererAbility", 5},  {"CartographyAbility", 15},
    {"NavigationAbility", 10},  {"ConquerorAbility", 15},  {"MissionaryAbility", 15},
    {"CraftsmanAbility", 10},   {"AdmiralAbility", 10}};
constexpr int32_t kAbilityCount = int32_t(std::size(kAbilities));
// A template fills only the first four ability slots; LoadScenario zeroes the seat's slots past
// them.
constexpr int32_t kSeatScenarioAbilities = 4;

// Seat values a template gives.
constexpr uint8_t kSeatHandedIn = 3;
// Template seats get a map zoom of -1.
constexpr int16_t kTemplateZoom = -1;
// Humans plus computers may not exceed six seats.
constexpr int32_t kMaxSeatsTotal = 6;

// Only these four count as separators; any other control byte becomes part of a word.
bool IsSpace(int32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The next character, counting lines: LF one, CR LF one, CR CR two, a CR before anything else
// none (that character is read again).
int32_t NextChar() {
  ReaderState& r = gReader;
  if (r.pos >= r.text.size()) return kEnd;
  const char c = r.text[r.pos++];
  if (c == '\n') {
    ++r.line;
  } else if (c == '\r' && r.pos < r.text.size()) {
    if (r.text[r.pos] == '\n') {
      ++r.pos;
      ++r.line;
    } else if (r.text[r.pos] == '\r') {
      ++r.pos;
      r.line += 2;
    }
  }
  // Cast through uint8_t so bytes above 127 come back positive and never equal kEnd.
  return uint8_t(c);
}

// Goes through ScenarioErrorBox, which shows nothing while the reading is quiet.
void Show(const char* message) { ScenarioErrorBox(kErrorTitle, message); }

template <typename... A>
void ShowComposed(const char* format, A... args) {
  char message[kMessageSize];
  xsprintf(message, format, args...);
  Show(message);
}

// Only raises the flag; each later step sees it through Ok() and is skipped.
void Fail() { gReader.error = 1; }

// The token message for a word that is not the expected one.
void TokenError(const std::string& word, const char* expected) {
  // Reading the word may already have counted the line break after it, so the message names both
  // line and line + 1.
  ShowComposed("Token, %s between line %d and %d is incorrect. Expected token is %s\n",
               word.c_str(), gReader.line, gReader.line + 1, expected);
  Fail();
}

// The code of a word from the table; -1 (with the token message) when none matches.
template <size_t N>
int32_t ReadWordValue(const WordValue (&table)[N], const char* expected) {
  // The match is exact and case-sensitive: "english" is refused.
  const std::string word = ReadScenarioWord();
  for (const WordValue& v : table)
    if (word == v.word) return v.code;
  // After the message the -1 is returned with the error set; callers check Ok() before storing it.
  TokenError(word, expected);
  return -1;
}

bool Ok() { return gReader.error == 0; }

// Decimal conversion: optional sign, digits up to the first other character, saturated at the
// 32-bit limits; a word without digits reads as 0.
int32_t ToNumber(const std::string& word) {
  size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
  int64_t value = 0;
  // The limit is one past INT32_MAX so "-2147483648" reads as exactly INT32_MIN; "99999999999"
  // stops at 2147483648 and is then clamped to INT32_MAX.
  constexpr int64_t kLimit = int64_t(INT32_MAX) + 1;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i)
    value = std::min(kLimit, value * 10 + (word[i] - '0'));
  if (negative) value = -value;
  return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

void ReadTextBlock(ScenarioRecord* record, ScenarioTextBlock* block) {
  if (ExpectScenarioKey("Language:") != 0) return;
  const int32_t language = ReadWordValue(kLanguages, "Language Type(English, German, Italian, French)");
  if (!Ok()) return;
  block->language = int8_t(language);
  if (ExpectScenarioKey("ScenarioName:") != 0) return;
  ReadScenarioString(block->name, kScenarioNameSize);
  // Each block overwrites the game's name, so the name of the last block read is the one kept.
  std::memset(record->game.name, 0, sizeof record->game.name);
  std::memcpy(record->game.name, block->name, strnlen(block->name, kScenarioNameSize - 1));
  static constexpr const char* kTextKeys[kScenarioTexts] = {
      "ScenarioDescription:", "GameOverWinText:", "GameOverLostText:", "NoColoniesLostText:",
      "SoleSurvivor:"};
  for (int32_t i = 0; i < kScenarioTexts; ++i) {
    if (ExpectScenarioKey(kTextKeys[i]) != 0) return;
    // A text that overran its buffer is not an error here; the rest of it throws the next key
    // check off.
    block->texts[i] = ReadScenarioLongText();
  }
}

void ReadTexts(ScenarioRecord* record) {
  if (ExpectScenarioKey("ScenarioText:") != 0) return;
  // With a count of 0 no block is read and the next word must be "ScenarioSetting:".
  const int32_t count = ReadScenarioNumber(kScenarioTextBlocks, 0);
  if (!Ok()) return;
  record->textCount = count;
  for (int32_t i = 0; i < count && Ok(); ++i) ReadTextBlock(record, &record->blocks[i]);
}

// One setting: its key and a number in range; false once the reading failed.
bool ReadSetting(const char* key, int32_t max, int32_t min, int32_t* out) {
  // Arguments run max then min, as in ReadScenarioNumber.
  if (ExpectScenarioKey(key) != 0) return false;
  const int32_t value = ReadScenarioNumber(max, min);
  if (!Ok()) return false;
  *out = value;
  return true;
}

void ReadSettings(ScenarioRecord* record) {
  if (ExpectScenarioKey("ScenarioSetting:") != 0) return;
  GameSettings& s = record->game.settings;
  int32_t human = 0, computer = 0, difficulty = 0, resources = 0, movement = 0;
  // At least one human and at most six.
  if (!ReadSetting("HumanPlayers:", kMaxSeatsTotal, 1, &human)) return;
  s.humanPlayers = uint8_t(human);
  // The computer seats are limited by the humans already read: 4 humans allow 0 to 2 computers.
  if (!ReadSetting("ComputerPlayers:", kMaxSeatsTotal - human, 0, &computer)) return;
  s.computerPlayers = uint8_t(computer);
  if (!ReadSetting("Difficulty:", 4, 0, &difficulty)) return;
  s.difficulty = int16_t(difficulty);
  // The chain stops at the first failed setting; the fields read before it are already stored in
  // the settings.
  if (!ReadSetting("MaxNumTurns:", 300, 0, &s.turnLimit) ||
      !ReadSetting("WinningScore:", 32767, 0, &s.winningScore) ||
      !ReadSetting("NativeTribes:", 200, 10, &s.nativeTribes) ||
      !ReadSetting("NativeDisposition:", 2, 0, &s.nativeDisposition) ||
      !ReadSetting("LandSeeds:", 100, 10, &s.landSeeds) ||
      !ReadSetting("WaterSeeds:", 20, 5, &s.waterSeeds) ||
      !ReadSetting("ResourceAvail:", 2, 0, &resources))
    return;
  s.resources = int16_t(resources);
  if (!ReadSetting("Movement:", 2, 0, &movement)) return;
  s.movement = int16_t(movement);
  if (!ReadSetting("WorldSize:", 256, 0, &s.worldSize) ||
      !ReadSetting("StartingSeed:", 32767, 0, &s.startingSeed))
    return;
  // These three values are not in the template and are fixed for every loaded scenario.
  s.timerBonus = 1;
  s.spareBuffer = 0;
  // One human makes a local game, two or more a network game.
  s.gameType = human <= 1 ? kGameTypeLocal : kGameTypeNetwork;
}

void ReadEarlyDiplomacy(ScenarioRecord* record) {
  if (ExpectScenarioKey("EarlyDiplomacy:") != 0) return;
  const int32_t flag = ReadWordValue(kFlags, "Early Diplomacy flag");
  if (Ok()) record->earlyDiplomacy = flag;
}

// The four abilities: words of the table, "NoAbility" only after a "NoAbility", none twice.
void ReadAbilities(PlayerSeat* seat) {
  if (ExpectScenarioKey("Abilities:") != 0) return;
  bool none = false;
  for (int32_t i = 0; i < kSeatScenarioAbilities; ++i) {
    if (ExpectScenarioKey("Ability:") != 0) return;
    const std::string word = ReadScenarioWord();
    int32_t code = -1;
    // The loop keeps the last match; the table's words are distinct, so there is at most one.
    for (int32_t a = 0; a < kAbilityCount; ++a)
      if (word == kAbilities[a].word) code = a;
    if (code < 0) return TokenError(word, "Ability Type");
    // Once a NoAbility is read, every later slot must be NoAbility too: "MiserAbility NoAbility
    // ColonistAbility" fails at the third.
    if (none && code != kNoAbility) return TokenError(word, "Ability");
    if (code == kNoAbility) none = true;
    // Each ability is compared only with earlier slots, and NoAbility is exempt, so it may repeat.
    for (int32_t j = 0; j < i && code != kNoAbility; ++j)
      if (seat->abilities[j] == code) {
        ShowComposed("Ability in line %d already choosen!\n", gReader.line);
        return Fail();
      }
    seat->abilities[i] = uint8_t(code);
  }
}

void ReadPlayer(PlayerSeat* seat, int32_t index) {
  if (ExpectScenarioKey("isComputer:") != 0) return;
  const int32_t computer = ReadScenarioNumber(1, 0);
  if (!Ok()) return;
  // Any nonzero value of the 0..1 number marks a computer seat.
  seat->type = computer ? kPlayerComputer : kPlayerHuman;
  if (ExpectScenarioKey("Name:") != 0) return;
  // An overlong or unquoted name shows its message but does not end the reading by itself.
  ReadScenarioString(seat->name, kScenarioNameSize);
  if (ExpectScenarioKey("Nation:") != 0) return;
  const int32_t nation = ReadWordValue(kNations, "Nation Type");
  if (!Ok()) return;
  seat->nation = uint8_t(nation);
  ReadAbilities(seat);
  if (!Ok()) return;
  int32_t mods[4] = {};
  static constexpr const char* kModKeys[4] = {"ColonyMod:", "ExplorationMod:", "CombatMod:",
                                              "DiplomacyMod:"};
  for (int32_t i = 0; i < 4; ++i)
    if (!ReadSetting(kModKeys[i], kScenarioAbilityPoints, 0, &mods[i])) return;
  seat->colonyModifier = int8_t(mods[0]);
  seat->explorationModifier = int8_t(mods[1]);
  seat->combatModifier = int8_t(mods[2]);
  seat->diplomacyModifier = int8_t(mods[3]);
  // Example: modifiers 10, 10, 5 and 5 make 30, and CartographyAbility adds 15 for 45, over the 40
  // allowed, so the seat is refused.
  if (CheckAbilityPoints(*seat) != 0) return Fail();
  // The seat's player id is its position in the template.
  seat->playerId = uint8_t(index);
  seat->password = 0;
  seat->turnStatus = kSeatHandedIn;
  seat->mapZoom = kTemplateZoom;
}

void ReadPlayers(ScenarioRecord* record) {
  if (ExpectScenarioKey("PlayerInfo:") != 0) return;
  const int32_t count = ReadScenarioNumber(kMaxSeatsTotal, 1);
  if (!Ok()) return;
  const GameSettings& s = record->game.settings;
  // The record count must equal the two totals of the settings read before this section.
  if (count != s.humanPlayers + s.computerPlayers) {
    ShowComposed(
        "Number of records, %d, specified on line %d,\ndoes not match the number of computer "
        "and human players, %d and %d.\n",
        count, gReader.line, int32_t(s.computerPlayers), int32_t(s.humanPlayers));
    return Fail();
  }
  record->game.seatCount = count;
  int32_t computers = 0, humans = 0;
  for (int32_t j = 0; j < count; ++j) {
    if (ExpectScenarioKey("Player:") != 0) return;
    // Each player record is followed by its own Independence: word, read before the next Player:
    // key.
    ReadPlayer(&record->game.seats[j], j);
    if (!Ok() || ExpectScenarioKey("Independence:") != 0) return;
    const int32_t level = ReadWordValue(kIndependence, "Independence Level Type");
    if (!Ok()) return;
    // Independence levels are stored by seat index, parallel to the seats.
    record->independence[j] = level;
    (record->game.seats[j].type == kPlayerComputer ? computers : humans) += 1;
  }
  // The isComputer flags must also split the same way: HumanPlayers 2 and ComputerPlayers 1 with
  // three isComputer 0 records fails here.
  if (computers != s.computerPlayers || humans != s.humanPlayers) {
    ShowComposed(
        "Number of Computer and Human Player records, %d and %d, does not match those "
        "specified in the game setting, %d and %d.\n",
        computers, humans, int32_t(s.computerPlayers), int32_t(s.humanPlayers));
    Fail();
  }
}

void ReadLeader(ScenarioLeader* leader, bool native) {
  if (ExpectScenarioKey("Leader:") != 0) return;
  int32_t v[4];
  // Pairs are {max, min}: level 1..5, first attribute -4..9, second 0..9, unit count
  // 0..kScenarioLeaderUnits; the four numbers follow the key without keys of their own.
  const int32_t range[4][2] = {{5, 1}, {9, -4}, {9, 0}, {kScenarioLeaderUnits, 0}};
  for (int32_t i = 0; i < 4; ++i) {
    v[i] = ReadScenarioNumber(range[i][0], range[i][1]);
    if (!Ok()) return;
  }
  leader->level = int8_t(v[0]);
  leader->firstAttribute = int8_t(v[1]);
  leader->secondAttribute = int8_t(v[2]);
  leader->unitCount = int8_t(v[3]);
  // Each unit is a unit word followed by its level 1..5.
  for (int32_t u = 0; u < v[3]; ++u) {
    const std::string word = ReadScenarioWord();
    int32_t code = -1;
    for (const WordValue& w : kUnits)
      if (word == w.word) code = w.code;
    if (code < 0) return TokenError(word, "Military Units (Infantry:, Cavalry:, Artillery:)");
    // Native leaders may lead infantry and cavalry only.
    if (native && code == kScenarioArtillery) return TokenError(word, "No Artillery for Natives");
    const int32_t level = ReadScenarioNumber(5, 1);
    if (!Ok()) return;
    leader->unitCode[u] = int8_t(code);
    leader->unitLevel[u] = int8_t(level);
  }
}

// A level 1..5, then five goods each 0..1000 in the order gold, metal, goods, wood, crops;
// CreateArrival reads amount[] in this same order.
void ReadSettler(ScenarioSettler* settler) {
  if (ExpectScenarioKey("Settler:") != 0) return;
  const int32_t level = ReadScenarioNumber(5, 1);
  if (!Ok()) return;
  settler->level = int8_t(level);
  static constexpr const char* kGoodsKeys[kScenarioGoods] = {"Gold:", "Metal:", "Goods:", "Wood:",
                                                             "Crops:"};
  for (int32_t g = 0; g < kScenarioGoods; ++g) {
    int32_t amount = 0;
    if (!ReadSetting(kGoodsKeys[g], 1000, 0, &amount)) return;
    settler->amount[g] = uint16_t(amount);
  }
}

void ReadShip(ScenarioShip* ship, bool native) {
  int32_t level = 0;
  // European ships take levels 1..4, native ones only 1..2.
  if (!ReadSetting("ShipLevel:", native ? 2 : 4, 1, &level)) return;
  ship->level = int8_t(level);
  if (!ReadSetting("ShipTurn:", 300, 0, &ship->turn)) return;
  if (ExpectScenarioKey("ShipContents:") != 0) return;
  if (!ReadSetting("NumLeaders:", kScenarioLeaders, 0, &ship->leaderCount)) return;
  for (int32_t i = 0; i < ship->leaderCount && Ok(); ++i) ReadLeader(&ship->leaders[i], native);
  if (!Ok() || !ReadSetting("NumExplorers:", kScenarioExplorers, 0, &ship->explorerCount)) return;
  // Unlike leaders and settlers, each explorer has its own key before its level.
  for (int32_t i = 0; i < ship->explorerCount; ++i) {
    if (ExpectScenarioKey("Explorer:") != 0) return;
    const int32_t explorer = ReadScenarioNumber(5, 1);
    if (!Ok()) return;
    ship->explorers[i] = int8_t(explorer);
  }
  if (!ReadSetting("NumSettlers:", kScenarioSettlers, 0, &ship->settlerCount)) return;
  for (int32_t i = 0; i < ship->settlerCount && Ok(); ++i) ReadSettler(&ship->settlers[i]);
}

void ReadShips(const char* key, ScenarioShip* table, int32_t* count, bool native) {
  // The minimum of 1 means each of the two ship sections needs at least one ship.
  if (!ReadSetting(key, kScenarioArrivals, 1, count)) return;
  for (int32_t i = 0; i < *count && Ok(); ++i) {
    if (ExpectScenarioKey("Ship:") != 0) return;
    ReadShip(&table[i], native);
  }
}

// The file whole into the reader's buffer; 0, or 1 after its message.
int32_t LoadText(const char* name) {
  // A zero handle is taken as a missing file.
  const int handle = VXFOpen(name, "rb", 1);
  if (handle == 0) {
    ShowComposed("Scenario file %s not found\n", name);
    return 1;
  }
  const int32_t size = DataSize(handle);
  // A negative size or one over 1 MiB is refused before any buffer is allocated.
  if (size < 0 || size > kMaxScenarioFileSize) {
    DataClose(handle);
    ShowComposed("Scenario file %s is too large\n", name);
    return 1;
  }
  // The buffer is one byte longer than the file; the spare byte is dropped again below so the text
  // holds exactly the file's bytes.
  gReader.text.assign(size_t(size) + 1, 0);
  const int32_t got = size > 0 ? DataRead(gReader.text.data(), size, handle, nullptr) : 0;
  DataClose(handle);
  // A short read refuses the file just as a missing one does.
  if (got != size) {
    ShowComposed("Scenario file %s could not be read\n", name);
    return 1;
  }
  gReader.text.resize(size_t(size));
  return 0;
}

}  // namespace

int32_t ReadScenarioFile(const char* name, ScenarioRecord* record, int32_t quiet) {
  // A fresh state so the position, line count and error of an earlier reading do not carry over.
  gReader = ReaderState{};
  gReader.quiet = quiet;
  if (LoadText(name) != 0) {
    gReader.text.clear();
    return 1;
  }
  // The sections are read in their file order, each only while no error has been met.
  ReadTexts(record);
  if (Ok()) ReadSettings(record);
  if (Ok()) ReadEarlyDiplomacy(record);
  if (Ok()) ReadPlayers(record);
  if (Ok()) ReadShips("EuropeanShipInfo:", record->european, &record->europeanCount, false);
  if (Ok()) ReadShips("NativeShipInfo:", record->native, &record->nativeCount, true);
  // Swapping with an empty vector releases the buffer's memory, which clear() would keep.
  std::vector<char>().swap(gReader.text);
  return gReader.error;
}

void ScenarioErrorBox(const char* title, const char* message) {
  if (gReader.quiet) return;
  // A fixed 250 by 250 box, resized below to fit its texts; without a window nothing is shown.
  Window* w = WinNewWindow(kBoxX, kBoxY, kBoxSize, kBoxSize, kBoxColour, 1, nullptr);
  if (!w) return;
  WinMakeModal(w);
  Label* head = WinAddLabel(w, title, kBoxTitleStyle, kBoxTitleColour, kBoxMarginX, kBoxTitleY,
                            kBoxTextWidth);
  // The title's measured height places the message below it.
  const int titleHeight = head ? RectHeight(WinLabelTextRect(head)) : 0;
  Label* text = WinAddLabel(w, message, kBoxMessageStyle, kBoxMessageColour, kBoxMarginX,
                            kBoxTitleY + titleHeight + kBoxGap, kBoxTextWidth);
  const int textHeight = text ? RectHeight(WinLabelTextRect(text)) : 0;
  // The height becomes 10 + title + 7 + message + 8: a 14-pixel title and 60-pixel message give
  // 99.
  w->rect.y2 = int16_t(w->rect.y1 + kBoxTitleY + titleHeight + kBoxGap + textHeight + kBoxBottom);
  // Marked dirty so the resized box is redrawn.
  w->dirty = 1;
}

std::string ReadScenarioWord() {
  std::string word;
  int32_t c;
  // Leading separators are skipped; at the end of the text the word stays empty.
  do c = NextChar();
  while (c != kEnd && IsSpace(c));
  while (c != kEnd && !IsSpace(c)) {
    // A 52-character word yields 49 characters here, loses the fiftieth, and its last two come
    // back as the next word.
    if (int32_t(word.size()) == kScenarioWordMax) break;  // the character after is dropped
    word += char(c);
    c = NextChar();
  }
  return word;
}

int32_t ExpectScenarioKey(const char* key) {
  const std::string word = ReadScenarioWord();
  // Exact comparison, colon included.
  if (word == key) return 0;
  TokenError(word, key);
  return 1;
}

int32_t ReadScenarioNumber(int32_t max, int32_t min) {
  // A word without digits reads as 0, so it passes any range whose minimum is 0 or below.
  const int32_t value = ToNumber(ReadScenarioWord());
  if (value > max || value < min) {
    ShowComposed("Value %d between line %d and %d must be between %d and %d \n", value,
                 gReader.line, gReader.line + 1, min, max);
    Fail();
  }
  // The value is returned even when out of range; callers test Ok() before using it.
  return value;
}

void ReadScenarioString(char* buffer, int32_t capacity) {
  int32_t c;
  do c = NextChar();
  while (c != kEnd && IsSpace(c));
  int32_t length = 0;
  // Without an opening quote the buffer is left empty and the reading continues, the non-quote
  // character already consumed.
  if (c != '"') {
    ShowComposed("String on line %d is not contained in quotes.\n", gReader.line);
  } else {
    // The text may span lines and ends at the closing quote or at the end of the file.
    while ((c = NextChar()) != kEnd && c != '"') {
      // On a full buffer the rest of the text stays in the stream, so the following key check
      // fails.
      if (length == capacity - 1) {  // this character is dropped
        ShowComposed("String on line %d is greater than buffer length of %d", gReader.line,
                     capacity - 1);
        break;
      }
      buffer[length++] = char(c);
    }
  }
  // The buffer is always terminated, so capacity must be at least 1.
  buffer[length] = 0;
}

std::string ReadScenarioLongText() {
  std::vector<char> text(kScenarioLongTextSize);
  ReadScenarioString(text.data(), kScenarioLongTextSize);
  // The string ends at the first zero byte of the buffer.
  return text.data();
}

int32_t CheckAbilityPoints(const PlayerSeat& seat) {
  int32_t points = seat.colonyModifier + seat.explorationModifier + seat.combatModifier +
                   seat.diplomacyModifier;
  for (int32_t i = 0; i < kSeatScenarioAbilities; ++i)
    if (seat.abilities[i] < kAbilityCount) points += kAbilities[seat.abilities[i]].cost;
  // Exactly 40 points is still allowed.
  if (points <= kScenarioAbilityPoints) return 0;
  ShowComposed("Number of points used is %d. Allowed number of points = %d.\nAborted at line %d\n",
               points, kScenarioAbilityPoints, gReader.line);
  return 1;
}
