#pragma once
// The wizard frame: a white header band with bitmap, application name and subtitle, two
// lines, the buttons Next and Cancel, and one child page below the header.

#include "core/Handles.h"
#include "uninstall/Controls.h"
#include "uninstall/Dialog.h"

enum WizardId : int
{
    kDialogMain = 181,
    kPageInfo = 168,
    kPageProgress = 184,
    kPageDone = 185,
    kBitmapHeader = 272,
    kIconApp = 163,

    kIdHeader = 1041,
    kIdBitmap = 1043,
    kIdTopLine = 1044,
    kIdTitle = 1045,
    kIdSubtitle = 1047,
    kIdBrand = 1046,
    kIdBack = 3,
    kIdError = 1036,
    kIdInfoText = 1014,
    kIdProgressUpper = 65535,
    kIdProgressLower = 1014,
    kIdDoneText = 1019,
};

// GetDlgItem, or the first child whose 16-bit id matches (templates store -1 as 0xFFFF).
HWND FindDialogControl(HWND parent, int id);

class CDlgSetupMain : public CDialog
{
public:
    CDlgSetupMain();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    ~CDlgSetupMain() override = default;

    CStatic m_staticHeader;
    CStatic m_staticBitmap;
    CStatic m_staticTopLine;
    CStatic m_staticBottomLine;
    CStatic m_staticTitle;
    CStatic m_staticSubtitle;
    KZ::GdiObject<HBRUSH> m_hBrushWhite;
    HFONT m_hFont; // a stock font: not ours to delete
    int m_nPageTop;

private:
    void OnInitFrame();
    void LayOutHeader();
    LRESULT OnCommand(WORD id);
};
