// DirectXPage against scripted DirectDraw fakes behind its seam: the creation steps and
// their clean-up, the lock and flip retry loops, palette pushes, lock nesting, the shared
// object between pages, and the failure box.

#include "graphic/DirectXPage.h"
#include "graphic/Palette.h"
#include "tests/graphic/FakeDirectDraw.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

using KZ::Graphic::DirectXPage;
using KZ::Graphic::Palette;
using KZ::Graphic::Test::CallList;
using KZ::Graphic::Test::FakeDirectDraw;
using KZ::Graphic::Test::FakeSeam;

namespace {

// Every fake page is kW by kH. SetUp gives the back surface kH rows of 512 bytes, so a 32-bit row
// of 64 pixels (256 bytes) fits well inside one row of the pitch.
constexpr int32_t kW = 64, kH = 48;

// Everything handed out has been released again, the object itself down to directDrawRefs.
void ExpectReleased(const FakeDirectDraw& dd, ULONG directDrawRefs = 0)
{
    // Tests whose pages still hold the shared object pass 1 here. Tests that have destroyed every
    // page keep the default of 0.
    EXPECT_EQ(directDrawRefs, dd.refs);
    EXPECT_EQ(0u, dd.front.refs);
    EXPECT_EQ(0u, dd.back.refs);
    EXPECT_EQ(0u, dd.palette.refs);
}

// Of the candidate texts exactly the expected one (or none, for "") was logged.
void ExpectOnlyLogged(const LogCapture& capture, const std::string& expected, std::initializer_list<std::string> texts)
{
    // Checks both ways: the expected text must be logged and every other candidate must be absent.
    // With expected "" no candidate matches, so none may appear.
    for (const std::string& text : texts)
        EXPECT_EQ(text == expected, capture.Contains(text)) << text;
}

// One case of a retry loop (GFXBegin's lock, GFXUpdate's flip): the results the step's
// script hands out, those of the two restores, and what the loop makes of them.
struct RetryCase
{
    const char* name;
    // Copied into the lock or flip script and into the front and back restore scripts just before
    // the member runs.
    std::deque<HRESULT> step, restoreFront, restoreBack;
    bool result;
    // steps is the number of scripted calls seen. For example, three DDERR_WASSTILLDRAWING answers
    // followed by a successful lock give 4.
    size_t steps, restores; // restores: the back surface restored with success
    // Which failure line the case expects. Restore also means the loop's last, failed "Restore
    // back" call is in the call list, so RunRetryCases takes it off the restore count.
    enum Log
    {
        None,
        Restore,
        Other
    } log = None;
};

// The two failure lines of the loop in member, e.g. "GFXBegin".
std::string RestoreText(const char* member)
{
    return std::string("Fehler: DirectXPage.") + member + " Couldn\xB4t restore back Screen.";
}
std::string OtherText(const char* member)
{
    return std::string("Fehler: DirectXPage.") + member + " Irgendwas ist nicht in Ordnung.";
}

class DirectXPageFakes : public testing::Test
{
protected:
    // LockRetriesAndRestores relies on this memory: a successful lock must hand out this data
    // pointer and a pitch of 512.
    void SetUp() override { m_dd.back.GiveMemory(kH, 512); }

    // Returns a copy, so a comparison sees the list as it stood at that moment.
    CallList Calls() const { return m_dd.calls; }

