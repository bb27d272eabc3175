/*
 * Implements DateTime, which keeps broken-down fields, a microsecond fraction and a flag telling
 * whether the fields are UTC or local wall-clock time. Conversions go through the runtime's 64-bit
 * calls: _mkgmtime64 or _mktime64 turn fields into seconds, and _gmtime64_s or _localtime64_s turn
 * seconds back. ToTimeT is the hub that ToUTC, ToLocal, AddDays and the differences pass through.
 * The constructor and a UTC Parse store fields as given, so weekday and day of year stay 0 until a
 * runtime call fills them; WeekdayByFormula needs only day, month and year for that reason.
 * ReplaceAll and IsDigits serve Format and Parse.
 */
#include "core/DateTime.h"

#include "core/StringFormat.h"
#include "core/StringUtil.h"

#include <cstring>

namespace {

struct tm ZeroTm()
{
    struct tm t;
    // All fields zero, the daylight flag and weekday included, rather than indeterminate.
    std::memset(&t, 0, sizeof(t));
    return t;
}

// The runtime's local conversion with a fresh daylight decision, for fields that were
// written by hand: a copied flag of 0 would read summer times as standard time.
int64_t MakeLocal(struct tm& fields)
{
    fields.tm_isdst = -1;
    return _mktime64(&fields);
}

} // namespace

DateTime::DateTime(bool isUTC) : m_tm(ZeroTm()), m_nFraction(0), m_bUTC(isUTC) {}

DateTime::DateTime(int day, int month, int year, int hour, int minute, int second, int fraction, bool isUTC)
    : m_tm(ZeroTm()), m_nFraction(fraction), m_bUTC(isUTC)
{
    // The daylight flag stays 0 here, which ToTimeT corrects for local values.
    m_tm.tm_mday = day;
    m_tm.tm_mon = month - 1;
    m_tm.tm_year = year - 1900;
    m_tm.tm_hour = hour;
    m_tm.tm_min = minute;
    m_tm.tm_sec = second;
}

DateTime DateTime::Now()
{
    DateTime now(false);
    __time64_t t = _time64(nullptr);
    struct tm fields;
    // If the local conversion fails, the result keeps zeroed fields, still marked local.
    if (_localtime64_s(&fields, &t) == 0)
        now.m_tm = fields;
    return now;
}

int64_t DateTime::ToTimeT() const
{
    // The runtime normalises the copy, so the stored fields stay as given.
    struct tm copy = m_tm;
    if (m_bUTC)
        return _mkgmtime64(&copy);
    int64_t t = _mktime64(&copy);
    // Example: local fields 15 July 12:00 stored with flag 0, in a zone whose summer offset is one
    // hour ahead. The first call reads them as standard time, lands an hour late and sets the
    // copy's flag to 1; the second call with flag 1 yields 12:00 summer time.
    if (t != -1 && copy.tm_isdst != m_tm.tm_isdst) {
        struct tm second = m_tm;
        second.tm_isdst = copy.tm_isdst;
        t = _mktime64(&second);
    }
    return t;
}

bool DateTime::FromTimeT(int64_t t)
{
    __time64_t value = t;
    // _gmtime64_s fills UTC fields, so the result is always UTC whatever it was before; the
    // fraction is dropped because t carries whole seconds only.
    if (_gmtime64_s(&m_tm, &value) != 0)
        return false;
    m_nFraction = 0;
    m_bUTC = true;
    return true;
}

bool DateTime::ToUTC()
{
    if (m_bUTC)
        return true;
    // Only whole seconds are converted; the fraction carries over unchanged.
    __time64_t t = ToTimeT();
    struct tm fields;
    if (_gmtime64_s(&fields, &t) != 0)
        return false;
    m_tm = fields;
    m_bUTC = true;
    return true;
}

bool DateTime::ToLocal()
{
    if (!m_bUTC)
        return true;
    __time64_t t = ToTimeT();
    struct tm fields;
    if (_localtime64_s(&fields, &t) != 0)
        return false;
    // The flag just determined stays: it tells the two readings of a repeated autumn hour apart.
    _mktime64(&fields);
    m_tm = fields;
    m_bUTC = false;
    return true;
}

