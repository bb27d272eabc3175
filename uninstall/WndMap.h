#pragma once
// The process-wide window-to-object map and creating-window slot of the window framework.
// Every module of a process that carries the framework finds the same map through the
// named mapping "KZ_CWND_HELPER_<pid>", so none of them has to link against another.

#include "core/Handles.h"
#include "uninstall/HandleList.h"

#include <windows.h>

#include <string>
#include <utility>

class CWnd;

class CWndMap
{
public:
    CWndMap() = default;
    ~CWndMap();
    CWndMap(const CWndMap&) = delete;
    CWndMap& operator=(const CWndMap&) = delete;

    CHandleList& Windows() { return m_windows; }
    CHandleList& Modules() { return m_modules; }

    CWnd* FindWindowObject(HWND hwnd) const
    {
        return reinterpret_cast<CWnd*>(m_windows.Lookup(reinterpret_cast<UINT_PTR>(hwnd)));
    }
    void MapWindow(HWND hwnd, CWnd* object)
    {
        m_windows.Set(reinterpret_cast<UINT_PTR>(hwnd), reinterpret_cast<UINT_PTR>(object));
    }
    void UnmapWindow(HWND hwnd) { m_windows.Remove(reinterpret_cast<UINT_PTR>(hwnd)); }

    // Keeps the named mapping alive for the life of the process.
    void HoldMapping(KZ::Handle mapping) { m_hMapping = std::move(mapping); }
    // Closes the mapping and empties both lists; the object stays usable (empty) until exit.
    void Shutdown();

private:
    CHandleList m_windows; // HWND -> CWnd*
    CHandleList m_modules; // HMODULE -> HMODULE, searched newest first for dialog templates
    KZ::Handle m_hMapping;
};

// One module's view of the shared map: its cache of the published address and the map it
// owns itself. A mapping of that name that this process did not publish is never read as a
// pointer (another process can create the name first); the module then keeps its own map.
class CWndMapLocator
{
public:
    explicit CWndMapLocator(bool registerExit) : m_bRegisterExit(registerExit) {}
    CWndMapLocator(const CWndMapLocator&) = delete;
    CWndMapLocator& operator=(const CWndMapLocator&) = delete;

    CWndMap* Get();
    CWndMap* OwnMap() const { return m_pOwnMap; }

private:
    CWndMap* ConstructOwnMap();
    [[nodiscard]] bool Publish(CWndMap* map);

    CWndMap* m_pCached = nullptr;
    CWndMap* m_pOwnMap = nullptr;
    bool m_bCreatedMapping = false;
    bool m_bRegisterExit;
};

std::string WndMapMappingName();

// The creating-window slot: holds the object whose window is about to be created.
CWnd** GetCreatingWndSlot();
CWndMap* GetWndMap();

constexpr const char* kCreatingWndVariable = "KZCWnd-CreatingWnd";
constexpr const char* kWndHelperVariable = "KZCWnd-WNDHELPER";
