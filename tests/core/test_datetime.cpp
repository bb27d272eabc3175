/*
 * Tests DateTime: calendar fields and German names, Format tags, and Parse of the fixed layout
 * "YYYY-MM-DD HH:mm:ss" with an optional six-digit fraction. They also cover conversions between
 * local time, UTC and time_t, day arithmetic and differences, and the ReplaceAll and IsDigits
 * helpers. Tests that depend on the zone use the Berlin fixture, which refuses to run under any
 * other zone. Local and Utc differ only in the UTC flag passed to the constructor, and only Utc
 * takes a fraction. Two fixed instants in January and July 2013 anchor the expected time_t values.
 */
#include "core/DateTime.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// The suite runs with TZ=Europe/Berlin (tests.cmake): Wine turns that into the Windows
// zone, but msvcrt would parse the Unix name itself, so the runtime's TZ is cleared.
class Berlin : public ::testing::Test
{
protected:
    // With TZ empty, _tzset lets the C runtime take the system zone. The asserts then require
    // local time to be UTC plus 60 minutes, with a further 60 in summer.
    void SetUp() override
    {
        _putenv("TZ=");
        _tzset();
        TIME_ZONE_INFORMATION zone;
        GetTimeZoneInformation(&zone);
        ASSERT_EQ(zone.Bias, -60) << "needs TZ=Europe/Berlin in the test's environment";
        ASSERT_EQ(zone.DaylightBias, -60);
    }
};

// Expected calendar fields. Month and hour may be out of range where a case expects them stored
// exactly as read.
struct Fields
{
    int year, month, day, hour, minute, second;
};

// Compares the six fields one by one, so a failure names the field that differs.
void ExpectFields(const DateTime& d, const Fields& f)
{
    EXPECT_EQ(d.Year(), f.year);
    EXPECT_EQ(d.Month(), f.month);
    EXPECT_EQ(d.Day(), f.day);
    EXPECT_EQ(d.Hour(), f.hour);
    EXPECT_EQ(d.Minute(), f.minute);
    EXPECT_EQ(d.Second(), f.second);
}

// A local value with fraction 0; minutes and seconds default to 0.
DateTime Local(int day, int month, int year, int hour, int minute = 0, int second = 0)
{
    return DateTime(day, month, year, hour, minute, second, 0, false);
}

// A UTC value whose fraction is in microseconds: 250999 adds 250 ms in the milliseconds test.
DateTime Utc(int day, int month, int year, int hour, int minute = 0, int second = 0, int fraction = 0)
{
    return DateTime(day, month, year, hour, minute, second, fraction, true);
}

constexpr int64_t kJan1st2013_13h = 1357045200; // 2013-01-01 13:00:00 UTC
constexpr int64_t kJul1st2013_13h = 1372683600; // 2013-07-01 13:00:00 UTC

// WeekdayByFormula counts Monday as 0 through Sunday as 6 (29 February 2016, a Monday, gives 0).
// WeekdayName uses the same index, and the rows include 1900 and 2100, which are not leap years.
TEST(DateTimeCalendar, WeekdayByFormulaAndGermanNames)
{
    struct WeekdayCase
    {
        int day, month, year;
        int weekday;
        const char* name;
    };
    const WeekdayCase cases[] = {
        {1, 3, 2013, 4, "Freitag"},     {4, 1, 2013, 4, "Freitag"},   {1, 1, 2000, 5, "Samstag"},
        {2, 1, 2000, 6, "Sonntag"},     {29, 2, 2016, 0, "Montag"},   {31, 12, 1999, 4, "Freitag"},
        {1, 1, 1900, 0, "Montag"},      {15, 8, 2023, 1, "Dienstag"}, {16, 8, 2023, 2, "Mittwoch"},
        {17, 8, 2023, 3, "Donnerstag"}, {28, 2, 2100, 6, "Sonntag"},
    };
    for (const WeekdayCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << "." << c.month << "." << c.year);
        DateTime d = Local(c.day, c.month, c.year, 0);
        EXPECT_EQ(d.WeekdayByFormula(), c.weekday);
        EXPECT_EQ(d.WeekdayName(), c.name);
    }

    DateTime march = Local(1, 3, 2013, 0);
    EXPECT_EQ(march.Weekday(), 6); // stored weekday 0 until normalised
    // AddDays(0) normalises the fields, after which Weekday agrees with the formula (4, Friday).
    // DayOfYear gives 60 for 1 March 2013, that is 31 + 28 + 1.
    march.AddDays(0);
    EXPECT_EQ(march.Weekday(), 4);
    EXPECT_EQ(march.DayOfYear(), 60);
}

