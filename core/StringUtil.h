#pragma once
// String helpers and number conversions. Stateless, never log; a text that is not a
// number reads as 0 (or as the value of its leading digits).

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

// --- Taking texts apart (narrow only) ---

// The text without every character that occurs in `set`; order kept.
std::string RemoveChars(const std::string& text, const std::string& set);

// Appends the pieces between delimiters to `pieces` (not cleared first). An empty text
// adds nothing; a trailing delimiter adds a last empty piece.
void SplitString(const std::string& text, char delimiter, std::list<std::string>& pieces);
void Split(const std::string& text, char delimiter, std::list<std::string>& pieces);

// Drops trailing (TrimRight) or leading and trailing (Trim) occurrences of `c`.
std::string TrimRight(const std::string& text, char c);
std::string Trim(const std::string& text, char c);

// --- Narrow/wide, byte for code unit (no code page involved) ---

std::wstring ToWString(const std::string& text);
std::wstring ToWString(const char* text);
std::wstring ToWString(const std::wstring& text);
std::string ToString(const std::string& text);
std::string ToString(const char* text);
std::string ToString(const std::wstring& text); // each code unit cut to its low byte

// Second names of the conversions above.
std::string WStringToString(const std::wstring& text);
std::wstring StringToWString(const std::string& text);

// --- Narrow/wide through the ANSI code page, for wide Windows calls on narrow paths ---

std::wstring AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);

// --- Numbers to text (upper-case hexadecimal) ---

std::string Int64ToString(int64_t value);
std::wstring Int64ToStringW(int64_t value);
std::string IntToString(int64_t value); // same as Int64ToString

// Integer digits, sign, "." and, for magnitudes below 1, the fraction digits up to the
// first non-zero one.
std::string DoubleToString(double value);
std::wstring DoubleToStringW(double value);

// Two digits per byte, in byte order.
std::string BytesToHex(const void* bytes, size_t count);
std::wstring BytesToHexW(const void* bytes, size_t count);
std::string HexFromBytes(const void* bytes, size_t count); // same as BytesToHex

// Whole bytes, most significant first; padded with "0" to at least `minDigits` digits,
// or with leading zeros removed when `minDigits` is 0.
std::string UInt64ToHex(uint64_t value, unsigned minDigits);
std::wstring UInt64ToHexW(uint64_t value, unsigned minDigits);

// --- Text to numbers ---
// "0x" (lower-case x) or "#" in front switches to base 16; any base but 16 is decimal.
// Leading blanks are skipped; the first unusable character ends the parse.

// A '-' later in decimal text reads as a 0 digit.
int64_t ParseInt64(const std::string& text, int base = 10);
int64_t ParseInt64(const std::wstring& text, int base = 10);
// A '-' anywhere but first ends the parse.
int64_t ParseInt64Loose(const std::string& text, int base = 10);
int64_t ParseInt64Loose(const std::wstring& text, int base = 10);

// Second names of the two parsers.
int64_t StringToInt64(const std::string& text, int base = 10);
int64_t StringToInt64(const std::wstring& text, int base = 10);
int64_t StringToInt64Loose(const std::string& text, int base = 10);
int64_t StringToInt64Loose(const std::wstring& text, int base = 10);

int StringToInt(const std::string& text, int base = 10);  // ParseInt64Loose as an int
int32_t ParseInt(const std::string& text, int base = 10); // ParseInt64 as a 32-bit int

// Blanks anywhere are skipped, any '-' flips the sign, "e" starts a (positive) exponent.
double ParseDouble(const std::string& text);
double ParseDouble(const std::wstring& text);
float ParseFloat(const std::string& text);
float ParseFloat(const std::wstring& text);
