// KrEtfSettingDlg.h - the desk's two modal dialogs opened from the ETF selection panel's links:
// "设置" (CSettingDlg) edits on three tabs the fee table of both exchanges, the seven function switches
// and the quick ETF list, storing nothing before "确定"; "ETF申购赎回清单" (CKRDialog_ETFList) shows
// the selected ETF's creation/redemption list as one fixed-layout text, copied when it is made.
//
// Their rules (fee fields, switches, quick list, the report) are the portable KrEtfSettingRules.h.
// Templates are in src/EtfSettings.rc (ids in KrEtfSettingRes.h). Window thread only.
#pragma once
#include <string>
#include <vector>

#include "KrHeads.h"  // before the data thread (its trade header uses the answer head)
#include "KrEtfDataThread.h"
#include "KrEtfPanels.h"
#include "KrEtfSettingRes.h"
#include "KrEtfSettingRules.h"
#include "KrEtfSkin.h"
#include "LumeGrid.h"

class CSettingDlg;

// The fee page: twelve fields per market (2 decimals, at most 9999.99, 7 characters), filled from the
// fee table when the page is made.
class CSettingTradeDlg : public LmDialog {
    DECLARE_DYNAMIC(CSettingTradeDlg)
public:
    enum { IDD = IDD_ETF_SETTING_TRADE };
    CSettingTradeDlg();
    ~CSettingTradeDlg() override;
    BOOL OnInitDialog() override;

    // The field of a market's fee parameter (market 1 Shanghai, 0 Shenzhen).
    CEditNumber& Field(int market, int index) { return market == etfdesk::kFeeMarketShanghai ? m_sh[index] : m_sz[index]; }
    // The market's twelve fields as the fee table takes them.
    void ReadFees(int market, float values[etfdesk::kFeeCount]);
    // Every field "0".
    void Reset();

protected:
    // Esc in a field closes the settings dialog as its "取消" does.
    void OnCancel() override;

    CEditNumber m_sh[etfdesk::kFeeCount];
    CEditNumber m_sz[etfdesk::kFeeCount];
};

// The function page: the seven switches' check boxes, ticked from the stored array when it is made.
class CSettingFunDlg : public LmDialog {
    DECLARE_DYNAMIC(CSettingFunDlg)
public:
    enum { IDD = IDD_ETF_SETTING_FUN };
    CSettingFunDlg();
    ~CSettingFunDlg() override;
    BOOL OnInitDialog() override;
    // The boxes by switch index.
    std::vector<bool> GetBoxes();
    void Reset();

protected:
    // Esc on a box closes the settings dialog as its "取消" does.
    void OnCancel() override;
};

// The "常用" check cell: a click asks the settings dialog whether the quick list may take one more.
class CKR_NOTradeCheckItem2 : public CLMGGridCheckItem {
    DECLARE_DYNAMIC(CKR_NOTradeCheckItem2)
public:
    CKR_NOTradeCheckItem2(BOOL bState, CSettingDlg* pOwner);
    ~CKR_NOTradeCheckItem2() override;
    BOOL OnClickValue(UINT uiMsg, CPoint point) override;

protected:
    CSettingDlg* m_pOwner;
};

class CSettingDlg : public LmDialog {
    DECLARE_DYNAMIC(CSettingDlg)
public:
    enum { IDD = IDD_ETF_SETTING };
    enum { kTabStrip = 20, kButtonBand = 50 };
    CSettingDlg(CWnd* pParent = nullptr);
    ~CSettingDlg() override;
    BOOL OnInitDialog() override;

    // Where the "常用" grids take the ETFs of a market (default ModuleData::GetEtfBasicInf).
    typedef int (*EtfSource)(std::vector<CKRDCM_struStockMarketCode>& rows, int market);
    static EtfSource s_pfnEtfSource;

    // Boxes ticked on both grids.
    int CountTicked();
    // Texts of the ticked rows: the Shanghai grid's, then the Shenzhen grid's.
    std::vector<std::string> TickedRows();
    // Whether a click may toggle the box (refused with the message when a thirteenth would be ticked).
    bool MayToggle(bool boxTicked);
    void SelectTab(int nTab);

    CTabCtrl m_tab;
    CSettingTradeDlg m_trade;
    CSettingFunDlg m_fun;
    CLMGGridCtrl m_gridSz;  // left, market 0
    CLMGGridCtrl m_gridSh;  // right, market 1

protected:
    void MakeGrid(CLMGGridCtrl& grid, UINT id, int market);
    void Layout();
    afx_msg void OnSaveAll();
    afx_msg void OnReset();
    afx_msg void OnCancelButton();
    afx_msg void OnTabChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};

// "ETF申购赎回清单": the report of the selected ETF as it was when the dialog was made.
class CKRDialog_ETFList : public CDialogEx {
    DECLARE_DYNAMIC(CKRDialog_ETFList)
public:
    enum { IDD = IDD_ETF_LIST };
    static const COLORREF kTextBack;  // RGB(255, 245, 247)
    CKRDialog_ETFList();
    ~CKRDialog_ETFList() override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    const std::string& GetReport() const { return m_report; }

protected:
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

    KRMD_struETFInfo m_info;
    std::vector<KRMD_struETFBasket> m_rows;
    std::string m_report;
    CBrush m_brush;
};

namespace etfdesk {
// The selection panel's link handlers: each runs its dialog modally with the module's resources
// current; the settings one then refreshes the panel's quick links.
void RunEtfListDialog(CWnd* pParent);
void RunSettingDialog(CWnd* pParent);
// Makes them the selection panel's link dialogs (done once when the module loads; the main window
// calls it too, so a build that drops unused objects still has them).
void InstallEtfDialogs();
}  // namespace etfdesk