TEST(DateTimeCalendar, MonthNamesAreCodePage1252Bytes)
{
    // The names are single-byte Windows-1252 text, so "März" carries the byte 0xE4; months 0 and
    // 13 give "unbekannt".
    const char* names[] = {"Januar", "Februar", "M\xE4rz",   "April",   "Mai",      "Juni",
                           "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(Local(1, m, 2013, 0).MonthName(), names[m - 1]) << m;
    EXPECT_EQ(Local(1, 3, 2013, 0).MonthName(), std::string("\x4D\xE4\x72\x7A", 4));
    EXPECT_EQ(Local(1, 13, 2013, 0).MonthName(), "unbekannt");
    EXPECT_EQ(Local(1, 0, 2013, 0).MonthName(), "unbekannt");
}

TEST(DateTimeText, FormatTags)
{
    struct FormatCase
    {
        DateTime value;
        const char* templ;
        const char* text;
    };
    // Format replaces only the tags <DD>, <MM>, <YYYY>, <YY>, <HH>, <mm> and <ss>, zero-padding
    // each to its width, as often as they occur. Other text, including lowercase tags such as
    // <dd>, passes through unchanged. <YY> is the year modulo 100 (1999 gives 99, 2000 gives 00),
    // and <YYYY> pads to four digits but never cuts a longer year.
    const FormatCase cases[] = {
        {Local(5, 3, 2013, 9, 7), "<DD>.<MM>.<YYYY> <HH>:<mm>", "05.03.2013 09:07"},
        {Local(2, 1, 2009, 0), "<YY>/<MM>", "09/01"},
        {Local(2, 1, 2000, 0), "<YY>/<MM>", "00/01"},
        {Local(31, 12, 1999, 23, 59, 58), "<YYYY><YY>-<HH><mm><ss>", "199999-235958"},
        {Local(5, 3, 2013, 9, 7, 3), "Am <DD>. um <ss>s <dd> <yyyy>", "Am 05. um 03s <dd> <yyyy>"},
        {Local(5, 3, 812, 1, 2, 3), "<YYYY>", "0812"},
        {Local(5, 3, 12345, 0), "<YYYY>", "12345"}, // a longer number is not cut
        {Local(5, 3, 2013, 0), "", ""},
        {Local(5, 3, 2013, 0), "<MM><MM>", "0303"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.templ);
        EXPECT_EQ(c.value.Format(c.templ), c.text);
    }
}

TEST(DateTimeText, ParseLayoutsAndRefusals)
{
    struct ParseCase
    {
        const char* text;
        bool isUTC;
        bool ok;
        Fields fields;
        int fraction;
    };
    // Parse accepts only the exact layout, with an optional '.' followed by exactly six digits. A
    // T separator, a one-digit month, a letter O, a five-digit fraction, a comma, a trailing
    // letter, slashes, a space among the seconds and empty text are all refused. A local parse
    // normalises through the calendar (30 February carries to 2 March), while a UTC parse stores
    // month 13 and hour 25 as read.
    const ParseCase cases[] = {
        {"2013-03-05 09:07:30", false, true, {2013, 3, 5, 9, 7, 30}, 0},
        {"2013-03-05 09:07:30.123456", false, true, {2013, 3, 5, 9, 7, 30}, 123456},
        {"2013-07-05 09:07:30", false, true, {2013, 7, 5, 9, 7, 30}, 0}, // summer: the hour stays
        {"2013-03-05 09:07:30.000001", true, true, {2013, 3, 5, 9, 7, 30}, 1},
        {"2013-02-30 00:00:00", false, true, {2013, 3, 2, 0, 0, 0}, 0},  // carried over locally
        {"2013-13-01 25:00:00", true, true, {2013, 13, 1, 25, 0, 0}, 0}, // UTC: stored as read
        {"2013-03-05T09:07:30", false, false, {}, 0},
        {"2013-3-05 09:07:30", false, false, {}, 0},
        {"2013-03-05 09:O7:30", false, false, {}, 0},
        {"2013-03-05 09:07:30.12345", false, false, {}, 0},
        {"2013-03-05 09:07:30,123456", false, false, {}, 0},
        {"2013-03-05 09:07:30.12345x", false, false, {}, 0},
        {"2013/03/05 09:07:30", false, false, {}, 0},
        {"2013-03-05 09:07:3 ", false, false, {}, 0},
        {"", false, false, {}, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Every case starts from the same UTC value with fraction 77, so a refused parse can be
        // recognised by all fields, the fraction and the flag staying as they were.
        DateTime d = Utc(1, 1, 1999, 1, 2, 3, 77);
        EXPECT_EQ(d.Parse(c.text, c.isUTC), c.ok);
        if (c.ok) {
            ExpectFields(d, c.fields);
            EXPECT_EQ(d.Fraction(), c.fraction);
            EXPECT_EQ(d.IsUTC(), c.isUTC);
        } else {
            ExpectFields(d, {1999, 1, 1, 1, 2, 3});
            EXPECT_EQ(d.Fraction(), 77);
            EXPECT_TRUE(d.IsUTC());
        }
    }
}

TEST_F(Berlin, ParseFormatRoundTripsInWinterAndSummer)
{
    // Parsing and then formatting must give back the text under both flags. The texts include the
    // last second before the spring change (01:59:59 on 31 March 2013), the first hour after it, a
    // time after the autumn change and a leap day.
    const char* texts[] = {"2013-01-15 09:07:30", "2013-07-15 09:07:30", "2013-03-31 01:59:59",
                           "2013-03-31 03:00:00", "2013-10-27 04:00:00", "2000-02-29 23:59:59"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        for (bool utc : {false, true}) {
            DateTime d;
            ASSERT_TRUE(d.Parse(text, utc));
            EXPECT_EQ(d.Format("<YYYY>-<MM>-<DD> <HH>:<mm>:<ss>"), text);
        }
    }
}

TEST_F(Berlin, LocalAndUtcConversions)
{
    struct ZoneCase
    {
        const char* local;
        int64_t t;
        Fields utc;
        bool dst;
    };
    // Each row pairs a local time with its time_t and UTC fields: 14:00 in January is 13:00 UTC,
    // 15:00 in July is 13:00 UTC, and 00:30 on New Year's Day falls into the previous year in UTC.
    // ToTimeT must give the same number before and after conversion.
    const ZoneCase cases[] = {
        {"2013-01-01 14:00:00", kJan1st2013_13h, {2013, 1, 1, 13, 0, 0}, false},
        {"2013-07-01 15:00:00", kJul1st2013_13h, {2013, 7, 1, 13, 0, 0}, true},
        {"2013-03-31 03:00:00", 1364691600, {2013, 3, 31, 1, 0, 0}, true},
        {"2013-01-01 00:30:00", 1356996600, {2012, 12, 31, 23, 30, 0}, false},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.local);
        DateTime d;
        ASSERT_TRUE(d.Parse(c.local, false));
        EXPECT_EQ(d.ToTimeT(), c.t);
        EXPECT_EQ(d.IsDST(), c.dst);

        // ToUTC rewrites the fields and sets the flag, and ToLocal must then give back the
        // original local text exactly.
        ASSERT_TRUE(d.ToUTC());
        EXPECT_TRUE(d.IsUTC());
        ExpectFields(d, c.utc);
        EXPECT_EQ(d.ToTimeT(), c.t);
        EXPECT_EQ(d.IsDST(), c.dst); // asked of a UTC value through a local copy
        ASSERT_TRUE(d.ToUTC());      // already UTC: nothing changes
        ExpectFields(d, c.utc);

        ASSERT_TRUE(d.ToLocal());
        EXPECT_FALSE(d.IsUTC());
        EXPECT_EQ(d.Format("<YYYY>-<MM>-<DD> <HH>:<mm>:<ss>"), c.local);
        EXPECT_EQ(d.IsDST(), c.dst);

        DateTime back;
        // FromTimeT always yields a UTC value.
        ASSERT_TRUE(back.FromTimeT(c.t));
        EXPECT_TRUE(back.IsUTC());
        ExpectFields(back, c.utc);
    }
}

TEST_F(Berlin, HandBuiltSummerFieldsAreNotShiftedByTheirZeroDaylightFlag)
{
    // Built fields carry a daylight flag of 0; in July that must not read as winter time.
    DateTime summer = Local(1, 7, 2013, 15);
    EXPECT_EQ(summer.ToTimeT(), kJul1st2013_13h);
    EXPECT_EQ(summer.ToMilliseconds(), kJul1st2013_13h * 1000);

    DateTime next = summer;
    // One day later is still 15:00, and the difference is exactly 86,400 seconds, since no change
    // of the clocks lies between.
    next.AddDays(1);
    ExpectFields(next, {2013, 7, 2, 15, 0, 0});
    EXPECT_EQ(next.DiffSeconds(summer), 86400);

    ASSERT_TRUE(summer.ToUTC());
    ExpectFields(summer, {2013, 7, 1, 13, 0, 0});
}

TEST_F(Berlin, MillisecondsRespectTheUtcFlag)
{
    // A UTC value with fraction 250999 and a local parse of the same instant give the same
    // millisecond count. The fraction is cut to 250 ms rather than rounded, and both differences
    // between the two values are zero.
    DateTime utc = Utc(1, 7, 2013, 13, 0, 0, 250999);
    DateTime local;
    ASSERT_TRUE(local.Parse("2013-07-01 15:00:00.250999", false));
    EXPECT_EQ(utc.ToMilliseconds(), kJul1st2013_13h * 1000 + 250);
    EXPECT_EQ(local.ToMilliseconds(), kJul1st2013_13h * 1000 + 250);
    EXPECT_EQ(utc.DiffMilliseconds(local), 0);
    EXPECT_EQ(utc.DiffSeconds(local), 0);

    DateTime winter = Utc(1, 1, 2013, 13);
    EXPECT_EQ(utc.DiffSeconds(winter), kJul1st2013_13h - kJan1st2013_13h);
    // DiffSeconds ignores the fraction, while DiffMilliseconds counts it; reversing the order
    // makes the result negative and subtracts the 250 ms.
    EXPECT_EQ(winter.DiffMilliseconds(utc), (kJan1st2013_13h - kJul1st2013_13h) * 1000 - 250);
}

TEST_F(Berlin, AddDaysWorksOnTheTimeValue)
{
    struct AddCase
    {
        DateTime start;
        int days;
        Fields result;
    };
    // AddDays adds days × 86,400 seconds to the time value and converts back, so a local
    // wall-clock hour shifts by one across a change: 12:00 on 30 March plus one day is 13:00 on 31
    // March. A UTC value keeps its hour, and 30,000 days from 2013 reach 20 February 2095, past
    // 2038.
    const AddCase cases[] = {
        {Local(1, 3, 2013, 12), -1, {2013, 2, 28, 12, 0, 0}},
        {Local(31, 12, 2012, 23, 59, 59), 1, {2013, 1, 1, 23, 59, 59}},
        {Local(1, 1, 2013, 12), 365, {2014, 1, 1, 12, 0, 0}},
        // Whole days of 86,400 seconds: across the spring change the wall clock moves on.
        {Local(30, 3, 2013, 12), 1, {2013, 3, 31, 13, 0, 0}},
        {Local(27, 10, 2013, 12), -1, {2013, 10, 26, 13, 0, 0}},
        {Local(26, 10, 2013, 12), 1, {2013, 10, 27, 11, 0, 0}},
        // A UTC value stays UTC and has no daylight change.
        {Utc(30, 3, 2013, 12), 1, {2013, 3, 31, 12, 0, 0}},
        {Utc(1, 1, 2013, 0), 30000, {2095, 2, 20, 0, 0, 0}},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.start.Format("<YYYY>-<MM>-<DD> <HH>") + (c.start.IsUTC() ? " UTC" : "") + " + " +
                     std::to_string(c.days));
        DateTime d = c.start;
        d.AddDays(c.days);
        ExpectFields(d, c.result);
        EXPECT_EQ(d.IsUTC(), c.start.IsUTC());
        // Every row's difference is exactly days × 86,400 seconds, whatever the wall clock shows.
        EXPECT_EQ(d.DiffSeconds(c.start), int64_t(c.days) * 86400);
    }
}

