/*
 * Renders numbered-placeholder text for narrow and wide strings. Render walks the format and
 * gathers what stands between two '%'. ReadContent turns that into argument, width, precision,
 * fill and hex flag. RenderArgument formats the chosen argument, and ApplyWidth pads or cuts it.
 * Integers arrive as decimal text, so only doubles take the number path.
 */
#include "core/StringFormat.h"

#include "core/StringUtil.h"

#include <cmath>

namespace {

// The unused character argument picks the narrow or wide overload inside templates.
std::string Decimal(int64_t value, char)
{
    return Int64ToString(value);
}

std::wstring Decimal(int64_t value, wchar_t)
{
    return Int64ToStringW(value);
}

std::string Hex(uint64_t value, unsigned minDigits, char)
{
    return UInt64ToHex(value, minDigits);
}

std::wstring Hex(uint64_t value, unsigned minDigits, wchar_t)
{
    return UInt64ToHexW(value, minDigits);
}

// The fields of one placeholder's content.
template <class CharT>
struct Placeholder
{
    int argument = 0;
    int width = 0;
    int precision = 0;
    bool hasFill = false;
    CharT fill = 0;
    bool hex = false;
};

template <class CharT>
Placeholder<CharT> ReadContent(const std::basic_string<CharT>& content)
{
    Placeholder<CharT> p;
    int* slots[] = {&p.argument, &p.width, &p.precision};
    size_t slot = 0;
    unsigned field = 0; // unsigned: an absurd digit run wraps instead of overflowing
    bool minus = false;
    auto closeField = [&]() {
        // Fields past the third are parsed and dropped.
        if (slot < 3) {
            int value = static_cast<int>(field);
            *slots[slot] = minus ? -value : value;
        }
        ++slot;
        field = 0;
        minus = false;
    };

    for (size_t i = 0; i < content.size(); ++i) {
        CharT c = content[i];
        // A '0' in first place is no digit but the fill, like any other non-digit there: in
        // "01x:8" the '0' is the fill, "1" the argument, 'x' sets hex and "8" the width.
        if ((c >= '1' && c <= '9') || (c == '0' && i > 0)) {
            field = field * 10u + static_cast<unsigned>(c - '0');
        } else if (c == '-') {
            // A '-' anywhere in a field negates it; a negative width asks for an exact width.
            minus = true;
        } else if (c == ':') {
            closeField();
        } else if (c == 'x') {
            p.hex = true;
        } else if (i == 0) {
            p.hasFill = true;
            p.fill = c;
        }
    }
    closeField();
    return p;
}

// Padding and exact width, shared by text and number arguments.
template <class CharT>
void ApplyWidth(std::basic_string<CharT>& text, int width, bool exact, const Placeholder<CharT>& p)
{
    size_t target = static_cast<size_t>(width);
    if (width != 0 && p.hasFill) {
        if (text.size() < target) {
            size_t missing = target - text.size();
            // A '0' fill goes after a leading minus: "-5" at width 4 becomes "-005".
            size_t at = (p.fill == '0' && !text.empty() && text[0] == '-') ? 1 : 0;
            text.insert(at, missing, p.fill);
        }
    } else if (width > 0 && text.size() < target) {
        text.insert(0, target - text.size(), CharT(' '));
    }
    // Exact width keeps the last characters: "12345" at width -3 gives "345".
    if (exact && text.size() > target)
        text.erase(0, text.size() - target);
}

// Truncation toward zero that saturates outside the 64-bit range.
uint64_t WholePart(double magnitude)
{
    if (magnitude != magnitude)
        return 0;
    if (magnitude >= 18446744073709551616.0)
        return UINT64_MAX;
    return static_cast<uint64_t>(magnitude);
}

template <class CharT>
std::basic_string<CharT> RenderArgument(const typename BasicStringFormat<CharT>::Arg& arg, const Placeholder<CharT>& p)
{
    using String = std::basic_string<CharT>;
    int width = p.width;
    bool exact = width < 0;
    if (exact)
        width = -width;

    if (arg.m_kind != 1) {
        String text = arg.m_text;
        if (p.hex)
            text = Hex(static_cast<uint64_t>(ParseInt64(text, 10)), static_cast<unsigned>(width), CharT());
        ApplyWidth(text, width, exact, p);
        return text;
    }

    double magnitude = std::fabs(arg.m_value);
    // Starts as "0" and stays so when the whole part is zero, so 0.5 renders "0" before any
    // fraction.
    String text = Decimal(0, CharT());
    uint64_t whole = WholePart(magnitude);
    if (whole != 0) {
        // Built from the unsigned magnitude so that values beyond INT64_MAX keep their digits.
        text.clear();
        for (; whole != 0; whole /= 10u)
            text.insert(text.begin(), static_cast<CharT>('0' + whole % 10u));
    }
    // The sign follows the value, not the whole part, so -0.5 shows "-0".
    if (arg.m_value < 0)
        text.insert(text.begin(), CharT('-'));
    // Width applies to the whole part only; the fraction is appended after padding.
    ApplyWidth(text, width, exact, p);

    // Digit k is the k-th after the point: 1.999 with precision 2 gives "1.99".
    if (p.precision > 0) {
        text += CharT('.');
        for (int k = 1; k <= p.precision; ++k) {
            // Digits are cut, not rounded.
            double scaled = std::floor(magnitude * std::pow(10.0, k));
            text += static_cast<CharT>('0' + static_cast<int>(std::fmod(scaled, 10.0)));
        }
    }
    return text;
}

} // namespace

template <class CharT>
BasicStringFormat<CharT> BasicStringFormat<CharT>::WithInteger(int64_t value)
{
    return WithText(Decimal(value, CharT()));
}

template <class CharT>
typename BasicStringFormat<CharT>::String BasicStringFormat<CharT>::Render() const
{
    String out;
    String content;
    bool inside = false;
    for (CharT c : m_format) {
        if (!inside) {
            if (c == '%') {
                inside = true;
                content.clear();
            } else {
                out += c;
            }
            continue;
        }
        if (c != '%') {
            content += c;
            continue;
        }
        inside = false;
        if (content.empty()) {
            out += CharT('%');
            continue;
        }
        Placeholder<CharT> p = ReadContent(content);
        // Argument numbers are one-based, so 0 also leaves the placeholder empty.
        if (p.argument <= 0 || static_cast<size_t>(p.argument) > m_args.size())
            continue;
        out += RenderArgument<CharT>(m_args[static_cast<size_t>(p.argument) - 1], p);
    }
    // An unclosed placeholder at the end is dropped.
    return out;
}

// The header declares these extern, so the member definitions are compiled only here.
template class BasicStringFormat<char>;
template class BasicStringFormat<wchar_t>;

StringFormat Format(const std::string& format)
{
    return StringFormat(format);
}

WStringFormat Format(const std::wstring& format)
{
    return WStringFormat(format);
}
