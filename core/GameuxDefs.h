/*
 * Declares the COM class and interface identifiers and the interface layout that GameUX code needs
 * to create a Game Explorer object and add, update or remove a game registration.
 */
#pragma once
// The Game Explorer interface of the GameUX service; mingw-w64 ships no gameux.h.

#include <objbase.h>

// The numeric values are what callers pass as an install scope; 2 selects the current user.
enum GAME_INSTALL_SCOPE
{
    GIS_NOT_INSTALLED = 1,
    GIS_CURRENT_USER = 2,
    GIS_ALL_USERS = 3
};

// {9A5EA990-3034-4D6F-9128-01F3C61022BC}
inline constexpr CLSID kClsidGameExplorer = {
    0x9A5EA990, 0x3034, 0x4D6F, {0x91, 0x28, 0x01, 0xF3, 0xC6, 0x10, 0x22, 0xBC}};
// {E7B2FB72-D728-49B3-A5F2-18EBF5F1349E}
inline constexpr IID kIidGameExplorer = {0xE7B2FB72, 0xD728, 0x49B3, {0xA5, 0xF2, 0x18, 0xEB, 0xF5, 0xF1, 0x34, 0x9E}};

// Methods follow IUnknown's three in vtable order, so reordering or inserting one would call the
// wrong slot.
struct IGameExplorer : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE AddGame(BSTR gdfBinaryPath, BSTR gameInstallDirectory,
                                              GAME_INSTALL_SCOPE installScope, GUID* instanceId) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveGame(GUID instanceId) = 0;
    virtual HRESULT STDMETHODCALLTYPE UpdateGame(GUID instanceId) = 0;
    virtual HRESULT STDMETHODCALLTYPE VerifyAccess(BSTR gdfBinaryPath, BOOL* hasAccess) = 0;
};