TEST_F(Berlin, FailedConversionsLeaveTheValue)
{
    // A UTC value from 1900 cannot be made local: ToLocal returns false, the value stays as it was
    // and IsDST is false. The local 1900 value maps to time_t -1, ToUTC then fails without
    // touching it, and FromTimeT refuses -1 as well.
    DateTime old = Utc(1, 1, 1900, 12);
    EXPECT_FALSE(old.ToLocal());
    EXPECT_TRUE(old.IsUTC());
    ExpectFields(old, {1900, 1, 1, 12, 0, 0});
    EXPECT_FALSE(old.IsDST());

    DateTime local = Local(1, 1, 1900, 12);
    EXPECT_EQ(local.ToTimeT(), -1);
    EXPECT_FALSE(local.ToUTC());
    EXPECT_FALSE(local.IsUTC());
    ExpectFields(local, {1900, 1, 1, 12, 0, 0});

    DateTime d;
    EXPECT_FALSE(d.FromTimeT(-1));
}

TEST(DateTimeConversion, FromTimeTAndTimeGm)
{
    // FromTimeT(0) gives 1 January 1970 00:00 UTC, whose weekday 3 is Thursday with Monday as 0.
    DateTime epoch(false);
    ASSERT_TRUE(epoch.FromTimeT(0));
    EXPECT_TRUE(epoch.IsUTC());
    ExpectFields(epoch, {1970, 1, 1, 0, 0, 0});
    EXPECT_EQ(epoch.Weekday(), 3); // Thursday

    struct GmCase
    {
        DateTime value;
        int64_t t;
    };
    // TimeGm reads the fields as UTC whatever the flag says. It handles results past 2^31 (19
    // January 2038 03:14:08 gives 2147483648) and returns -1 for a time before the epoch and for
    // month 13.
    const GmCase cases[] = {
        {Utc(1, 1, 1970, 0), 0},
        {Utc(1, 7, 2013, 13, 0, 17), kJul1st2013_13h + 17},
        {Local(1, 7, 2013, 13), kJul1st2013_13h}, // the fields are read as UTC whatever the flag
        {Utc(29, 2, 2000, 23, 59, 59), 951868799},
        {Utc(19, 1, 2038, 3, 14, 8), 2147483648LL},
        {Utc(1, 1, 2500, 0, 1), 16725225660LL},
        {Utc(31, 12, 1969, 23, 59), -1},
        {Utc(1, 13, 2013, 0), -1},
    };
    for (const GmCase& c : cases) {
        SCOPED_TRACE(c.value.Format("<YYYY>-<MM>-<DD> <HH>:<mm>:<ss>"));
        EXPECT_EQ(c.value.TimeGm(), c.t);
    }
}