    // Each case on a fresh 32-bit page: run (named member in the log lines) goes against the
    // scripted step, whose calls are counted as stepCall; check sees the page afterwards.
    template <size_t N, typename Check>
    void RunRetryCases(bool (DirectXPage::*run)(), const char* member, const RetryCase (&cases)[N],
                       KZ::Graphic::Test::Script& step, const char* stepCall, Check check)
    {
        const std::string restoreText = RestoreText(member), otherText = OtherText(member);
        for (const RetryCase& c : cases) {
            SCOPED_TRACE(c.name);
            LogCapture capture;
            DirectXPage page;
            // Each case gets its own page. Create's calls are cleared before the scripts are set,
            // so the case's failures cannot affect creation and Count sees only the member's own
            // calls.
            ASSERT_TRUE(page.Create(m_window.Handle(), kW, kH, 32));
            m_dd.calls.clear();
            step.results = c.step;
            m_dd.front.restore.results = c.restoreFront;
            m_dd.back.restore.results = c.restoreBack;
            EXPECT_EQ(c.result, (page.*run)());
            EXPECT_EQ(c.steps, Count(stepCall));
            // In "back stays lost" the failed back restore is still recorded, so one is subtracted
            // and the expected restores stay 0.
            EXPECT_EQ(c.restores, Count("Restore back") - (c.log == RetryCase::Restore ? 1 : 0));
            check(c, page);
            const std::string logged = c.log == RetryCase::Restore ? restoreText
                                       : c.log == RetryCase::Other ? otherText
                                                                   : std::string();
            ExpectOnlyLogged(capture, logged, {restoreText, otherText});
            // The result is ignored. This only has to release the page before the next case
            // creates another one against the same fake.
            page.Destroy();
        }
    }
    // Counts exact matches only, so "Lock back" does not count "Unlock back".
    size_t Count(const std::string& call) const { return std::count(m_dd.calls.begin(), m_dd.calls.end(), call); }

