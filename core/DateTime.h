#pragma once
// Calendar value: broken-down time (struct tm), microseconds and a UTC/local flag,
// converted through the C runtime's 64-bit time functions.

#include <cstdint>
#include <ctime>
#include <string>

class DateTime
{
public:
    explicit DateTime(bool isUTC = false);
    // month 1-12, year as written; nothing is normalised.
    DateTime(int day, int month, int year, int hour, int minute, int second, int fraction, bool isUTC);

    static DateTime Now();

    // -1 when the runtime cannot convert. Local fields get the daylight flag the runtime
    // determines, so a stored 0 in summer does not shift the result by an hour.
    int64_t ToTimeT() const;
    [[nodiscard]] bool FromTimeT(int64_t t);
    [[nodiscard]] bool ToUTC();
    [[nodiscard]] bool ToLocal();
    bool IsDST() const;
    int64_t ToMilliseconds() const;
    int64_t DiffSeconds(const DateTime& other) const;
    int64_t DiffMilliseconds(const DateTime& other) const;
    // Whole days of 86,400 seconds, so a step across a daylight-saving change moves the
    // wall-clock hour.
    void AddDays(int days);

    void GetTm(struct tm& out) const { out = m_tm; }
    void SetTm(const struct tm& in) { m_tm = in; }
    // Year, month, day, hour, minute, second: a's field minus b's for the first that differs.
    static int CompareTm(const struct tm* a, const struct tm* b);
    // The fields read as UTC, found by search; -1 when none is found.
    int64_t TimeGm() const;

    uint16_t Day() const { return static_cast<uint16_t>(m_tm.tm_mday); }
    int Month() const { return m_tm.tm_mon + 1; }
    int Year() const { return m_tm.tm_year + 1900; }
    int DayOfYear() const { return m_tm.tm_yday + 1; }
    int Weekday() const { return (m_tm.tm_wday + 6) % 7; } // 0 = Monday, after normalising
    uint8_t Hour() const { return static_cast<uint8_t>(m_tm.tm_hour); }
    uint8_t Minute() const { return static_cast<uint8_t>(m_tm.tm_min); }
    uint8_t Second() const { return static_cast<uint8_t>(m_tm.tm_sec); }
    int Fraction() const { return m_nFraction; }
    bool IsUTC() const { return m_bUTC; }

    // 0 = Monday, from day, month and year alone.
    uint8_t WeekdayByFormula() const;
    std::string WeekdayName() const;
    std::string MonthName() const; // code page 1252 bytes
    // Local midnight in the week that holds 4 January.
    static DateTime StartOfFirstWeek(uint16_t year);

    // Tags <DD> <MM> <YYYY> <YY> <HH> <mm> <ss>.
    std::string Format(const std::string& templ) const;
    // "YYYY-MM-DD HH:MM:SS" with an optional ".ffffff"; unchanged when false.
    [[nodiscard]] bool Parse(const std::string& text, bool isUTC);

private:
    struct tm m_tm;
    int32_t m_nFraction;
    bool m_bUTC;
};

// Every occurrence of search, left to right, without overlaps; search must not be empty.
std::string ReplaceAll(const std::string& text, const std::string& search, const std::string& replacement);
// count 0xFFFFFFFF stands for the rest of the text.
bool IsDigits(const std::string& text, unsigned start, unsigned count);