TEST(DateTimeConversion, CompareTmTakesTheFirstDifferingField)
{
    struct tm a = {};
    struct tm b = {};
    // CompareTm returns the difference of one differing field and ignores tm_wday, tm_yday and
    // tm_isdst. A larger unit wins: seconds 5 against 0 give 5, an added minute difference gives
    // -2, and a year difference of 113 against 110 gives 3.
    EXPECT_EQ(DateTime::CompareTm(&a, &b), 0);
    a.tm_wday = 3;
    a.tm_yday = 100;
    a.tm_isdst = 1;
    EXPECT_EQ(DateTime::CompareTm(&a, &b), 0);
    a.tm_sec = 5;
    EXPECT_EQ(DateTime::CompareTm(&a, &b), 5);
    b.tm_min = 2;
    EXPECT_EQ(DateTime::CompareTm(&a, &b), -2);
    a.tm_year = 113;
    b.tm_year = 110;
    EXPECT_EQ(DateTime::CompareTm(&a, &b), 3);
}

TEST_F(Berlin, NowAndStartOfFirstWeek)
{
    // Now must be local, carry no fraction and lie within five seconds of _time64.
    DateTime now = DateTime::Now();
    EXPECT_FALSE(now.IsUTC());
    EXPECT_EQ(now.Fraction(), 0);
    DateTime reference;
    ASSERT_TRUE(reference.FromTimeT(_time64(nullptr)));
    EXPECT_LE(std::llabs(now.DiffSeconds(reference)), 5);

    struct WeekCase
    {
        uint16_t year;
        Fields monday;
    };
    const WeekCase cases[] = {
        {2013, {2012, 12, 31, 0, 0, 0}}, // 4 January 2013 is a Friday
        {2010, {2010, 1, 4, 0, 0, 0}},   // a Monday itself
        {2015, {2014, 12, 29, 0, 0, 0}}, // a Sunday
    };
    for (const WeekCase& c : cases) {
        SCOPED_TRACE(c.year);
        // StartOfFirstWeek gives local midnight on the Monday of the week that holds 4 January,
        // which may fall in the previous year.
        DateTime start = DateTime::StartOfFirstWeek(c.year);
        ExpectFields(start, c.monday);
        EXPECT_FALSE(start.IsUTC());
        EXPECT_EQ(start.Weekday(), 0);
    }
}

