// The turn newspaper, the year page shown during turn processing and the start briefing.
// A news window is a plain window of columns below a header with the world population and the
// year; each column holds articles, one pane each, which page through their text with the
// arrows of a bottom strip when it does not fit. Only one news window is open at a time, and
// any key closes it. The paper is drawn from its own generator seeded with the saved news
// seed, so every machine shows the same paper all through the turn; the year page draws from
// a copy of the main generator, which it never advances.
#pragma once
#include <cstdint>
#include <string>

#include "engine/controls.h"
#include "engine/strings.h"
#include "engine/window.h"

struct NewsState;

constexpr int32_t kNewsMaxColumns = 15;
constexpr int32_t kNewsLineHeight = 15;
constexpr int32_t kNewsStripHeight = 17;
constexpr int32_t kNewsFullMargin = 40;
constexpr int32_t kNewsBaseYear = 1492;
constexpr int32_t kNewsComposeMax = 1800;  // longest closing text composed
constexpr SpriteId kYearPicture = MakeSpriteId(8, 1);
constexpr SpriteId kNewsArrowBack = MakeSpriteId(1, 4);
constexpr SpriteId kNewsArrowOn = MakeSpriteId(1, 6);

struct NewsColumnRect {
  int16_t left, top, right, bottom, nextY;
};

class NewsWindow : public Window {
 public:
  NewsWindow(int x, int y, int width, int height);
  ~NewsWindow() override;
  int HandleKey(int32_t key, int32_t shift) override;

  StringId titleId = 0;
  int16_t headerHeight = 0;
  int16_t columnCount = 0;
  NewsColumnRect columns[kNewsMaxColumns]{};
};

class NewsPagePane;

// An article's labels, drawn clipped to the column and shifted up by the scroll offset.
class NewsColumn : public WindowObject {
 public:
  NewsColumn(WindowObject* parent, int x, int y, int width, int height);
  void SetRect(const Rect& rect) override;
  void Draw(int surface, Point origin, const Rect* clip) override;
  Point GetPosition() override;
  // Scrolls by lines (negative back), clamped to the content; 1 when it moved.
  int ScrollLines(int lines);
  int MaxScroll() const;

  Point scroll{0, 0};
  int16_t contentWidth = 0, contentHeight = 0;
  NewsPagePane* page = nullptr;
};

// One article: its column, and in a paged article the arrow strip below it.
class NewsPagePane : public WindowObject {
 public:
  NewsPagePane(WindowObject* parent, int x, int y, int width, int height);
  Rect GetDirtyRect() override;
  void SetRect(const Rect& rect) override;
  void Draw(int surface, Point origin, const Rect* clip) override;
  MouseResult HandleMouse(int32_t kind, Point point, Point previous) override;
  // Makes the pane paged when the content is taller than it, else gives the column its height.
  void Relayout();

  NewsColumn* column = nullptr;
  uint8_t paged = 0;
  uint8_t press = 0;  // 0 none, 1 back, 2 forward
};

// Builders of news windows.
NewsWindow* NewsWindowInit(StringId titleId, int width, int height, int headerHeight);
int32_t NewsAddColumn(NewsWindow* window, int x, int y, int width, int height);
NewsPagePane* NewsAddArticle(int32_t column, NewsWindow* window, const char* headline,
                             const char* body, int size, int flag);
NewsPagePane* NewsAddText(int32_t column, NewsWindow* window, const char* text, int size, int flag);
int32_t IsNewsColumnFull(NewsWindow* window, int32_t column);
void NewsAddImage(NewsWindow* window, int32_t column, SpriteId sprite);

// Whether a picture can be shown without overfilling the sprite slots (a full map screen
// holds many groups): already loaded, or its group's range still fits.
bool CanLoadPicture(SpriteId sprite);

// Nonzero while a news window is open; turn processing waits on it.
int32_t IsNewsWindowOpen();
// The open news window, or null.
NewsWindow* CurrentNewsWindow();

// The turn's newspaper (nothing while a news window is open).
void OpenNewspaper(NewsState* state);
// The newspaper from the second turn on (map key G, a person's first look after a turn).
void ShowNewspaperAfterTurn1();
// The year page of turn processing.
void OpenYearNews();
// The start briefing about the seat's landing place.
void OpenGameEvaluation();

// Texts of the news items, as the newspaper shows them (empty when the item lacks its data).
std::string NewsDiscoveryText(const int32_t* ints, int32_t count);
std::string NewsRelationText(int32_t itemId, int32_t nationA, int32_t nationB, int32_t draw);
std::string NewsBattleText(const int32_t* ints, int32_t count, const std::string& defender);
std::string NewsMotherText(int32_t itemId, int32_t seat);
// The world population line of the header, its number grouped as the language writes it.
std::string NewsPopulationText(int32_t population);
// Capitalises the first letter and ends the sentence with a full stop and two blanks.
std::string EndSentence(const std::string& text);
