// The quick-trade window's saved settings: its contract, check boxes, quantity and market price types in
// <data>\QuicklyTradeWnd\UIData<identity>.data, read when the hub hands the identity and written when the hub
// closes the window with saving asked for (a ladder opened without identity takes one with its first contract);
// and the clicks of the short-cut and covered boxes.
#include <cstring>

#include "KrOrderBoxRules.h"
#include "FeedRows.h"
#include "KrLadderDesk.h"
#include "KrPath.h"
#include "KrWindowHub.h"
#include "LayoutStore.h"
#include "LadderLocal.h"
#include "LogSink.h"

using namespace krladder;

namespace {

using krladderlocal::kModule;

void FillAllTypes(CComboBox& box) {
  box.ResetContent();
  const char* const* items = nullptr;
  const int n = AllMarketPriceTypes(&items);
  for (int i = 0; i < n; ++i) box.AddString(items[i]);
}

// <data>\QuicklyTradeWnd\UIData<identity>.data, its folders made; empty (logged) when the data folder is unknown.
CString UiDataPath(long long identity) {
  CString folder;
  if (KR_OnGetDataFilePath(folder) != 0) {
    KR_AddErrorLog(kModule, 6, "CKR_QuicklyTrade::InitUIData", __LINE__, "获取文件配置路径失败");
    return CString();
  }
  if (folder.IsEmpty()) {
    KR_AddErrorLog(kModule, 6, "CKR_QuicklyTrade::InitUIData", __LINE__, "配置路径为NULL");
    return CString();
  }
  const std::string dir = KrPathJoin((LPCSTR)folder, "QuicklyTradeWnd");
  ::CreateDirectoryA((LPCSTR)folder, nullptr);
  ::CreateDirectoryA(dir.c_str(), nullptr);
  char name[48];
  std::snprintf(name, sizeof name, "UIData%d.data", (int)(identity & 0xffffffff));
  return KrPathJoin(dir, name).c_str();
}

}  // namespace

void CKR_QuicklyTrade::InitUIData() {
  FillAllTypes(m_cbMarketBuy);
  FillAllTypes(m_cbMarketSell);
  auto defaults = [&] {
    m_cbMarketBuy.SetCurSel(1);
    m_cbMarketSell.SetCurSel(1);
    m_chkCovered.SetCheck(BST_UNCHECKED);
    m_chkBothSides.SetCheck(BST_CHECKED);
  };
  defaults();
  if (m_llIdentity <= 0) return;  // the first-start ladder: no file of its own yet
  m_strDataPath = UiDataPath(m_llIdentity);
  if (m_strDataPath.IsEmpty() || !m_bLoadSaved) return;  // a code was handed over: it wins over the file

  KR_QuicklyTradeSaveData* records = nullptr;
  int count = 0;
  CKR_DataSaveEx store;
  store.KR_GetQuicklyTradeUIData(records, count, m_strDataPath);
  if (!records || count <= 0) {
    delete[] records;
    return;
  }
  const SavedSettings s = ReadSavedRecord(reinterpret_cast<const char*>(&records[0]));
  delete[] records;
  m_chkCovered.SetCheck(s.covered ? BST_CHECKED : BST_UNCHECKED);
  m_chkBothSides.SetCheck(s.bilateral ? BST_CHECKED : BST_UNCHECKED);
  m_chkShortcut.SetCheck(s.shortcut ? BST_CHECKED : BST_UNCHECKED);
  OnShortKeyBoxClicked();
  if (SavedSelection(s.marketBuy) >= 0) m_cbMarketBuy.SetCurSel(s.marketBuy);
  if (SavedSelection(s.marketSell) >= 0) m_cbMarketSell.SetCurSel(s.marketSell);
  m_edQty.SetWindowText(SavedQuantityText(s.quantity).c_str());
  if (s.contract.empty()) {
    if (m_cbCode.GetCount() > 0) m_cbCode.SetCurSel(0);
  } else {
    const int at = m_cbCode.FindStringExact(-1, s.contract.c_str());
    if (at >= 0) m_cbCode.SetCurSel(at);
    else {
      m_cbCode.InsertString(0, s.contract.c_str());
      m_cbCode.SetCurSel(0);
    }
    m_strOptionCode = s.contract.c_str();
  }
  m_ladder.m_state.markedRow = -1;
  if (m_nBasicCount <= 0) LoadBasicList();
  if (m_nBasicCount > 0) SwitchContract();
}

