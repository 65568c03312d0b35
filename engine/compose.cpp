// The format is walked once. Plain text is copied; each conversion is parsed into its flags,
// width, precision and conversion letter, its value is chosen (numbered argument, named
// variable or argument i) and checked against the letter, and the single conversion is then
// formatted by snprintf straight into what is left of the buffer.
#include "engine/compose.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {
struct NamedArg {
  char name[kNamedArgNameSize];
  uint8_t kind;
  int32_t value;
  const void* pointer;
};

NamedArg gNamed[kNamedArgCount];
int gNamedCount = 0;

const char kTooLongText[] = "NULLed";
const char kSpecFlags[] = "-+ #0";
const char kLengthModifiers[] = "hlLqjzt";
constexpr size_t kSpecMax = 48;
constexpr size_t kCountDigits = 24;  // a '.' and the digits of a clamped width or precision
// More than a number's sign, prefix and digits, or a character, can take beside its precision.
constexpr size_t kValueSlack = 16;

// Output that never overruns: writes what fits and keeps the text terminated.
struct Output {
  char* buffer;
  size_t size;
  size_t length = 0;

  size_t Room() const { return size == 0 ? 0 : size - 1 - length; }
  void Append(const char* s, size_t n) {
    if (size == 0) return;
    if (n > Room()) n = Room();
    std::memcpy(buffer + length, s, n);
    length += n;
    buffer[length] = 0;
  }
  template <typename T>
  void Format(const char* spec, T value) {
    if (size == 0) return;
    int r = std::snprintf(buffer + length, Room() + 1, spec, value);
    if (r < 0) {
      buffer[length] = 0;
      return;
    }
    length += size_t(r) < Room() ? size_t(r) : Room();
  }
};

// Reads the decimal digits at *p (none: 0) and moves past them; a count too large for size_t
// stays at its largest value.
size_t ReadCount(const char** p) {
  size_t value = 0;
  for (; std::isdigit(uint8_t(**p)); ++*p) {
    const size_t digit = size_t(**p - '0');
    value = value > (SIZE_MAX - digit) / 10 ? SIZE_MAX : value * 10 + digit;
  }
  return value;
}

// What a conversion's value turned out to be.
struct Value {
  enum Kind { kMissing, kUnset, kInt, kPointer } kind = kMissing;
  int32_t number = 0;
  const void* pointer = nullptr;
};

Value FromArg(const ComposeArg* args, int count, int index) {
  Value v;
  if (index < 0 || index >= count || index >= kComposeArgCount) return v;
  if (args[index].kind == ComposeArg::kInt) {
    v.kind = Value::kInt;
    v.number = args[index].value;
  } else {
    v.kind = Value::kPointer;
    v.pointer = args[index].pointer;
  }
  return v;
}

Value FromName(const char* name, size_t length) {
  Value v;
  v.kind = Value::kUnset;
  for (int i = 0; i < gNamedCount; ++i) {
    if (std::strlen(gNamed[i].name) == length && std::strncmp(gNamed[i].name, name, length) == 0) {
      v.kind = gNamed[i].kind == ComposeArg::kInt ? Value::kInt : Value::kPointer;
      v.number = gNamed[i].value;
      v.pointer = gNamed[i].pointer;
    }
  }
  return v;
}

// The text an s conversion prints: an unset variable is a null text, as the runtime prints
// it; anything else that is not a text prints nothing.
const char* TextOf(const Value& v) {
  if (v.kind != Value::kPointer && v.kind != Value::kUnset) return "";
  return v.pointer ? static_cast<const char*>(v.pointer) : "(null)";
}

int32_t gMismatches = 0;

void FormatValue(Output& out, const char* spec, char conversion, const Value& v) {
  const bool wantsText = conversion == 's';
  if (v.kind != (wantsText ? Value::kPointer : Value::kInt)) ++gMismatches;
  switch (conversion) {
    case 'd':
    case 'i':
      out.Format(spec, v.kind == Value::kInt ? int(v.number) : 0);
      break;
    case 'u':
    case 'x':
    case 'X':
    case 'o':
      out.Format(spec, v.kind == Value::kInt ? unsigned(uint32_t(v.number)) : 0u);
      break;
    case 'c':
      out.Format(spec, v.kind == Value::kInt ? int(v.number) : 0);
      break;
    case 's':
      out.Format(spec, TextOf(v));
      break;
  }
}

void StoreNamed(const char* name, uint8_t kind, int32_t value, const void* pointer) {
  if (!name || std::strlen(name) >= size_t(kNamedArgNameSize)) return;
  NamedArg* slot = nullptr;
  for (int i = 0; i < gNamedCount; ++i)
    if (std::strcmp(gNamed[i].name, name) == 0) slot = &gNamed[i];
  if (!slot) {
    if (gNamedCount == kNamedArgCount) return;
    slot = &gNamed[gNamedCount++];
    std::strcpy(slot->name, name);
  }
  slot->kind = kind;
  slot->value = value;
  slot->pointer = pointer;
}
}  // namespace

