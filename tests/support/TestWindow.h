#pragma once
// A visible top-most popup window whose client area has the given size, for tests that
// paint into a real window and read the screen back with GetPixel. It belongs to the
// creating thread; Pump and Redraw handle its messages there.

#include <windows.h>

#include <functional>
#include <vector>

class TestWindow
{
public:
    // Called for WM_PAINT; it must validate the window (BeginPaint/EndPaint). Without one
    // the window only validates itself.
    using PaintHandler = std::function<void(HWND)>;

    TestWindow(int clientWidth, int clientHeight, PaintHandler onPaint = {});
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return m_hwnd; }
    bool IsValid() const { return m_hwnd != nullptr; }
    void SetPaintHandler(PaintHandler onPaint) { m_onPaint = std::move(onPaint); }
    int PaintCount() const { return m_paints; }

    void Pump();                          // handles every message waiting for this thread
    void Redraw();                        // invalidates the client area and paints it now
    void Fill(COLORREF colour);           // paints the client area one colour through GetDC
    COLORREF PixelAt(int x, int y) const; // GetPixel on the window's DC
    // The top-left width x height client pixels, row by row, copied with one BitBlt into
    // a 32-bit DIB section (GetPixel costs milliseconds a call under Wine).
    std::vector<COLORREF> Capture(int width, int height) const;

private:
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);

    HWND m_hwnd = nullptr;
    PaintHandler m_onPaint;
    int m_paints = 0;
};
