#pragma once
// Window, icon, region and folder-dialog helpers over the user interface and GDI.
// Stateless; nothing is logged; every handle returned belongs to the caller.

#include <windows.h>

#include <list>
#include <string>

using WindowList = std::list<HWND>;

// EnumWindows callback: appends the window to the WindowList whose address is `list`.
BOOL CALLBACK AddWindowToList(HWND window, LPARAM list);
// All top-level windows, top of the Z order first.
WindowList ListTopLevelWindows();
// The first top-level window whose title contains `text` (case-sensitive); null if none.
HWND FindWindowByTitle(const char* text);

// A grey copy of the icon (the luminance of each colour, or 128 when flat); black stays.
HICON MakeGreyIcon(HICON icon, bool flat);
// A new mask (white where the bitmap has the key colour) and a new colour copy that is
// black there. Always true.
bool BuildIconInfoFromBitmap(HDC dc, HBITMAP bitmap, ICONINFO& info, COLORREF key);
// An icon that is transparent where the bitmap has the key colour.
HICON CreateMaskedIcon(HDC dc, HBITMAP bitmap, COLORREF key);
// The region of every pixel that differs from `key`, a 32-bit DIB pixel value
// (0x00RRGGBB); null for a null bitmap or when GDI fails.
HRGN CreateRegionFromBitmap(HBITMAP bitmap, DWORD key);

// The folder chosen in the shell's folder dialog, with a trailing backslash; empty when
// the dialog is cancelled or the item has no file-system path.
std::string BrowseForFolder(HWND owner, const char* title);