void SetNamedInt(const char* name, int32_t value) { StoreNamed(name, ComposeArg::kInt, value, nullptr); }
void SetNamedPointer(const char* name, const void* pointer) {
  StoreNamed(name, ComposeArg::kPointer, 0, pointer);
}
void ClearNamedArgs() { gNamedCount = 0; }

int ComposeText(char* buffer, size_t size, const char* format, const ComposeArg* args, int count) {
  Output out{buffer, size};
  if (size > 0) buffer[0] = 0;
  if (!format) format = "";
  if (strnlen(format, kComposeFormatMax) >= size_t(kComposeFormatMax)) {
    // The variables stay set: only a composition that ran uses them up.
    out.Append(kTooLongText, sizeof kTooLongText - 1);
    return int(out.length);
  }

  int conversion = 0;
  const char* p = format;
  while (*p) {
    if (*p != '%') {
      const char* next = std::strchr(p, '%');
      size_t n = next ? size_t(next - p) : std::strlen(p);
      out.Append(p, n);
      p += n;
      continue;
    }
    if (p[1] == '%') {
      out.Append("%", 1);
      p += 2;
      continue;
    }

    const char* start = p;  // the '%'
    const char* q = p + 1;
    const char* name = nullptr;
    size_t nameLength = 0;
    const char* bracket = nullptr;  // bracket text that is not a name
    size_t bracketLength = 0;
    if (*q == '[') {
      const char* close = std::strchr(q + 1, ']');
      if (close && size_t(close - (q + 1)) < size_t(kNamedArgNameSize)) {
        name = q + 1;
        nameLength = size_t(close - name);
        q = close + 1;
      } else {
        // Not a name: the bracket text stays in the output as written.
        bracket = q;
        bracketLength = close ? size_t(close - q) + 1 : 1;
        q += bracketLength;
      }
    }

    // Flags, width, precision, length modifiers, conversion letter.
    char flags[kSpecMax];
    size_t flagCount = 0;
    bool specFits = true;
    while (*q && std::strchr(kSpecFlags, *q)) {
      if (flagCount + 1 < kSpecMax)
        flags[flagCount++] = *q;
      else
        specFits = false;
      ++q;
    }
    flags[flagCount] = 0;
    const bool hasWidth = std::isdigit(uint8_t(*q)) != 0;
    const size_t width = ReadCount(&q);
    const bool hasPrecision = *q == '.';
    size_t precision = 0;
    if (hasPrecision) {
      ++q;
      precision = ReadCount(&q);
    }
    while (*q && std::strchr(kLengthModifiers, *q)) ++q;
    char letter = *q;
    bool known = letter && std::strchr("diuxXocs", letter);
    if (letter) ++q;

    if (!known || !specFits) {
      out.Append(start, size_t(q - start));  // not a conversion we format: kept as written
    } else {
      if (bracket) out.Append(bracket, bracketLength);
      Value v;
      if (name && nameLength == 1 && std::isdigit(uint8_t(name[0])))
        v = FromArg(args, count, name[0] - '0');
      else if (name)
        v = FromName(name, nameLength);
      else
        v = FromArg(args, count, conversion);
      // Only what fits the room left is kept, so a huge width or precision is cut before the
      // runtime library would pad for it: to no less than the room plus the value's own
      // length, which keeps every character that lands in the buffer the same.
      const size_t room = out.Room();
      const size_t clampedPrecision = std::min(precision, room + kValueSlack);
      size_t valueLength = kValueSlack + (hasPrecision ? clampedPrecision : 0);
      if (letter == 's') {
        const char* text = TextOf(v);
        valueLength = hasPrecision ? strnlen(text, clampedPrecision) : std::strlen(text);
      }
      const size_t clampedWidth = std::min(width, room + valueLength);
      char spec[kSpecMax + 2 * kCountDigits];
      int n = std::snprintf(spec, sizeof spec, "%%%s", flags);
      if (hasWidth)
        n += std::snprintf(spec + n, sizeof spec - size_t(n), "%zu",
                           std::min(clampedWidth, size_t(INT32_MAX)));
      if (hasPrecision)
        n += std::snprintf(spec + n, sizeof spec - size_t(n), ".%zu",
                           std::min(clampedPrecision, size_t(INT32_MAX)));
      std::snprintf(spec + n, sizeof spec - size_t(n), "%c", letter);
      FormatValue(out, spec, letter, v);
    }
    ++conversion;
    p = q;
  }
  ClearNamedArgs();
  return int(out.length);
}

int32_t ComposeMismatchCount() { return gMismatches; }
void ResetComposeMismatchCount() { gMismatches = 0; }
