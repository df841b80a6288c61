// The column chooser "显示设置" (template 108 of ShellWidgets): the catalogue of a window's columns on the
// left, the columns it shows on the right; 增加, 删除, 上移 and 下移 edit the shown list, 确定 writes it as a
// column set (LayoutStore's KR_SetShowSetData) to the owner's file and ends the dialog. The owner hands in its
// catalogue, its default shown set, the file and the background colour, so every window with a column set
// runs the same dialog with its own columns. The shown list starts from the file, or the defaults when the
// file holds none. Window thread only.
#pragma once

#include <vector>

#include "KrDialogExt.h"
#include "KrLayoutRecords.h"
#include "KrShellWidgets.h"
#include "KrShowSetList.h"
#include "KrWidgetKit.h"

class SHELLWIDGETS_API CKR_ShowSet_Dlg : public CKR_DialogExt {
 public:
  enum { IDD = 108, kAdd = 1015, kRemove = 1016, kUp = 1017, kDown = 1018, kLabel = 1019, kListWidth = 150 };

  explicit CKR_ShowSet_Dlg(CWnd* pParent = nullptr);
  ~CKR_ShowSet_Dlg() override;

  // Set before DoModal.
  void SetCatalogue(const std::vector<KRGRIDCTRL_HEAD>& catalogue, const std::vector<KRGRIDCTRL_HEAD>& defaults);
  void SetFilePath(const CString& path) { m_strPath = path; }
  void SetBackColor(COLORREF cr) { m_crBack = cr; }
  INT_PTR DoModal() override;

  // The shown columns as the list holds them (after 确定: what was written).
  const std::vector<KRGRIDCTRL_HEAD>& Shown() const { return m_shown; }
  CKR_Com_ListCtrl& CatalogueList() { return m_listAll; }
  CKR_Com_ListCtrl& ShownList() { return m_listShown; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
  afx_msg void OnWindowPosChanged(WINDOWPOS* wp);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnHelpInfo(HELPINFO*);
  afx_msg LRESULT OnListSelect(WPARAM row, LPARAM list);
  afx_msg void OnAdd();
  afx_msg void OnRemove();
  afx_msg void OnUp();
  afx_msg void OnDown();
  DECLARE_MESSAGE_MAP()

  void ShowList();
  void Message(const char* text);
  void MoveRow(bool up);

  KRLISTCTRL_HEAD m_headAll[10], m_headShown[10];
  CKR_Com_ListCtrl m_listAll, m_listShown;
  CString m_strPath;
  std::vector<KRGRIDCTRL_HEAD> m_catalogue, m_defaults, m_shown;
  CKR_Com_Label m_label;
  CFont m_btnFont;
  COLORREF m_crBack;
  CBrush m_brBack;
};

// The column-set file of a window: <data folder>\folder\file, the folders created when missing. False (path
// empty) when the hub names no data folder or a folder cannot be made.
SHELLWIDGETS_API bool KrDataFilePath(const char* folder, const char* file, CString& path);