// The ladder of the first-start layout comes without an identity, so it has no settings file. Its first contract,
// typed, handed over or picked through 换, gives it one, drawn as the chooser draws the identity of a ladder it
// opens: the hub files the window under it at once, so any layout saved from then on (the exit's, a template)
// names it, the exit's save writes the file of it, and the next start opens the ladder under it with its contract
// and settings, like a ladder opened later.
void CKR_QuicklyTrade::TakeIdentity() {
  if (m_llIdentity > 0) return;
  int id = -1;
  GetWndIdentify(id);
  if (id <= 0) {
    KR_AddErrorLog(kModule, 6, "CKR_QuicklyTrade::TakeIdentity", __LINE__, "获取窗口唯一标识失败");
    return;
  }
  m_llIdentity = id;
  if (KR_OnWindowInstance(m_hWnd, id) != 0)
    KR_ADD_ERROR_LOGF(kModule, 6, "CKR_QuicklyTrade::TakeIdentity", __LINE__, "窗口唯一标识[%d]未能登记", id);
  m_bLoadSaved = FALSE;  // what it shows now wins over any file of the identity
  m_strDataPath = UiDataPath(m_llIdentity);
}

int CKR_QuicklyTrade::SaveUIData() {
  // An identity whose file could not be named when it was taken (no data folder then) gets it here.
  if (m_llIdentity > 0 && m_strDataPath.IsEmpty()) m_strDataPath = UiDataPath(m_llIdentity);
  if (m_llIdentity <= 0 || m_strDataPath.IsEmpty()) return 0;
  SavedSettings s;
  CString text;
  m_cbCode.GetWindowText(text);
  s.contract = (LPCSTR)text;
  if (s.contract.size() > 23) s.contract.resize(23);
  s.covered = m_chkCovered.GetCheck() == BST_CHECKED;
  s.bilateral = m_chkBothSides.GetCheck() == BST_CHECKED;
  s.shortcut = m_chkShortcut.GetCheck() == BST_CHECKED;
  m_edQty.GetWindowText(text);
  const long long quantity = KrOrderQuantity(text);  // the text whole, or none
  s.quantity = quantity > 0 ? quantity : 0;
  // The boxes show their contract's market list; the saved index is the text's place in the six-item list
  // that InitUIData fills and selects from.
  m_cbMarketBuy.GetWindowText(text);
  s.marketBuy = SavedPriceType(text);
  m_cbMarketSell.GetWindowText(text);
  s.marketSell = SavedPriceType(text);
  KR_QuicklyTradeSaveData record;
  WriteSavedRecord(s, reinterpret_cast<char*>(&record));
  CKR_DataSaveEx store;
  store.KR_SetQuicklyTradeUIData(&record, 1, m_strDataPath);
  return 1;
}

LRESULT CKR_QuicklyTrade::OnWndExit(WPARAM, LPARAM lParam) {
  if (lParam == 1) return SaveUIData();
  if (m_llIdentity > 0) RemoveWndIdentify((int)m_llIdentity);
  return 1;
}

void CKR_QuicklyTrade::OnShortKeyBoxClicked() {
  m_bShortcutOn = m_chkShortcut.GetCheck() == BST_CHECKED;
  for (int id = 23023; id <= 23034; ++id)
    if (CWnd* w = GetDlgItem(id)) w->Invalidate();
}

void CKR_QuicklyTrade::OnCoveredBoxClicked() {
  if (m_strOptionCode.IsEmpty()) return;
  const CString held(m_basic + 16, (int)strnlen(m_basic + 16, 24));
  const CString number(m_basic, (int)strnlen(m_basic, 16));
  if ((held != m_strOptionCode && number != m_strOptionCode) && !FindBasicInfo(m_strOptionCode)) {
    CString text;
    text.Format("在基本信息中找不到该合约[%s]的相关信息,禁止交易", (LPCSTR)m_strOptionCode);
    MessageBox(text, "提示", MB_ICONERROR);
    return;
  }
  if (m_basic[93] != 'P') return;
  CString text;
  text.Format("合约编码:%s\n合约名称:%s\n合约为认沽合约,无法进行备兑交易", (LPCSTR)number,
              (LPCSTR)CString(m_basic + 40, (int)strnlen(m_basic + 40, 24)));
  MessageBox(text, "提示", MB_ICONWARNING);
  m_chkCovered.SetCheck(BST_UNCHECKED);
}