bool DateTime::IsDST() const
{
    if (!m_bUTC)
        return m_tm.tm_isdst != 0;
    // A UTC value has no daylight flag of its own, so a copy is converted to local time and its
    // flag read; a failed conversion counts as no daylight saving.
    DateTime local(*this);
    return local.ToLocal() && local.m_tm.tm_isdst != 0;
}

int64_t DateTime::ToMilliseconds() const
{
    int64_t t = ToTimeT();
    if (t == -1)
        return -1;
    // The fraction is in microseconds: 123456 adds 123 ms, and the rest is cut off.
    return t * 1000 + m_nFraction / 1000;
}

int64_t DateTime::DiffSeconds(const DateTime& other) const
{
    return ToTimeT() - other.ToTimeT();
}

int64_t DateTime::DiffMilliseconds(const DateTime& other) const
{
    return ToMilliseconds() - other.ToMilliseconds();
}

void DateTime::AddDays(int days)
{
    int64_t t = ToTimeT();
    if (t == -1)
        return;
    __time64_t moved = t + static_cast<int64_t>(days) * 86400;
    struct tm fields;
    // The value stays in its own kind, and the local call also refreshes weekday and daylight
    // flag; the fraction is untouched, and a failed conversion leaves the value unchanged.
    errno_t rc = m_bUTC ? _gmtime64_s(&fields, &moved) : _localtime64_s(&fields, &moved);
    if (rc == 0)
        m_tm = fields;
}

int DateTime::CompareTm(const struct tm* a, const struct tm* b)
{
    if (a->tm_year != b->tm_year)
        return a->tm_year - b->tm_year;
    if (a->tm_mon != b->tm_mon)
        return a->tm_mon - b->tm_mon;
    if (a->tm_mday != b->tm_mday)
        return a->tm_mday - b->tm_mday;
    if (a->tm_hour != b->tm_hour)
        return a->tm_hour - b->tm_hour;
    if (a->tm_min != b->tm_min)
        return a->tm_min - b->tm_min;
    return a->tm_sec - b->tm_sec;
}

int64_t DateTime::TimeGm() const
{
    struct tm target = m_tm;
    // Seconds are set aside and added back, so the search only has to hit the start of the minute
    // and a seconds value outside 0-59 still works as an offset: 12:00:75 gives the instant of
    // 12:00 plus 75 seconds.
    const int seconds = target.tm_sec;
    target.tm_sec = 0;
    __time64_t t = 0;
    // Bisection from the epoch with steps of 2^34 seconds down to 1, each toward the target after
    // comparing a probe, then one last step back by a second; every other field must be in range,
    // or no probe matches and the result is -1.
    int e = 35;
    for (;;) {
        struct tm probe;
        if (_gmtime64_s(&probe, &t) != 0)
            return -1;
        int cmp = CompareTm(&probe, &target);
        if (cmp == 0)
            return t + seconds;
        if (e < 0)
            return -1;
        --e;
        if (e < 0)
            t -= 1;
        else if (cmp <= 0)
            t += int64_t(1) << e;
        else
            t -= int64_t(1) << e;
    }
}

