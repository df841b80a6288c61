// The fields that show a trade code, a contract's name or an amount hold the longest such value the test
// peer serves, in the font their window's template gives them: each field's text extent against its room.
// The templates come from the plug-ins the program ships, loaded as data beside the test.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>

namespace fieldwidthtest {

// The longest values the peer serves: its trade codes are 17 characters (underlying, C/P, yymm, M/A,
// strike); its longest names are an option of the 300ETF chain at a four-digit strike, an adjusted option
// and a futures contract; an amount of a billion yuan stands above any account's figure.
const char* const kTradeCodes[] = {"510050C2701M02500", "159919P2706M04400", "510050P2706A02700"};
const char* const kNames[] = {"300ETF沽6月4400", "50ETF沽6月2700A", "沪深300指数2703", "上证50指数2703"};
const char* const kContractCodes[] = {"10000072", "90000202"};
const char* const kAmounts[] = {"1000000000.00", "-1000000000.00"};

enum Kind { kTradeCode, kName, kContractCode, kAmount };

struct Field {
  const char* module;  // the plug-in that holds the template
  int dialog, control;
  Kind kind;
  const char* what;
};

const Field kFields[] = {
    {"ExerciseDesk.dll", 1001, 1000, kTradeCode, "行权: 交易代码"},
    {"ExerciseDesk.dll", 1001, 1001, kContractCode, "行权: 合约编码"},
    {"ExerciseDesk.dll", 1001, 1002, kName, "行权: 合约名称"},
    {"ExerciseDesk.dll", 6006, 1010, kTradeCode, "撤消行权: 交易代码"},
    {"ExerciseDesk.dll", 6006, 1011, kContractCode, "撤消行权: 合约编码"},
    {"ExerciseDesk.dll", 6006, 1012, kName, "撤消行权: 合约名称"},
    {"ExerciseDesk.dll", 1003, 1028, kTradeCode, "自动行权: 交易代码"},
    {"ExerciseDesk.dll", 1003, 1029, kContractCode, "自动行权: 合约编码"},
    {"ExerciseDesk.dll", 1003, 1030, kName, "自动行权: 合约名称"},
    {"OptionKeyDesk.dll", 14002, 17019, kTradeCode, "期权热键: 交易代码"},
    {"OptionKeyDesk.dll", 14002, 17027, kName, "期权热键: 合约名称"},
    {"OptionKeyDesk.dll", 6001, 6007, kTradeCode, "期权热键平仓确认: 合约编码"},  // either code
    {"OptionKeyDesk.dll", 6001, 6008, kName, "期权热键平仓确认: 合约名称"},
    {"QueryKit.dll", 6005, 6007, kTradeCode, "平仓确认: 合约编码"},  // either code
    {"QueryKit.dll", 6005, 6008, kName, "平仓确认: 合约名称"},
    {"ComboBuilder.dll", 7006, 7076, kContractCode, "下单盒: 合约编码"},
    {"ComboBuilder.dll", 7006, 7079, kName, "下单盒: 合约名称"},
    {"ComboMarginDesk.dll", 50002, 11006, kContractCode, "组合保证金: 合约1编码"},
    {"ComboMarginDesk.dll", 50002, 11007, kName, "组合保证金: 合约1名称"},
    {"ComboMarginDesk.dll", 50002, 11016, kContractCode, "组合保证金: 合约2编码"},
    {"ComboMarginDesk.dll", 50002, 11017, kName, "组合保证金: 合约2名称"},
    {"CoverLock.dll", 9001, 9003, kName, "锁定/解锁: 证券名称"},
    {"AssetPanel.dll", 9000, 1000, kAmount, "资金: 动态市值权益"},
    {"AssetPanel.dll", 9000, 1002, kAmount, "资金: 已占用保证金及冻结金额"},
    {"AssetPanel.dll", 9000, 1004, kAmount, "资金: 可用资金"},
    {"AssetPanel.dll", 9000, 1014, kAmount, "资金: 期权持仓市值"},
    {"AssetPanel.dll", 9000, 1015, kAmount, "资金: 预估认沽义务交割资金"},
    {"AllocationDesk.dll", 6009, 1022, kAmount, "资金调拨: 可转金额"},
    {"AllocationDesk.dll", 6009, 1024, kAmount, "资金调拨: 转账金额"},
    {"BankLinkDesk.dll", 1001, 1004, kAmount, "银证转账: 转账金额"},
    {"BankLinkDesk.dll", 1001, 1008, kAmount, "银证转账: 可取金额"},
};

INT_PTR CALLBACK NoHandling(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The plug-ins' folder: the test's own.
std::string Beside(const char* file) {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string p(path);
  return p.substr(0, p.find_last_of("\\/") + 1) + file;
}

// The widest of the values in the field's font, in pixels.
int Widest(HWND field, Kind kind, std::string* which) {
  const char* const* values = kind == kTradeCode ? kTradeCodes : kind == kName ? kNames
                              : kind == kContractCode ? kContractCodes : kAmounts;
  const size_t count = kind == kTradeCode ? sizeof kTradeCodes / sizeof *kTradeCodes
                       : kind == kName ? sizeof kNames / sizeof *kNames
                       : kind == kContractCode ? sizeof kContractCodes / sizeof *kContractCodes
                                               : sizeof kAmounts / sizeof *kAmounts;
  HDC dc = ::GetDC(field);
  HGDIOBJ old = ::SelectObject(dc, (HFONT)::SendMessageA(field, WM_GETFONT, 0, 0));
  int widest = 0;
  for (size_t i = 0; i < count; ++i) {
    SIZE size = {};
    ::GetTextExtentPoint32A(dc, values[i], (int)std::strlen(values[i]), &size);
    if (size.cx > widest) widest = size.cx, *which = values[i];
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(field, dc);
  return widest;
}

// The room a field gives its text: the client width, less an edit's own margins.
int Room(HWND field) {
  RECT client = {};
  ::GetClientRect(field, &client);
  int room = client.right - client.left;
  char cls[32] = {};
  ::GetClassNameA(field, cls, sizeof cls);
  if (lstrcmpiA(cls, "Edit") == 0) {
    const DWORD margins = (DWORD)::SendMessageA(field, EM_GETMARGINS, 0, 0);
    room -= LOWORD(margins) + HIWORD(margins);
  }
  return room;
}

TEST(FieldWidthTest, EveryCodeNameAndAmountFieldHoldsThePeersLongestValue) {
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  HWND host = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, host);
  int checked = 0;
  for (const Field& f : kFields) {
    HMODULE module = ::LoadLibraryExA(Beside(f.module).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, module) << f.module;
    HWND dlg = ::CreateDialogParamA(module, MAKEINTRESOURCEA(f.dialog), host, NoHandling, 0);
    EXPECT_NE(nullptr, dlg) << f.what << ": template " << f.dialog << " of " << f.module;
    HWND field = dlg ? ::GetDlgItem(dlg, f.control) : nullptr;
    EXPECT_NE(nullptr, field) << f.what << ": control " << f.control;
    if (field) {
      std::string which;
      const int need = Widest(field, f.kind, &which), room = Room(field);
      EXPECT_GT(need, 0) << f.what;
      EXPECT_LE(need, room) << f.what << ": \"" << which << "\" is " << need << " pixels, the field holds " << room;
      ++checked;
    }
    if (dlg) ::DestroyWindow(dlg);
    ::FreeLibrary(module);
  }
  ::DestroyWindow(host);
  EXPECT_EQ(int(sizeof kFields / sizeof *kFields), checked);
}

}  // namespace fieldwidthtest
