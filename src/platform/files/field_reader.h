// The field syntax of the text data files (line tables, free data tables): fields separated by
// commas, blanks or tabs, "//" comments to the end of the line, "*" for the field above, and
// integer literals with automatic base read as a 32-bit C library reads them. The reader only
// walks the text; where a row ends is each table's own rule.
#pragma once
#include <cstddef>
#include <cstdint>

struct FieldReader {
  const char* at = nullptr;
  const char* end = nullptr;  // the first 0 byte, or the end of the data
};

// A reader over size bytes of data; the text ends at its first 0 byte.
FieldReader FLDopen(const void* data, size_t size);
inline bool FLDatEnd(const FieldReader& r) { return r.at >= r.end; }
// A carriage return, a line feed or the end of the text.
bool FLDatLineEnd(const FieldReader& r);
// Skips blanks, tabs and comments; at a row's start also line breaks and the blank and comment
// lines after them. Double-byte characters inside a comment are stepped over whole.
void FLDskipToField(FieldReader& r, bool rowStart);
// Consumes a "*" and answers true when the field is one.
bool FLDtakeRepeat(FieldReader& r);
// An integer field: a C literal with automatic base, white space before it skipped. A field
// that starts no number reads 0 and the reader moves on one character (a double-byte one
// whole); an empty field (a comma where the number should start) reads 0 and consumes nothing.
int32_t FLDreadInt(FieldReader& r);
// A single-float field in decimal notation; what starts no number reads 0 as FLDreadInt does.
float FLDreadFloat(FieldReader& r);
// Passes over a text field: a quoted one to its closing quote (consumed), another to the next
// comma; either stops at a line break or the end, and a backslash takes the character after it.
void FLDskipText(FieldReader& r);
// After a field: blanks and tabs, then one comma if there is one.
void FLDendField(FieldReader& r);

// The literal at p (before end) as a 32-bit C library's strtol reads it: a value outside the
// signed range is read again unsigned, so 2147483648 to 4294967295 wrap, a minus sign negates
// modulo 2^32 and a value beyond the unsigned range gives 0xFFFFFFFF. *stop is where the literal
// ends, or p when there is none (the value is then 0).
int32_t FLDparseInt(const char* p, const char* end, const char** stop);

// The whole of the text data file name (resource kind "Dat"), released with FILfreeBuffer; null
// when it cannot be found or read, or is empty.
uint8_t* FLDreadDataFile(const char* name, uint32_t* outSize);