    FakeDirectDraw m_dd;
    // Declared after m_dd, so the fake already exists when the seam is bound to it, because
    // members are built in declaration order.
    FakeSeam m_seam{m_dd};
    TestWindow m_window{32, 32};
};

TEST_F(DirectXPageFakes, FailedCreationShowsTheBoxOnceUntilDestroy)
{
    m_seam.CreateResult(E_FAIL);
    {
        DirectXPage first;
        DirectXPage second;
        // Constructing the first page makes the one creation attempt and shows the one box. The
        // second page sees that creation was already tried and neither retries nor shows a box.
        EXPECT_EQ(1, m_seam.Creates());
        ASSERT_EQ(1u, m_seam.Boxes().size());
        EXPECT_EQ("Fehler/Error|Couldn\xB4t create DirectDraw Object.", m_seam.Boxes()[0]);
        EXPECT_FALSE(first.Create(m_window.Handle(), kW, kH, 32));
        // With no object, Create fails before it makes any DirectDraw call.
        EXPECT_TRUE(Calls().empty());
    }
    m_seam.CreateResult(DD_OK);
    DirectXPage third; // the destroyed pages cleared the "tried" mark
    // The new page tries again, and this time creation succeeds without a further box.
    EXPECT_EQ(2, m_seam.Creates());
    EXPECT_EQ(1u, m_seam.Boxes().size());
    EXPECT_TRUE(third.Create(m_window.Handle(), kW, kH, 32));
}

TEST_F(DirectXPageFakes, CreationStepsAndTheirCleanUp)
{
    // Expected call texts as the fake records them. "normal" is the cooperative level that both
    // the failure path and Destroy return to.
    const std::string coop = "SetCooperativeLevel 17", mode32 = "SetDisplayMode 64 48 32",
                      mode8 = "SetDisplayMode 64 48 8", surface = "CreateSurface 33 536 1",
                      attached = "GetAttachedSurface 4", caps = "GetCaps 316", undoMode = "RestoreDisplayMode",
                      normal = "SetCooperativeLevel 8";
    struct Case
    {
        const char* name;
        int32_t depth;
        KZ::Graphic::Test::Script FakeDirectDraw::*ddScript; // the script made to fail, or
        // Or a front surface script to fail instead. At most one of the two is set in each case,
        // and both are null for the success cases.
        KZ::Graphic::Test::Script KZ::Graphic::Test::FakeSurface::*surfaceScript;
        bool result;
        CallList calls;
    };
    using KZ::Graphic::Test::FakeSurface;
    // Each failing case lists the calls up to the step that fails, then undoes the earlier steps
    // in reverse. For example, "caps" releases back, then front, restores the mode and resets the
    // level. "display mode" fails before any mode is set, so it skips RestoreDisplayMode.
    const Case cases[] = {
        {"success", 32, nullptr, nullptr, true, {coop, mode32, surface, attached, caps}},
        {"cooperative level", 32, &FakeDirectDraw::cooperative, nullptr, false, {coop}},
        {"display mode", 32, &FakeDirectDraw::displayMode, nullptr, false, {coop, mode32, normal}},
        {"surface", 32, &FakeDirectDraw::createSurface, nullptr, false, {coop, mode32, surface, undoMode, normal}},
        {"back buffer",
         32,
         nullptr,
         &FakeSurface::getAttached,
         false,
         {coop, mode32, surface, attached, "Release front", undoMode, normal}},
        {"caps",
         32,
         &FakeDirectDraw::caps,
         nullptr,
         false,
         {coop, mode32, surface, attached, caps, "Release back", "Release front", undoMode, normal}},
        {"8-bit success",
         8,
         nullptr,
         nullptr,
         true,
         {coop, mode8, surface, attached, caps, "CreatePalette 68", "SetPalette front"}},
        {"palette",
         8,
         &FakeDirectDraw::createPalette,
         nullptr,
         false,
         {coop, mode8, surface, attached, caps, "CreatePalette 68", "Release back", "Release front", undoMode, normal}},
        {"surface palette",
         8,
         nullptr,
         &FakeSurface::setPalette,
         false,
         {coop, mode8, surface, attached, caps, "CreatePalette 68", "SetPalette front", "Release palette",
          "Release back", "Release front", undoMode, normal}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake for each case, with the seam switched to it, so each case's call list and
        // reference counts start empty.
        FakeDirectDraw dd;
        m_seam.Use(dd);
        dd.back.GiveMemory(kH, 512);
        TestWindow window(32, 32);
        if (c.ddScript)
            (dd.*c.ddScript).fallback = DDERR_GENERIC;
        if (c.surfaceScript)
            (dd.front.*c.surfaceScript).fallback = DDERR_GENERIC;
        {
            DirectXPage page;
            EXPECT_EQ(c.result, page.Create(window.Handle(), kW, kH, c.depth));
            EXPECT_EQ(c.calls, dd.calls);
            EXPECT_FALSE(IsIconic(window.Handle())); // a failure gives the display back, nothing more
            if (c.result) {
                EXPECT_EQ(kW, page.GetWidth());
                EXPECT_EQ(c.depth, page.GetDepth());
                EXPECT_EQ(0x80000000u, page.GetSurfaceFlags());
            }
            // When a palette was created, its starting entries are checked. Entry 255 has full red
            // and blue and no green, and entry 7 has blue 7, the same ramp the on-screen test
            // reads back.
            if (c.depth == 8 && !dd.createdEntries.empty()) {
                EXPECT_EQ(255, dd.createdEntries[255].peRed);
                EXPECT_EQ(0, dd.createdEntries[255].peGreen);
                EXPECT_EQ(255, dd.createdEntries[255].peBlue);
                EXPECT_EQ(7, dd.createdEntries[7].peBlue);
            }
        }
        // Destroy (by the destructor) gives the display back and releases everything.
        ASSERT_GE(dd.calls.size(), 3u);
        // Even after a failed Create, the destructor ends with the cooperative level, then the
        // mode, then the object's release. This is a different order from the failure path, which
        // restores the mode first.
        EXPECT_EQ(normal, dd.calls[dd.calls.size() - 3]);
        EXPECT_EQ(undoMode, dd.calls[dd.calls.size() - 2]);
        EXPECT_EQ("Release directdraw", dd.calls.back());
        // The page was the object's only user, so its count reaches 0 along with the surfaces and
        // the palette.
        ExpectReleased(dd);
    }
    m_seam.Use(m_dd);
}

// The display is free again as soon as the palette step has failed, not only once the
// failed page is destroyed.
TEST_F(DirectXPageFakes, AFailedPaletteStepReleasesTheDisplayForAnotherPage)
{
    // Each run scripts a single failing result, so the same step can succeed when the second page
    // makes its call.
    for (KZ::Graphic::Test::Script* step : {&m_dd.createPalette, &m_dd.front.setPalette}) {
        SCOPED_TRACE(step == &m_dd.createPalette ? "CreatePalette" : "SetPalette");
        step->results = {DDERR_GENERIC};
        DirectXPage failed;
        EXPECT_FALSE(failed.Create(m_window.Handle(), kW, kH, 8));
        // Only the shared object is still counted, because the pages still hold it. The failed
        // page's surfaces and palette are already released.
        ExpectReleased(m_dd, 1); // the shared object alone
        ASSERT_GE(m_dd.calls.size(), 2u);
        EXPECT_EQ("RestoreDisplayMode", m_dd.calls[m_dd.calls.size() - 2]);
        EXPECT_EQ("SetCooperativeLevel 8", m_dd.calls.back());

        DirectXPage other;
        // This succeeds while the failed page still exists, which shows the failure already gave
        // up its claim on the display.
        EXPECT_TRUE(other.Create(m_window.Handle(), kW, kH, 8));
        EXPECT_TRUE(other.GFXBegin());
        EXPECT_TRUE(other.GFXEnd());
        EXPECT_TRUE(other.Destroy());
        EXPECT_TRUE(failed.Destroy());
        ExpectReleased(m_dd);
        // Cleared so that the second run's checks on the last two calls see only its own calls.
        m_dd.calls.clear();
    }
}

TEST_F(DirectXPageFakes, SixteenBitsFollowTheDisplayGreenMask)
{
    struct Case
    {
        int32_t requested;
        DWORD greenMask;
        int32_t depth;
        uint32_t flags;
    };
    // The resulting depth follows the display's green mask, not the request. A 16-bit request on a
    // 0x3E0 display gives depth 15 and flags 0xC0000000.
    const Case cases[] = {{16, 0x7E0, 16, 0xA0000000u},
                          {16, 0x3E0, 15, 0xC0000000u},
                          {15, 0x3E0, 15, 0xC0000000u},
                          {15, 0x7E0, 16, 0xA0000000u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested << " " << std::hex << c.greenMask);
        m_dd.displayGreenMask = c.greenMask;
        DirectXPage page;
        ASSERT_TRUE(page.Create(m_window.Handle(), kW, kH, c.requested));
        EXPECT_EQ(c.depth, page.GetDepth());
        EXPECT_EQ(c.flags, page.GetSurfaceFlags());
        // Create queries the display mode exactly once for either requested depth.
        EXPECT_EQ(1u, Count("GetDisplayMode"));
        page.Destroy();
        m_dd.calls.clear();
    }
}

TEST_F(DirectXPageFakes, LockRetriesAndRestores)
{
    // "lost and restored": the lock is lost, both surfaces are restored, one busy answer follows,
    // then success, giving 3 locks and 1 restore. "front stays lost": the front restore fails, so
    // the back is never restored and nothing is logged.
    const RetryCase cases[] = {
        {"still drawing", {DDERR_WASSTILLDRAWING, DDERR_WASSTILLDRAWING, DDERR_WASSTILLDRAWING}, {}, {}, true, 4, 0},
        {"lost and restored", {DDERR_SURFACELOST, DDERR_WASSTILLDRAWING}, {}, {}, true, 3, 1},
        {"front stays lost", {DDERR_SURFACELOST}, {DDERR_WRONGMODE}, {}, false, 1, 0},
        {"back stays lost", {DDERR_SURFACELOST}, {}, {DDERR_WRONGMODE}, false, 1, 0, RetryCase::Restore},
        {"other failure", {DDERR_GENERIC}, {}, {}, false, 1, 0, RetryCase::Other},
    };
    RunRetryCases(&DirectXPage::GFXBegin, "GFXBegin", cases, m_dd.back.lock, "Lock back",
                  [&](const RetryCase& c, DirectXPage& page) {
                      // The lock state mirrors the result, and GetData is null whenever the lock
                      // failed.
                      EXPECT_EQ(c.result, page.IsLocked());
                      if (c.result) {
                          EXPECT_EQ(m_dd.back.memory.data(), page.GetData());
                          EXPECT_EQ(512, page.GetPitch());
                          // The whole surface: DirectDraw leaves out the rectangle's right and bottom edges.
                          EXPECT_EQ(0, m_dd.back.lockRect.left);
                          EXPECT_EQ(0, m_dd.back.lockRect.top);
                          EXPECT_EQ(kW, m_dd.back.lockRect.right);
                          EXPECT_EQ(kH, m_dd.back.lockRect.bottom);
                      } else {
                          EXPECT_EQ(nullptr, page.GetData());
                      }
                      page.GFXEnd();
                  });
}

TEST_F(DirectXPageFakes, FlipRetriesAndRestores)
{
    // An empty script lets the single Flip succeed. A DDERR_SURFACEBUSY answer from Flip is not
    // retried; it ends the loop as the "other" failure.
    const RetryCase cases[] = {
        {"flips", {}, {}, {}, true, 1, 0},
        {"still drawing", {DDERR_WASSTILLDRAWING, DDERR_WASSTILLDRAWING}, {}, {}, true, 3, 0},
        {"lost and restored", {DDERR_SURFACELOST}, {}, {}, true, 2, 1},
        {"front stays lost", {DDERR_SURFACELOST}, {DDERR_WRONGMODE}, {}, false, 1, 0},
        {"back stays lost", {DDERR_SURFACELOST}, {}, {DDERR_WRONGMODE}, false, 1, 0, RetryCase::Restore},
        {"other failure", {DDERR_SURFACEBUSY}, {}, {}, false, 1, 0, RetryCase::Other},
    };
    RunRetryCases(&DirectXPage::GFXUpdate, "GFXUpdate", cases, m_dd.front.flip, "Flip front",
                  [](const RetryCase&, DirectXPage&) {});
}

TEST_F(DirectXPageFakes, ChangedColoursArePushedOnceBeforeTheFlip)
{
    DirectXPage page;
    ASSERT_TRUE(page.Create(m_window.Handle(), kW, kH, 8));
    // Indices 10 to 255 are black once pushed, which is why entries 200 and 255 read 0 below.
    Palette colours(10); // shorter than 256: the rest is black
    colours.SetColor(7, 1, 2, 3);
    colours.SetColor(9, 200, 150, 100);
    page.SetPalette(&colours);
    m_dd.calls.clear();
    EXPECT_TRUE(page.GFXUpdate());
    // SetPalette alone makes no call. The whole table is pushed once, at the next GFXUpdate, just
    // before the flip.
    EXPECT_EQ((CallList{"SetEntries 0 0 256", "Flip front"}), Calls());
    ASSERT_EQ(256u, m_dd.palette.entries.size());
    EXPECT_EQ(1, m_dd.palette.entries[7].peRed);
    EXPECT_EQ(3, m_dd.palette.entries[7].peBlue);
    EXPECT_EQ(0, m_dd.palette.entries[200].peRed);
    EXPECT_EQ(0, m_dd.palette.entries[255].peBlue); // the ramp is gone
    EXPECT_TRUE(page.GFXUpdate());
    // The second update finds nothing changed and pushes nothing.
    EXPECT_EQ(1u, Count("SetEntries 0 0 256"));
    Palette back(256);
    page.GetPalette(&back);
    // GetPalette returns the pushed colours, not the starting ramp.
    EXPECT_EQ(150, back.Green(9));
    EXPECT_EQ(0, back.Red(255));
}

TEST_F(DirectXPageFakes, LocksNestAndUnlockedPagesDrawNothing)
{
    DirectXPage page;
    ASSERT_TRUE(page.Create(m_window.Handle(), kW, kH, 32));
    m_dd.calls.clear();
    ASSERT_TRUE(page.GFXBegin());
    // The nested GFXBegin locks nothing more: the call list below shows a single Lock and a single
    // Unlock.
    ASSERT_TRUE(page.GFXBegin());
    page.PutPixel(1, 0, 0x11223344);
    // At 32 bits, pixel 1 of row 0 starts at byte 4, and the value's lowest byte 0x44 is stored
    // there.
    EXPECT_EQ(0x44, m_dd.back.memory[4]);
    page.AcquireLock();
    // This returns 1 here, where the page was already locked. Below, the same call on an unlocked
    // page returns 2.
    EXPECT_EQ(1, page.GetPageLockState());
    page.ReleaseLock();
    EXPECT_TRUE(page.IsLocked());
    EXPECT_TRUE(page.GFXEnd());
    EXPECT_TRUE(page.GFXEnd());
    EXPECT_EQ((CallList{"Lock back", "Unlock back"}), Calls());

    page.PutPixel(2, 0, 0x55667788); // not locked: no pixel memory
    page.FillRect(0, 0, kW - 1, kH - 1, 0x55667788);
    // Byte 8 is pixel 2 of row 0. It stays 0 because neither unlocked write reached the memory.
    EXPECT_EQ(0, m_dd.back.memory[8]);

    page.AcquireLock();
    EXPECT_EQ(2, page.GetPageLockState());
    EXPECT_TRUE(page.IsLocked());
    page.ReleaseLock();
    EXPECT_FALSE(page.IsLocked());
    EXPECT_EQ(0, page.GetPageLockState());

    m_dd.back.lock.fallback = DDERR_GENERIC; // a lock that fails leaves no pixels to draw on
    m_dd.calls.clear();
    page.AcquireLock();
    EXPECT_FALSE(page.IsLocked());
    EXPECT_EQ(nullptr, page.GetData());
    page.ReleaseLock();
    // After an AcquireLock that failed, ReleaseLock issues no Unlock.
    EXPECT_EQ(0u, Count("Unlock back"));
}

TEST_F(DirectXPageFakes, ASecondPageCannotTakeOrEndTheDisplay)
{
    LogCapture capture;
    DirectXPage first;
    ASSERT_TRUE(first.Create(m_window.Handle(), kW, kH, 32));
    {
        DirectXPage second;
        // Constructing the second page reuses the object the first page created.
        EXPECT_EQ(1, m_seam.Creates()); // one shared object
        m_dd.calls.clear();
        EXPECT_FALSE(second.Create(m_window.Handle(), kW, kH, 32));
        EXPECT_TRUE(capture.Contains("Fehler: DirectXPage.Create Another page holds the display."));
        // The refusal comes before any DirectDraw call.
        EXPECT_TRUE(Calls().empty());
    }
    EXPECT_EQ(0u, Count("Release directdraw"));
    // The second page's destruction leaves the first page's reference in place.
    EXPECT_EQ(1u, m_dd.refs);
    EXPECT_TRUE(first.GFXBegin());
    EXPECT_TRUE(first.GFXEnd());
    EXPECT_TRUE(first.GFXUpdate());
    EXPECT_TRUE(first.Create(m_window.Handle(), kW, kH, 16)); // the holder itself may start over
    EXPECT_TRUE(first.Destroy());
    ExpectReleased(m_dd);
    DirectXPage third;
    // The first page's Destroy released the object, so the next page constructed creates a new
    // one.
    EXPECT_EQ(2, m_seam.Creates());
    EXPECT_TRUE(third.Create(m_window.Handle(), kW, kH, 32));
}

TEST(DirectXPageErrorBox, ClosesItselfAfterItsTimeOut)
{
    const DWORD start = GetTickCount();
    KZ::Graphic::ShowTimedErrorBox("This box closes itself.", "KZ timed box test", 300);
    // The box must close on its own: the call returns within 10 seconds, although nothing in the
    // test closes it.
    EXPECT_LT(GetTickCount() - start, 10000u);
}

} // namespace
