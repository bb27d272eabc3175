/*
 * Finds the window map that ties handles to CWnd objects and is shared by the modules of one
 * process. The first module to ask creates a file mapping named after the process id, writes its
 * map's address into it, and records "<pid>:<address>" in an environment variable. Later modules
 * read the address back and use it only when the variable matches. Any failure along the way falls
 * back to the module's own map. GetCreatingWndSlot shares one creating-window slot the same way,
 * keeping its address in an environment variable.
 */
#include "uninstall/WndMap.h"

#include "core/Log.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
CWndMapLocator* g_pModuleLocator = nullptr;

void ExitWndMap()
{
    if (g_pModuleLocator && g_pModuleLocator->OwnMap())
        g_pModuleLocator->OwnMap()->Shutdown();
}

// Proof that a module of this very process published the map: the helper variable holds
// "<pid>:<address>". A parent's value is cleared at start-up and another process cannot
// write this process's environment.
std::string PublishedMarker(const CWndMap* map)
{
    char text[64];
    // Process 0x1a4 with a map at 4096 gives "1a4:4096": the pid is written in hex, the address in
    // decimal.
    snprintf(text, sizeof(text), "%lx:%" PRIuPTR, GetCurrentProcessId(), reinterpret_cast<uintptr_t>(map));
    return text;
}

bool IsPublishedByThisProcess(const CWndMap* map)
{
    if (!map)
        return false;
    char value[260] = {};
    DWORD length = GetEnvironmentVariableA(kWndHelperVariable, value, sizeof(value));
    // A value that fills or overflows the buffer counts as not published rather than being
    // compared cut short.
    if (length == 0 || length >= sizeof(value))
        return false;
    return PublishedMarker(map) == value;
}
} // namespace

CWndMap::~CWndMap()
{
    Shutdown();
}

void CWndMap::Shutdown()
{
    if (!m_hMapping.Close())
        LogMessage("Close FileMapping Handle -failed!");
    m_windows.Clear();
    m_modules.Clear();
}

std::string WndMapMappingName()
{
    char name[260];
    snprintf(name, sizeof(name), "KZ_CWND_HELPER_%0lx", GetCurrentProcessId());
    return name;
}

CWndMap* CWndMapLocator::ConstructOwnMap()
{
    if (!m_pOwnMap) {
        // Never freed: windows may still be unmapped by destructors that run after exit handlers.
        m_pOwnMap = new CWndMap;
        if (m_bRegisterExit)
            atexit(ExitWndMap);
    }
    return m_pOwnMap;
}

bool CWndMapLocator::Publish(CWndMap* map)
{
    KZ::Handle writable(OpenFileMappingA(FILE_MAP_WRITE, FALSE, WndMapMappingName().c_str()));
    if (!writable.IsValid())
        return false;
    // The mapping holds exactly one pointer, the address of this map.
    void* view = MapViewOfFile(writable.Get(), FILE_MAP_WRITE, 0, 0, sizeof(CWndMap*));
    bool ok = view != nullptr;
    if (view) {
        memcpy(view, &map, sizeof(map));
        UnmapViewOfFile(view);
    }
    writable.Reset();
    if (ok)
        ok = SetEnvironmentVariableA(kWndHelperVariable, PublishedMarker(map).c_str()) != FALSE;
    return ok;
}

CWndMap* CWndMapLocator::Get()
{
    const std::string name = WndMapMappingName();
    // The first pass may create and publish the mapping; the second reads it back the way any
    // later module would, so the creator checks the marker too.
    for (int pass = 0; pass < 2; ++pass) {
        if (m_pCached)
            return m_pCached;

        if (KZ::Handle readable(OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str())); readable.IsValid()) {
            CWndMap* published = nullptr;
            if (const void* view = MapViewOfFile(readable.Get(), FILE_MAP_READ, 0, 0, sizeof(published))) {
                memcpy(&published, view, sizeof(published));
                UnmapViewOfFile(view);
            }
            readable.Reset();
            if (IsPublishedByThisProcess(published)) {
                m_pCached = published;
                return m_pCached;
            }
            LogMessage("GetWndMap  %s was not created by this process, using an own map", name.c_str());
            m_pCached = ConstructOwnMap();
            return m_pCached;
        }

        // A mapping this locator created but could not open again is not created twice; the loop
        // ends and the own map is used.
        if (m_bCreatedMapping)
            break;
        KZ::Handle created(
            CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(CWndMap*), name.c_str()));
        // When the name already exists, this handle is dropped and the module uses its own map
        // rather than the other one.
        if (!created.IsValid() || GetLastError() == ERROR_ALREADY_EXISTS) {
            created.Reset();
            LogMessage("GetWndMap  Failed to create %s (%lx), using an own map", name.c_str(), GetLastError());
            m_pCached = ConstructOwnMap();
            return m_pCached;
        }
        m_bCreatedMapping = true;
        CWndMap* map = ConstructOwnMap();
        // The map keeps the creating handle open, so the named mapping lives until the map's
        // Shutdown closes it.
        map->HoldMapping(std::move(created));
        if (!Publish(map)) {
            LogMessage("GetWndMap  Failed to publish %s (%lx), using an own map", name.c_str(), GetLastError());
            m_pCached = map;
            return m_pCached;
        }
    }
    // Published but not readable back: still this module's own map.
    m_pCached = ConstructOwnMap();
    return m_pCached;
}

CWndMap* GetWndMap()
{
    if (!g_pModuleLocator)
        g_pModuleLocator = new CWndMapLocator(true);
    return g_pModuleLocator->Get();
}

// The slot is a static of whichever module first calls this. Later calls from any module get that
// address back from the variable, written in decimal. A value that parses to 0 or reaches 260
// characters makes the calling module publish its own slot instead.
CWnd** GetCreatingWndSlot()
{
    static CWnd* s_pCreatingWnd = nullptr;
    char value[261] = {};
    DWORD length = GetEnvironmentVariableA(kCreatingWndVariable, value, 260);
    if (length > 0 && length < 260) {
        const long long address = _strtoi64(value, nullptr, 10);
        if (address != 0)
            return reinterpret_cast<CWnd**>(static_cast<INT_PTR>(address));
    }
    char text[32];
    snprintf(text, sizeof(text), "%lld", static_cast<long long>(reinterpret_cast<INT_PTR>(&s_pCreatingWnd)));
    SetEnvironmentVariableA(kCreatingWndVariable, text);
    return &s_pCreatingWnd;
}
