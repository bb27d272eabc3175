/*
 * Converts between text and numbers and between narrow and wide strings, and splits and trims
 * text. Integer parsing for both string kinds runs through one template, which differs only in how
 * a '-' after the first character is read. Floating parsing and the decimal and hex printers share
 * a few helpers. The ToWString and ToString pairs widen or narrow byte by byte, while AnsiToWide
 * and WideToAnsi convert through the ANSI code page. Many public names only forward to another
 * function.
 */
#include "core/StringUtil.h"

#include <windows.h>

#include <cmath>
#include <limits>

namespace {

template <class CharT>
int HexDigitValue(CharT c)
{
    // Returns -1 for any non-hex character, which the hex loop takes as the end of the number.
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a') + 10;
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A') + 10;
    return -1;
}

template <class CharT>
bool IsDecimalDigit(CharT c)
{
    return c >= '0' && c <= '9';
}

// Shared by both integer parsers; they differ only in how a later '-' is read.
// Accumulates unsigned, so values beyond 64 bits wrap instead of overflowing.
template <class String>
int64_t ParseIntegerText(const String& text, int base, bool loose)
{
    size_t pos = 0;
    // A lowercase "0x" or a '#' switches to hex whatever base was passed; any base other than 16
    // reads decimal digits.
    if (text.size() >= 2 && text[0] == '0' && text[1] == 'x') {
        base = 16;
        pos = 2;
    } else if (!text.empty() && text[0] == '#') {
        base = 16;
        pos = 1;
    }
    // Blanks are skipped only here, after any prefix; a '-' behind them no longer stands at
    // position 0.
    while (pos < text.size() && text[pos] == ' ')
        ++pos;

    uint64_t value = 0;
    bool negative = false;
    if (base == 16) {
        for (; pos < text.size(); ++pos) {
            int digit = HexDigitValue(text[pos]);
            if (digit < 0)
                break;
            value = value * 16u + static_cast<uint64_t>(digit);
        }
        return static_cast<int64_t>(value);
    }

    for (; pos < text.size(); ++pos) {
        auto c = text[pos];
        if (IsDecimalDigit(c)) {
            value = value * 10u + static_cast<uint64_t>(c - '0');
        } else if (c == '-' && pos == 0) {
            negative = true;
        } else if (c == '-' && !loose) {
            value = value * 10u; // stands in for a 0 digit
        } else {
            break;
        }
    }
    // Negation is done in unsigned arithmetic, so no step overflows.
    return static_cast<int64_t>(negative ? 0u - value : value);
}

template <class String>
double ParseDoubleText(const String& text)
{
    double value = 0.0;
    double weight = 0.1;
    bool negative = false;
    bool fraction = false;
    bool exponentMode = false;
    unsigned exponent = 0;
    for (auto c : text) {
        // Blanks are skipped anywhere, and each '-' flips the sign of the whole result.
        if (c == ' ') {
            continue;
        } else if (c == '-') {
            negative = !negative;
        } else if (c == '.') {
            fraction = true;
        } else if (c == 'e' || c == 'E') {
            exponentMode = true;
        } else if (IsDecimalDigit(c)) {
            unsigned digit = static_cast<unsigned>(c - '0');
            if (exponentMode) {
                // Anything past this is infinite anyway; the cap keeps the count from wrapping.
                if (exponent < 100000u)
                    exponent = exponent * 10u + digit;
            } else if (!fraction) {
                // Example "12.5": 1 and 2 give 12, the '.' switches to fractions, and 5 adds 5 ×
                // 0.1.
                value = value * 10.0 + digit;
            } else {
                value += digit * weight;
                weight *= 0.1;
            }
        } else {
            break;
        }
    }
    // The exponent applies once, after all digits, and the sign last.
    if (exponentMode)
        value *= std::pow(10.0, static_cast<double>(exponent));
    return negative ? -value : value;
}

// Truncates toward zero, saturating where the value leaves the 64-bit range.
uint64_t TruncatedMagnitude(double magnitude)
{
    // The negated test also catches NaN, which maps to 0; values from 2^64 up saturate.
    if (!(magnitude < 18446744073709551616.0))
        return magnitude != magnitude ? 0 : std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(magnitude);
}

std::string UnsignedToDecimal(uint64_t magnitude)
{
    // Zero needs its own case, since the loop below would leave the text empty.
    if (magnitude == 0)
        return "0";
    std::string digits;
    while (magnitude != 0) {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10u));
        magnitude /= 10u;
    }
    return digits;
}

