# The number edits' hurried edits, each of which the check must refuse (scripts/rules/selftest.py).
AX = "windows/ExerciseDesk/src/KrQuickAx.cpp"
AX_H = "windows/ExerciseDesk/src/KrQuickAx.h"
AX_RC = "windows/ExerciseDesk/src/KrQuickAx.rc"
AX_INIT = "  m_nStrategy = 1;\n"
AX_MEMBER = "  int m_nStrategy = 1;\n"
AX_DDX = "  DDX_Text(pDX, KR_IDC_AX_AGREEMENT, m_strAgreement);\n"
AX_NAME = "    EDITTEXT 1030, 44, 70, 80, 13, ES_AUTOHSCROLL | ES_READONLY\n"
AX_TOP = "CKrQuickAxDlg::~CKrQuickAxDlg() = default;\n"
BOX_H = "windows/StockDesk/src/KrQuickPrice.h"
BOX = "windows/StockDesk/src/KrQuickPrice.cpp"


def after(anchor, text):
    return (anchor, anchor + text)


ROWS = [
    ("a price edit bound to a plain CEdit", {
        BOX_H: ("  CNumEdit m_price;\n", "  CNumEdit m_price;\n  CEdit m_limitPrice;\n"),
        BOX: ("DDX_Control(pDX, KR_IDC_BOX_PRICE, m_price);", "DDX_Control(pDX, KR_IDC_BOX_PRICE, m_limitPrice);")}),
    ("a price edit's template control bound to a plain CEdit of any name", {
        BOX_H: ("  CNumEdit m_price;\n", "  CNumEdit m_price;\n  CEdit m_edit2;\n"),
        BOX: ("DDX_Control(pDX, KR_IDC_BOX_PRICE, m_price);", "DDX_Control(pDX, KR_IDC_BOX_PRICE, m_edit2);")}),
    ("a plain CEdit of no number name bound to a control of no number id, its text read as a number", {
        AX_RC: (AX_NAME, "    EDITTEXT 1030, 44, 70, 80, 13, ES_AUTOHSCROLL | WS_TABSTOP\n"),
        AX_H: after(AX_MEMBER, "  CEdit m_stop;\n"),
        AX: after(AX_DDX, "  DDX_Control(pDX, KR_IDC_AX_NAME, m_stop);\n  CString stop;\n"
                          "  m_stop.GetWindowText(stop);\n  m_nStrategy = atoi(stop);\n")}),
    ("a control of no number id whose text GetDlgItemText reads as a number", {
        AX_RC: (AX_NAME, "    EDITTEXT 1030, 44, 70, 80, 13, ES_AUTOHSCROLL | WS_TABSTOP\n"),
        AX: after(AX_INIT, "  CString limit;\n  GetDlgItemText(KR_IDC_AX_NAME, limit);\n"
                           "  m_nStrategy = atoi(limit);\n")}),
    ("a CONTROL \"Edit\" wrapped over three lines, ES_NUMBER on the last", {
        AX_RC: (AX_NAME, "    CONTROL \"\", 1030,\n            \"Edit\", ES_AUTOHSCROLL |\n"
                         "            ES_NUMBER | WS_BORDER, 44, 70, 80, 13\n")}),
    ("DDX_Text into a double with an initializer", {
        AX_H: after(AX_MEMBER, "  double m_fRatio = 1.0;\n"),
        AX: (AX_DDX, "  DDX_Text(pDX, KR_IDC_AX_AGREEMENT, m_fRatio);\n")}),
    ("DDX_Text into an __int64", {
        AX_H: after(AX_MEMBER, "  __int64 m_llLots;\n"),
        AX: (AX_DDX, "  DDX_Text(pDX, KR_IDC_AX_AGREEMENT, m_llLots);\n")}),
    ("ES_NUMBER on a wrapped .rc line", {
        AX_RC: (AX_NAME, "    EDITTEXT 1030, 44, 70, 80, 13,\n             ES_AUTOHSCROLL |\n             ES_NUMBER\n")}),
    ("ES_NUMBER in a CONTROL \"Edit\"", {
        AX_RC: (AX_NAME, "    CONTROL \"\", 1030, \"Edit\", ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER, 44, 70, 80, 13\n")}),
    ("ES_NUMBER set by ModifyStyle", {
        AX: after(AX_INIT, "  GetDlgItem(KR_IDC_AX_NAME)->ModifyStyle(ES_READONLY, ES_NUMBER);\n")}),
    ("ES_NUMBER set by SetWindowLong", {
        AX: after(AX_INIT, "  HWND nameEdit = ::GetDlgItem(m_hWnd, KR_IDC_AX_NAME);\n"
                           "  ::SetWindowLongA(nameEdit, GWL_STYLE, ::GetWindowLongA(nameEdit, GWL_STYLE) | ES_NUMBER);\n")}),
    ("an ES_NUMBER edit made by CreateEx", {
        AX: after(AX_INIT, "  CEdit* lots = new CEdit;\n  lots->CreateEx(WS_EX_CLIENTEDGE, \"EDIT\", nullptr, WS_CHILD | ES_NUMBER,"
                           " CRect(0, 0, 60, 20), this, 1099);\n")}),
    ("an ES_NUMBER edit made by CreateWindowExW(L\"EDIT\")", {
        AX: after(AX_INIT, "  ::CreateWindowExW(0, L\"EDIT\", L\"\", WS_CHILD | ES_NUMBER, 0, 0, 60, 20, m_hWnd, (HMENU)1099,"
                           " nullptr, nullptr);\n")}),
    ("an ES_NUMBER edit made with WC_EDIT", {
        AX: after(AX_INIT, "  ::CreateWindowExA(0, WC_EDITA, \"\", WS_CHILD | ES_NUMBER, 0, 0, 60, 20, m_hWnd, (HMENU)1099,"
                           " nullptr, nullptr);\n")}),
    ("an ES_NUMBER edit whose style is held in a local", {
        AX: after(AX_INIT, "  DWORD style = WS_CHILD | WS_VISIBLE;\n  if (m_nStrategy > 0) style |= ES_NUMBER;\n"
                           "  CEdit* lots = new CEdit;\n  lots->Create(style, CRect(0, 0, 60, 20), this, 1099);\n")}),
    ("an id reused in another template", {
        AX_RC: after("    EDITTEXT 1031, 44, 90, 80, 13, ES_AUTOHSCROLL | ES_READONLY\n",
                     "    EDITTEXT 1004, 44, 150, 80, 13, ES_AUTOHSCROLL | ES_NUMBER | WS_TABSTOP\n")}),
    ("a spin's buddy set in code (SetBuddy)", {
        AX: after(AX_INIT, "  CSpinButtonCtrl* spin = new CSpinButtonCtrl;\n"
                           "  spin->Create(WS_CHILD | UDS_ARROWKEYS, CRect(0, 0, 10, 20), this, 1098);\n"
                           "  spin->SetBuddy(GetDlgItem(KR_IDC_AX_NAME));\n")}),
    ("a spin's buddy set in code (UDM_SETBUDDY)", {
        AX: after(AX_INIT, "  ::SendMessageA(::GetDlgItem(m_hWnd, 1098), UDM_SETBUDDY,"
                           " (WPARAM)::GetDlgItem(m_hWnd, KR_IDC_AX_NAME), 0);\n")}),
    ("an editable combo box", {
        AX_RC: ("COMBOBOX 1025, 44, 110, 98, 80, CBS_DROPDOWNLIST |", "COMBOBOX 1025, 44, 110, 98, 80, CBS_DROPDOWN |")}),
    ("a paste handled in WindowProc of a number edit", {
        AX_H: after("  CKrQuickAxNumEdit() : CNumEdit(KR_NUMEDIT_KEYDESK) {}\n",
                    "  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {\n"
                    "    if (message == WM_PASTE) return 0;\n    return CNumEdit::WindowProc(message, wParam, lParam);\n"
                    "  }\n")}),
    ("a paste handled in a subclass procedure", {
        AX: after(AX_TOP, "static LRESULT CALLBACK LotsProc(HWND h, UINT m, WPARAM w, LPARAM l) {\n"
                          "  switch (m) {\n    case WM_PASTE:\n      return 0;\n  }\n"
                          "  return ::DefWindowProcA(h, m, w, l);\n}\n"
                          "static const WNDPROC kLotsProc = &LotsProc;\n")}),
    ("DDX_Text into a long long through an id written as a sum", {
        AX_H: after(AX_MEMBER, "  long long m_lots2 = 0;\n"),
        AX: (AX_DDX, "  DDX_Text(pDX, KR_IDC_AX_NAME + 1, m_lots2);\n")}),
    ("ES_NUMBER set by SetWindowLongPtr on a member's window", {
        AX_H: after(AX_MEMBER, "  CEdit m_lotsEdit;\n"),
        AX: after(AX_INIT, "  ::SetWindowLongPtrA(m_lotsEdit.m_hWnd, GWL_STYLE,\n"
                           "                      ::GetWindowLongPtrA(m_lotsEdit.m_hWnd, GWL_STYLE) | ES_NUMBER);\n")}),
    ("a new number class without the rule", {
        AX: after(AX_TOP, "class CAxQtyEdit : public CEdit {};\n")}),
    ("an edit class of unknown use", {
        AX: after(AX_TOP, "class CAxNoteEdit : public CEdit {};\n")}),
    ("a number edit's subclass overriding the paste without the rule", {
        AX: after(AX_TOP, "class CAxLotsEdit : public CNumEdit {\n protected:\n"
                          "  LRESULT OnPaste(WPARAM, LPARAM) { return 0; }\n  DECLARE_MESSAGE_MAP()\n};\n"
                          "BEGIN_MESSAGE_MAP(CAxLotsEdit, CNumEdit)\nON_MESSAGE(WM_PASTE, OnPaste)\nEND_MESSAGE_MAP()\n")}),
    ("a paste handler under the rule that Shift+Insert never reaches", {
        AX: after(AX_TOP, "class CAxAmountEdit : public CEdit {\n protected:\n"
                          "  LRESULT OnPaste(WPARAM, LPARAM) { return KrNumEditPasteInto(m_hWnd, KrNumEditRules()); }\n"
                          "  DECLARE_MESSAGE_MAP()\n};\n"
                          "BEGIN_MESSAGE_MAP(CAxAmountEdit, CEdit)\nON_MESSAGE(WM_PASTE, OnPaste)\nEND_MESSAGE_MAP()\n")}),
]