uint8_t DateTime::WeekdayByFormula() const
{
    int q = m_tm.tm_mday;
    int m = m_tm.tm_mon + 1;
    int y = m_tm.tm_year + 1900;
    if (m < 3) {
        m += 12;
        y -= 1;
    }
    int k = y % 100;
    int j = y / 100;
    // h is 0 for Saturday through 6 for Friday, and +5 turns that into 0 for Monday. Example, 4
    // January 2024: m 13, y 2023, k 23, j 20, h = (4 + 36 + 23 + 5 + 5 + 100) % 7 = 5, and (5 + 5)
    // % 7 = 3, Thursday.
    int h = (q + (13 * (m + 1)) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;
    if (h < 0)
        h += 7;
    return static_cast<uint8_t>((h + 5) % 7);
}

std::string DateTime::WeekdayName() const
{
    static const char* const names[] = {"Montag",  "Dienstag", "Mittwoch", "Donnerstag",
                                        "Freitag", "Samstag",  "Sonntag"};
    uint8_t w = WeekdayByFormula();
    return w < 7 ? names[w] : "unbekannt";
}

std::string DateTime::MonthName() const
{
    static const char* const names[] = {"Januar", "Februar", "M\xE4rz",   "April",   "Mai",      "Juni",
                                        "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    uint16_t m = static_cast<uint16_t>(Month());
    return (m >= 1 && m <= 12) ? names[m - 1] : "unbekannt";
}

DateTime DateTime::StartOfFirstWeek(uint16_t year)
{
    // For 2024 the formula gives 3, so stepping back 3 days lands on Monday 1 January; for 2021,
    // where 4 January is a Monday, nothing moves.
    DateTime day(4, 1, year, 0, 0, 0, 0, false);
    // Monday of that week: the week of 4 January starts there.
    day.AddDays(-static_cast<int>(day.WeekdayByFormula()));
    return day;
}

std::string DateTime::Format(const std::string& templ) const
{
    struct Tag
    {
        const char* tag;
        int value;
        const char* pattern;
    };
    const Tag tags[] = {
        {"<DD>", Day(), "%01:2%"},
        {"<MM>", static_cast<uint16_t>(Month()), "%01:2%"},
        {"<YYYY>", static_cast<uint16_t>(Year()), "%01:4%"},
        {"<YY>", static_cast<uint16_t>(Year()) % 100, "%01:2%"},
        {"<HH>", Hour(), "%01:2%"},
        {"<mm>", Minute(), "%01:2%"},
        {"<ss>", Second(), "%01:2%"},
    };
    std::string text = templ;
    // Each tag is replaced throughout the text in turn; <MM> and <mm> differ only by case and find
    // is case-sensitive, so month and minute stay apart.
    for (const Tag& t : tags)
        text = ReplaceAll(text, t.tag, (::Format(std::string(t.pattern)) % t.value).Str());
    return text;
}

bool DateTime::Parse(const std::string& text, bool isUTC)
{
    const size_t n = text.size();
    // Accepted: "2024-03-05 14:07:09" (19 characters) or that with ".250000" appended (26).
    // Separators and digit groups are checked before any number is read.
    if (n != 19 && n != 26)
        return false;
    if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return false;
    if (n == 26 && text[19] != '.')
        return false;
    const unsigned groups[][2] = {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}};
    for (const auto& g : groups) {
        if (!IsDigits(text, g[0], g[1]))
            return false;
    }
    if (n == 26 && !IsDigits(text, 20, 0xFFFFFFFFu))
        return false;

    struct tm fields = ZeroTm();
    fields.tm_mday = StringToInt(text.substr(8, 2), 10);
    fields.tm_mon = StringToInt(text.substr(5, 2), 10) - 1;
    fields.tm_year = StringToInt(text.substr(0, 4), 10) - 1900;
    fields.tm_hour = StringToInt(text.substr(11, 2), 10);
    fields.tm_min = StringToInt(text.substr(14, 2), 10);
    fields.tm_sec = StringToInt(text.substr(17, 2), 10);
    // Local fields are normalised by the runtime, which sets weekday and daylight flag and carries
    // out-of-range values over, e.g. month 13 into January of the next year; UTC fields are stored
    // exactly as parsed.
    if (!isUTC)
        MakeLocal(fields);
    m_tm = fields;
    // A 26-character text has exactly six digits after the point, read as microseconds.
    m_nFraction = n == 26 ? StringToInt(text.substr(20, 6), 10) : 0;
    m_bUTC = isUTC;
    return true;
}

std::string ReplaceAll(const std::string& text, const std::string& search, const std::string& replacement)
{
    if (search.empty())
        return text; // would never advance
    std::string result;
    size_t pos = 0;
    for (;;) {
        size_t found = text.find(search, pos);
        if (found == std::string::npos)
            break;
        // "aaa" with search "aa" and replacement "b" gives "ba": scanning resumes after each
        // match, so matches never overlap.
        result.append(text, pos, found - pos);
        result += replacement;
        pos = found + search.size();
    }
    result.append(text, pos, std::string::npos);
    return result;
}

bool IsDigits(const std::string& text, unsigned start, unsigned count)
{
    const size_t length = text.size();
    if (start >= length)
        return false;
    // count 0 with a start inside the text checks no characters and returns true; a start at or
    // past the end is false whatever the count.
    const size_t n = count == 0xFFFFFFFFu ? length - start : count;
    if (n > length - start)
        return false; // start + count could wrap on a 32-bit size_t
    for (size_t i = start; i < start + n; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}