const char kHexDigits[] = "0123456789ABCDEF";

} // namespace

std::string RemoveChars(const std::string& text, const std::string& set)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (set.find(c) == std::string::npos)
            result += c;
    }
    return result;
}

void SplitString(const std::string& text, char delimiter, std::list<std::string>& pieces)
{
    size_t start = 0;
    // Pieces are appended without clearing the list: empty text adds none, "a,,b" adds "a", "" and
    // "b", and "a," adds "a" and "".
    for (size_t hit = text.find(delimiter); hit != std::string::npos; hit = text.find(delimiter, start)) {
        pieces.push_back(text.substr(start, hit - start));
        start = hit + 1;
    }
    if (!text.empty())
        pieces.push_back(text.substr(start));
}

void Split(const std::string& text, char delimiter, std::list<std::string>& pieces)
{
    SplitString(text, delimiter, pieces);
}

std::string TrimRight(const std::string& text, char c)
{
    size_t last = text.find_last_not_of(c);
    // Text made only of c gives empty.
    if (last == std::string::npos)
        return std::string();
    return text.substr(0, last + 1);
}

std::string Trim(const std::string& text, char c)
{
    size_t first = text.find_first_not_of(c);
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(c);
    return text.substr(first, last - first + 1);
}

std::wstring ToWString(const std::string& text)
{
    std::wstring result;
    result.reserve(text.size());
    // Each byte becomes the code unit of the same value, without any code page.
    for (char c : text)
        result += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return result;
}

std::wstring ToWString(const char* text)
{
    // A null pointer gives empty text.
    return text ? ToWString(std::string(text)) : std::wstring();
}

std::wstring ToWString(const std::wstring& text)
{
    return text;
}

std::string ToString(const std::string& text)
{
    return text;
}

std::string ToString(const char* text)
{
    return text ? std::string(text) : std::string();
}

std::string ToString(const std::wstring& text)
{
    std::string result;
    result.reserve(text.size());
    // Only the low 8 bits survive: U+0141 becomes 0x41, 'A'.
    for (wchar_t c : text)
        result += static_cast<char>(static_cast<unsigned char>(c & 0xFF));
    return result;
}

std::string WStringToString(const std::wstring& text)
{
    return ToString(text);
}

std::wstring StringToWString(const std::string& text)
{
    return ToWString(text);
}

std::wstring AnsiToWide(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    // The first call only measures; sizes are passed explicitly, so no terminator is written and
    // embedded NULs are kept. A failed conversion gives empty text.
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring result(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &result[0], length);
    return result;
}

std::string WideToAnsi(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    int length =
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::string();
    std::string result(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &result[0], length, nullptr, nullptr);
    return result;
}

std::string Int64ToString(int64_t value)
{
    // The magnitude is taken unsigned, so the smallest value prints in full.
    uint64_t magnitude = value < 0 ? 0u - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = UnsignedToDecimal(magnitude);
    return value < 0 ? "-" + digits : digits;
}

std::wstring Int64ToStringW(int64_t value)
{
    return ToWString(Int64ToString(value));
}

std::string IntToString(int64_t value)
{
    return Int64ToString(value);
}

