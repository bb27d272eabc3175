/*
 * Checks the logging sink. A shared settings object holds a flags value and a prefix, and
 * LogMessage formats text and sends it through SendLogText. A LogCapture records the bytes, wParam
 * and dwData of each delivery. Tests that change the settings rely on the fixture's TearDown to
 * put them back, so each test starts from the same state.
 */
#include "core/Log.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

class LogSinkTest : public ::testing::Test
{
protected:
    // The settings are one object for the whole process, so a change made by one test would carry
    // into the next without this reset to the values InitialSettings expects.
    void TearDown() override
    {
        GetLogSettings().m_flags = 11;
        GetLogSettings().m_prefix.clear();
    }
};

TEST_F(LogSinkTest, InitialSettings)
{
    EXPECT_EQ(GetLogSettings().m_flags, 11);
    EXPECT_TRUE(GetLogSettings().m_prefix.empty());
    // Both calls return the same address, so every caller shares one settings object rather than a
    // copy.
    EXPECT_EQ(&GetLogSettings(), &GetLogSettings());
}

TEST_F(LogSinkTest, WithoutViewerNothingIsSent)
{
    EXPECT_FALSE(LogMessage("RunApp left"));
    // Without a capture open, both the formatting path and the raw send report that nothing was
    // delivered.
    EXPECT_FALSE(SendLogText("x\n", 0, nullptr, nullptr));
}

struct DeliveryCase
{
    const char* prefix;
    const char* format;
    int arg;
    // Each delivery ends with a line break and a terminating zero. "Foreman %x" with 498 sends
    // "Foreman 1f2\n" plus the zero, which is 13 bytes. A format that already ends in a line break
    // still gets another one.
    std::string expected; // bytes sent, zero included
};

TEST_F(LogSinkTest, DeliversExactBytes)
{
    const DeliveryCase cases[] = {
        {"", "RunApp left", 0, std::string("RunApp left\n", 12) + '\0'},
        {"", "", 0, std::string("\n") + '\0'},
        {"", "Foreman %x", 498, std::string("Foreman 1f2\n") + '\0'},
        {"[W] ", "RunApp left", 0, std::string("[W] RunApp left\n") + '\0'},
        {"", "two\n", 0, std::string("two\n\n") + '\0'},
    };
    LogCapture capture;
    for (const DeliveryCase& c : cases) {
        SCOPED_TRACE(c.format);
        capture.Clear();
        GetLogSettings().m_prefix = c.prefix;
        EXPECT_TRUE(LogMessage(c.format, c.arg));
        auto records = capture.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].bytes, c.expected);
        EXPECT_EQ(records[0].wParam, 0u);
        EXPECT_EQ(records[0].dwData, 0u);
    }
}

TEST_F(LogSinkTest, FlagOffSendsNothingEvenWithViewer)
{
    LogCapture capture;
    // With this flags value LogMessage formats nothing and sends nothing, even though a capture is
    // listening.
    GetLogSettings().m_flags = 3;
    EXPECT_FALSE(LogMessage("hidden %s", "text"));
    EXPECT_TRUE(capture.Records().empty());
}

// 24,999 characters arrive whole as 25,001 bytes: the text, the line break and the zero. A
// 60,000-character text is cut to its first 24,999 characters but still ends with the line break
// and the zero, so each call gives exactly one record.
TEST_F(LogSinkTest, LongMessagesAreSentWholeUpToTheLimitAndCutBeyond)
{
    LogCapture capture;
    std::string exact(24999, 'a');
    EXPECT_TRUE(LogMessage("%s", exact.c_str()));
    std::string tooLong(60000, 'b');
    EXPECT_TRUE(LogMessage("%s", tooLong.c_str()));

    auto records = capture.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].bytes.size(), 25001u);
    EXPECT_EQ(records[0].bytes, exact + "\n" + '\0');
    EXPECT_EQ(records[1].bytes, std::string(24999, 'b') + "\n" + '\0');
}

TEST_F(LogSinkTest, SendLogTextMatchesClassWhenGiven)
{
    LogCapture capture;
    // A class that no window has makes the send fail. With the capture's class the text arrives as
    // given, with only its zero added, and the second argument comes through as wParam.
    EXPECT_FALSE(SendLogText("x\n", 5, "TraceDock V2", "NoSuchClass"));
    EXPECT_TRUE(SendLogText("x\n", 5, "TraceDock V2", "KZTestLogCapture"));
    auto records = capture.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].wParam, 5u);
    EXPECT_EQ(records[0].bytes, std::string("x\n") + '\0');
}

// Two threads each send 50 lines of 2,000 identical letters. All 100 lines must arrive, and each
// must be made of a single letter, so no message from one thread is split by text from the other.
TEST_F(LogSinkTest, TwoThreadsKeepTheirLinesApart)
{
    LogCapture capture;
    auto worker = [](char c) {
        std::string text(2000, c);
        for (int i = 0; i < 50; ++i)
            LogMessage("%s", text.c_str());
    };
    std::thread a(worker, 'a'), b(worker, 'b');
    a.join();
    b.join();
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 100u);
    for (const std::string& line : lines)
        EXPECT_TRUE(line == std::string(2000, 'a') || line == std::string(2000, 'b'));
}

} // namespace
