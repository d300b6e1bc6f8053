// Script compiler, lexical layer: lines, blanks and comments, tokens, command lookup by parser
// state, and the macro name tables.
#include "script/lexer.h"

#include <cstring>

#include "host/codepage.h"
#include "script/command_table.h"
#include "script/slots.h"

// Cuts script text into lines and tokens, matches tokens to rows of CommandTable and looks up
// macro names. The scanners take a pointer into zero-terminated text and keep no position, so the
// caller moves on by the returned pointer or length. Where they pass over double-byte characters
// they take both bytes together. The lookup state is MacroTable, which must go through
// SCRhashAlloc before names can be inserted or found.
MacroHash MacroTable;

namespace {

bool isAlpha(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool isIdent(uint8_t c) { return isAlpha(c) || isDigit(c) || c == '_'; }
bool isWhite(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool prefixNoCase(const char* name, const char* text, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (text[i] == 0 || lower(name[i]) != lower(text[i])) return false;
  return true;
}

// The word after "#" names a preprocessor line when it is followed by white space.
bool hashWord(const char* p, const char* word) {
  const size_t n = std::strlen(word);
  if (HOSTisLeadByte(static_cast<uint8_t>(p[0]))) return false;
  // isWhite fails on the terminator, so "#define" at the very end of the text, like "#defined",
  // does not count as a define line.
  return prefixNoCase(word, p, n) && isWhite(static_cast<uint8_t>(p[n]));
}

}  // namespace

const char* SCRskipBlanks(const char* text, uint32_t mask) {
  const char* p = text;
  for (;;) {
    const char c = *p;
    if ((c == ',' && (mask & BLANK_COMMA)) || (c == ' ' && (mask & BLANK_SPACE)) ||
        (c == '\t' && (mask & BLANK_TAB)) || ((c == '\r' || c == '\n') && (mask & BLANK_LINE_END))) {
      ++p;
      continue;
    }
    // A comment takes its line ends with it, even when the mask has no BLANK_LINE_END.
    if (c == '/' && p[1] == '/' && (mask & BLANK_COMMENT)) {
      while (*p && *p != '\r' && *p != '\n') p += HOSTisLeadByte(static_cast<uint8_t>(*p)) && p[1] ? 2 : 1;
      while (*p == '\r' || *p == '\n') ++p;
      continue;
    }
    return p;
  }
}

const char* SCRreadLine(const char* text, char* lineBuffer, int32_t* outKind) {
  const char* p = SCRskipBlanks(text, BLANK_SPACE | BLANK_TAB | BLANK_LINE_END | BLANK_COMMENT);
  int32_t kind = LINE_OTHER;
  switch (*p) {
    case 0:
      kind = LINE_END_OF_TEXT;
      break;
    case '#':
      kind = hashWord(p + 1, "include") ? LINE_INCLUDE
             : hashWord(p + 1, "incdef") ? LINE_INCDEF
             : hashWord(p + 1, "define") ? LINE_DEFINE
                                         : LINE_HASH;
      break;
    case ':':
      kind = LINE_LABEL;
      break;
    case '@':
      kind = LINE_AT;
      break;
    case '{':
      kind = LINE_BLOCK;
      break;
    default:
      break;
  }
  // A line longer than the buffer is cut; the rest of it is passed over.
  int32_t n = 0;
  while (*p && *p != '\r' && *p != '\n') {
    const int32_t len = HOSTisLeadByte(static_cast<uint8_t>(*p)) && p[1] && p[1] != '\r' && p[1] != '\n' ? 2 : 1;
    // The strict test keeps one byte for the terminator, and a pair is copied whole or not at all:
    // at n = 8190 a two-byte character no longer fits, since 8192 is not below 8192.
    if (n + len < LINE_BUFFER_SIZE) {
      std::memcpy(lineBuffer + n, p, static_cast<size_t>(len));
      n += len;
    }
    p += len;
  }
  lineBuffer[n] = 0;
  while (*p == '\r' || *p == '\n') ++p;
  if (outKind) *outKind = kind;
  return p;
}

int32_t SCRtokenLength(const char* text) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  const uint8_t c = p[0];
  if (c == 0 || isWhite(c) || HOSTisLeadByte(c) || isDigit(c)) return 0;
  int32_t n = 0;
  auto other = [&](bool parenEnds) {
    while (p[n] && !isWhite(p[n]) && !HOSTisLeadByte(p[n]) && !isIdent(p[n]) && !(parenEnds && p[n] == '(')) ++n;
  };
  // A word takes one directly following "(" with it: "abc(" gives 4, "abc (" gives 3.
  if (isAlpha(c) || c == '_') {
    while (isIdent(p[n])) ++n;
    return p[n] == '(' ? n + 1 : n;
  }
  // Punctuation up to a "(" comes first, then a word, then the "(": "%Ang(" gives 5 and "%(" gives
  // 2.
  if (c == '\\' || c == '%') {
    other(true);
    while (isIdent(p[n])) ++n;
    return p[n] == '(' ? n + 1 : n;
  }
  // A run of operator characters counts as one token, "(" included: "+(" gives 2, and
  // SCRfindCommand then picks the longest name within it.
  other(false);
  return n;
}

int SCRfindCommand(int32_t* outIndex, uint32_t state, const char* text) {
  const int32_t token = SCRtokenLength(text);
  int32_t best = -1;
  size_t bestLength = 0;
  for (int32_t i = 0; i < COMMAND_COUNT; ++i) {
    const CommandDef& d = CommandTable[i];
    if (!(d.contexts & state) || !d.name || !d.name[0]) continue;
    const size_t n = std::strlen(d.name);
    // A name shorter than the token still matches, so the row found may cover only the start of a
    // word. Of equally long names the first row wins.
    if (n > static_cast<size_t>(token) || n <= bestLength || !prefixNoCase(d.name, text, n)) continue;
    best = i;
    bestLength = n;
    if (n == static_cast<size_t>(token)) break;
  }
  if (best < 0) return 0;
  if (outIndex) *outIndex = best;
  return 1;
}

int32_t SCRidentLength(const char* text) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  int32_t n = 0;
  for (;;) {
    if (HOSTisLeadByte(p[n]) && p[n + 1]) {
      n += 2;
    } else if (isIdent(p[n])) {
      ++n;
    } else {
      return n;
    }
  }
}