std::string DoubleToString(double value)
{
    double magnitude = std::fabs(value);
    std::string text = UnsignedToDecimal(TruncatedMagnitude(magnitude));
    if (value < 0)
        text.insert(text.begin(), '-');
    text += '.';
    // Fraction digits come only while the magnitude lies between 0 and 1, one per pass, stopping
    // once multiplying by ten reaches 1 or more.
    while (magnitude > 0.0 && magnitude < 1.0) {
        magnitude *= 10.0;
        text += static_cast<char>('0' + TruncatedMagnitude(magnitude) % 10u);
    }
    return text;
}

std::wstring DoubleToStringW(double value)
{
    return ToWString(DoubleToString(value));
}

std::string BytesToHex(const void* bytes, size_t count)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        // Upper-case digits, high nibble first, bytes in memory order.
        text += kHexDigits[p[i] >> 4];
        text += kHexDigits[p[i] & 0x0F];
    }
    return text;
}

std::wstring BytesToHexW(const void* bytes, size_t count)
{
    return ToWString(BytesToHex(bytes, count));
}

std::string HexFromBytes(const void* bytes, size_t count)
{
    return BytesToHex(bytes, count);
}

std::string UInt64ToHex(uint64_t value, unsigned minDigits)
{
    std::string text;
    // Two digits per pass, one byte at a time, so the raw text always has an even length: 0xABC
    // builds "BC", then "0ABC".
    do {
        text.insert(text.begin(), kHexDigits[value & 0x0F]);
        text.insert(text.begin(), kHexDigits[(value >> 4) & 0x0F]);
        value >>= 8;
    } while (value != 0);

    // A minimum pads but never shortens: 0xABC with 2 stays "0ABC" and with 6 becomes "000ABC";
    // without a minimum the leading zeros go, giving "ABC", or "0" for zero.
    if (minDigits > 0) {
        if (text.size() < minDigits)
            text.insert(0, minDigits - text.size(), '0');
    } else {
        size_t first = text.find_first_not_of('0');
        text = first == std::string::npos ? "0" : text.substr(first);
    }
    return text;
}

std::wstring UInt64ToHexW(uint64_t value, unsigned minDigits)
{
    return ToWString(UInt64ToHex(value, minDigits));
}

int64_t ParseInt64(const std::string& text, int base)
{
    return ParseIntegerText(text, base, false);
}

int64_t ParseInt64(const std::wstring& text, int base)
{
    return ParseIntegerText(text, base, false);
}

// Loose variants stop at a '-' that is not the first character.
int64_t ParseInt64Loose(const std::string& text, int base)
{
    return ParseIntegerText(text, base, true);
}

int64_t ParseInt64Loose(const std::wstring& text, int base)
{
    return ParseIntegerText(text, base, true);
}

int64_t StringToInt64(const std::string& text, int base)
{
    return ParseInt64(text, base);
}

int64_t StringToInt64(const std::wstring& text, int base)
{
    return ParseInt64(text, base);
}

int64_t StringToInt64Loose(const std::string& text, int base)
{
    return ParseInt64Loose(text, base);
}

int64_t StringToInt64Loose(const std::wstring& text, int base)
{
    return ParseInt64Loose(text, base);
}

int StringToInt(const std::string& text, int base)
{
    // Loose parsing; the cast keeps the low 32 bits.
    return static_cast<int>(ParseInt64Loose(text, base));
}

int32_t ParseInt(const std::string& text, int base)
{
    // Strict parsing, narrowed as in StringToInt.
    return static_cast<int32_t>(ParseInt64(text, base));
}

double ParseDouble(const std::string& text)
{
    return ParseDoubleText(text);
}

double ParseDouble(const std::wstring& text)
{
    return ParseDoubleText(text);
}

float ParseFloat(const std::string& text)
{
    // Parsed as a double, then narrowed to float.
    return static_cast<float>(ParseDouble(text));
}

float ParseFloat(const std::wstring& text)
{
    return static_cast<float>(ParseDouble(text));
}
