#pragma once
// Reading shell links and registry keys back, independently of the code that wrote them,
// and the prefix set-up that gameux needs.

#include <windows.h>

#include <string>

struct LoadedLink
{
    bool loaded = false;
    std::string target, arguments, folder, icon;
    int iconIndex = -1;
};

// The path is taken in the ANSI code page, as the narrow functions under test write it.
LoadedLink LoadLink(const std::string& file);
LoadedLink LoadLink(const std::wstring& file);

// gameux reads game definitions through mshtml's res: protocol; the test prefix skipped
// mshtml's registration (wineboot runs with it switched off), so its handler key is added.
void EnsureResProtocolHandler();

// Whether the key is there, in the given registry view (0: the caller's own).
bool RegKeyExists(HKEY root, const std::string& subkey, REGSAM view = 0);

// Whether gameux holds a Games key for the instance. gameux keeps those keys in the 64-bit
// registry view for every caller (measured: a 32-bit caller's own view stays without them).
bool GameUxHasGame(const GUID& instance);