// Drops the old contents first, so a negative size leaves an empty table that refuses inserts. The
// item count is a fixed limit, not a hint.
int SCRhashAlloc(MacroHash& hash, int32_t items, int32_t buckets) {
  SCRhashClear(hash);
  if (items < 0 || buckets < 0) return 0;
  hash.items.reserve(static_cast<size_t>(items));
  hash.capacity = items;
  hash.buckets.assign(static_cast<size_t>(buckets), -1);
  return 1;
}

int SCRhashInsert(MacroHash& hash, const char* name, int32_t value) {
  if (!name || static_cast<int32_t>(hash.items.size()) >= hash.capacity) return 0;
  const int32_t len = SCRidentLength(name);
  const uint32_t h = SCRhashName(name, len);
  if (h >= hash.buckets.size()) return 0;
  // The new item goes to the head of its chain, so when a name is inserted twice the later value
  // is found first.
  hash.items.push_back(MacroItem{hash.buckets[h], name, len, value});
  hash.buckets[h] = static_cast<int32_t>(hash.items.size() - 1);
  return 1;
}

void SCRhashClear(MacroHash& hash) { hash = MacroHash{}; }

int SCRfindMacro(int32_t* outValue, int32_t, const char* name) {
  if (!name) return 0;
  const int32_t n = SCRidentLength(name);
  if (n == 0) return 0;
  const uint32_t h = SCRhashName(name, n);
  // Also ends the search on a table that was never allocated, whose bucket count is 0.
  if (h >= MacroTable.buckets.size()) return 0;
  for (int32_t i = MacroTable.buckets[h]; i >= 0; i = MacroTable.items[static_cast<size_t>(i)].next) {
    const MacroItem& it = MacroTable.items[static_cast<size_t>(i)];
    if (it.length == n && prefixNoCase(it.name, name, static_cast<size_t>(n))) {
      if (outValue) *outValue = it.value;
      return 1;
    }
  }
  return 0;
}