TEST(DateTimeHelpers, ReplaceAllAndIsDigits)
{
    // ReplaceAll scans left to right and does not rescan what it inserted or overlapping matches,
    // so "XXX" with "XX" replaced by "Y" gives "YX".
    EXPECT_EQ(ReplaceAll("aXbXc", "X", "YY"), "aYYbYYc");
    EXPECT_EQ(ReplaceAll("abc", "X", "YY"), "abc");
    EXPECT_EQ(ReplaceAll("XXX", "XX", "Y"), "YX");
    EXPECT_EQ(ReplaceAll("X", "X", ""), "");
    EXPECT_EQ(ReplaceAll("", "X", "Y"), "");
    EXPECT_EQ(ReplaceAll("aXa", "X", "X"), "aXa");

    struct DigitsCase
    {
        const char* text;
        unsigned start, count;
        bool digits;
    };
    // The start of IsDigits must lie inside the text, so a start at the end or on empty text is
    // false, while a valid start with count 0 is true. A count of 0xFFFFFFFF means up to the end.
    // Any other range past the end is false: 1 + 4 exceeds 4, and 0xFFFFFFF0 + 0x20 wraps to 0x10.
    const DigitsCase cases[] = {
        {"12a4", 0, 2, true},
        {"12a4", 0, 3, false},
        {"12", 2, 1, false},
        {"12", 2, 0, false},
        {"1234", 1, 0xFFFFFFFFu, true},
        {"12a4", 1, 0xFFFFFFFFu, false},
        {"1234", 1, 3, true},
        {"1234", 1, 4, false},
        {"1234", 3, 0, true},
        {"", 0, 0, false},
        {"1234", 0xFFFFFFF0u, 0x20u, false},
        {"1234", 2, 0xFFFFFFFEu, false},
    };
    for (const DigitsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " " << c.start << " " << c.count);
        EXPECT_EQ(IsDigits(c.text, c.start, c.count), c.digits);
    }
}

} // namespace
