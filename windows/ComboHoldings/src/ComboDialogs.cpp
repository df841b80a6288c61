// The monitor settings and close confirmation dialogs, shared with StrategyDesk. Their templates are this
// library's own; the code tables and the threshold rule are ComboHoldingsCore's.
#include "KrComboHoldings.h"

#include <utility>

namespace {

// Strings go in by table order so that the list index equals the table index; the selection
// handlers pass GetCurSel straight to krcombo::CodeAt. A sort style on the combo would break that
// match.
void FillCombo(CKRComboBox& cb, const krcombo::CodeItem* table, int count, int selected) {
  cb.ResetContent();
  for (int i = 0; i < count; ++i) cb.AddString(table[i].text);
  cb.SetCurSel(selected);
}

}  // namespace

void KR_SetUpMonitorFields(CNumEdit& threshold, CKR_Com_Label& message) {
  threshold.m_bDecimal = TRUE;
  threshold.m_nDecDigits = 4;
  threshold.m_nIntDigits = 5;
  threshold.m_bNegative = TRUE;
  message.SetTextColor(RGB(255, 0, 0));
  message.SetBkColor(RGB(240, 240, 240));
  message.SetFontName("宋体");
  message.SetFontBold(false);
  message.SetFontItalic(false);
  message.SetFontSize(20);
  message.SetText("");
}

// The ids must come in the order of the controls array: indicator, compare, price, offset,
// threshold, message. Taking the ids as a reference to an array of six makes a list of another
// length fail to compile. DDX_Control attaches a control only while it has no window, so the
// second exchange on OK does no harm.
void KR_BindMonitorControls(CDataExchange* pDX, const UINT (&ids)[6], const KrMonitorControls& c) {
  CWnd* const controls[6] = {&c.indicator, &c.compare, &c.price, &c.offset, &c.threshold, &c.message};
  for (int i = 0; i < 6; ++i) DDX_Control(pDX, (int)ids[i], *controls[i]);
}

void KR_OpenMonitorControls(const KrMonitorControls& c, const KrMonitorListOpen& indicator,
                            const KrMonitorListOpen& compare, const KrMonitorListOpen& price,
                            const KrMonitorListOpen& offset) {
  // Each combo is paired with its own list, so the order here need not follow the parameters. The
  // selection is set after the strings, since an index cannot be selected in an empty list.
  const std::pair<CKRComboBox*, const KrMonitorListOpen*> lists[4] = {
      {&c.price, &price}, {&c.offset, &offset}, {&c.indicator, &indicator}, {&c.compare, &compare}};
  for (const auto& l : lists) {
    l.first->ResetContent();
    for (const char* text : l.second->texts) l.first->AddString(text);
    l.first->SetCurSel(l.second->selected);
  }
  KR_SetUpMonitorFields(c.threshold, c.message);
}

// ---- CKR_MontiorSure ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_MontiorSure, CKR_DialogExt)
ON_CBN_SELCHANGE(KR_IDC_MONITOR_INDICATOR, OnSelIndicator)
ON_CBN_SELCHANGE(KR_IDC_MONITOR_COMPARE, OnSelCompare)
ON_CBN_SELCHANGE(KR_IDC_MONITOR_PRICETYPE, OnSelPriceType)
ON_CBN_SELCHANGE(KR_IDC_MONITOR_OFFSET, OnSelOffset)
END_MESSAGE_MAP()

CKR_MontiorSure::CKR_MontiorSure(CWnd* pParent, UINT templateId, UINT messageId)
    : CKR_DialogExt(templateId, pParent), m_nMessageId(messageId) {}

INT_PTR CKR_MontiorSure::DoModal() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the template is this library's, whoever shows the dialog
  return CKR_DialogExt::DoModal();
}

// The result holds references to this dialog's members and copies no control, so it must not
// outlive the dialog.
KrMonitorControls CKR_MontiorSure::Controls() {
  return {m_cbIndicator, m_cbCompare, m_cbPriceType, m_cbOffset, m_edThreshold, m_stMessage};
}

void CKR_MontiorSure::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  // Only the message label's id varies: it comes from the constructor, so another template can
  // give that label its own id while the other five stay shared.
  const UINT ids[6] = {KR_IDC_MONITOR_INDICATOR, KR_IDC_MONITOR_COMPARE, KR_IDC_MONITOR_PRICETYPE,
                       KR_IDC_MONITOR_OFFSET,    KR_IDC_MONITOR_THRESHOLD, m_nMessageId};
  KR_BindMonitorControls(pDX, ids, Controls());
}

BOOL CKR_MontiorSure::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  // Starting from fresh settings keeps choices of an earlier showing out of this one. SetCurSel
  // sends no CBN_SELCHANGE, so the defaults in MonitorSettings must agree with the default indexes
  // selected below. m_bTwoLegs has to be set before DoModal.
  m_settings = krcombo::MonitorSettings();
  m_settings.quantityKind = m_bTwoLegs ? 1 : 0;
  // One indicator for a list: the kind follows the strategy.
  KR_OpenMonitorControls(Controls(), {{m_bTwoLegs ? "标的现价" : "内在价值"}, 0},
                         KR_MonitorListOf(krcombo::kCompares, 5, krcombo::kDefaultCompareIndex),
                         KR_MonitorListOf(krcombo::kPriceTypes, 13, krcombo::kDefaultPriceTypeIndex),
                         KR_MonitorListOf(krcombo::kPriceOffsets, 11, krcombo::kDefaultOffsetIndex));
  return TRUE;
}

void CKR_MontiorSure::OnSelIndicator() {
  // One item for a list (the kind follows the strategy); a second item would be the underlying's price.
  m_settings.quantityKind = m_cbIndicator.GetCurSel() == 1 ? 1 : (m_bTwoLegs ? 1 : 0);
}
void CKR_MontiorSure::OnSelCompare() {
  // The table and its count must be the ones OnInitDialog filled this combo from, as the index
  // means nothing elsewhere. The same holds for the two handlers below.
  m_settings.compare = krcombo::CodeAt(krcombo::kCompares, 5, m_cbCompare.GetCurSel(), m_settings.compare);
}
void CKR_MontiorSure::OnSelPriceType() {
  m_settings.priceType = krcombo::CodeAt(krcombo::kPriceTypes, 13, m_cbPriceType.GetCurSel(), m_settings.priceType);
}
void CKR_MontiorSure::OnSelOffset() {
  m_settings.priceOffset =
      krcombo::CodeAt(krcombo::kPriceOffsets, 11, m_cbOffset.GetCurSel(), m_settings.priceOffset);
}

// The threshold is parsed against the comparison chosen at this moment. On failure
// m_settings.threshold keeps its old value and the base OnOK is not reached; callers should use
// m_settings only after IDOK.
void CKR_MontiorSure::OnOK() {
  m_edThreshold.GetWindowText(m_strThreshold);
  double value = 0;
  if (!krcombo::ParseThreshold(m_strThreshold, m_settings.compare, &value)) {
    m_stMessage.SetText(krcombo::kThresholdMissing);
    return;  // stays open
  }
  m_settings.threshold = value;
  CKR_DialogExt::OnOK();
}

// ---- CKR_ClosePosSure ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_ClosePosSure, CKR_DialogExt)
ON_CBN_SELCHANGE(KR_IDC_CLOSE_PRICETYPE, OnSelPriceType)
ON_CBN_SELCHANGE(KR_IDC_CLOSE_OFFSET, OnSelOffset)
END_MESSAGE_MAP()

CKR_ClosePosSure::CKR_ClosePosSure(CWnd* pParent) : CKR_DialogExt(KR_IDD_CLOSEPOSSURE, pParent) {}

INT_PTR CKR_ClosePosSure::DoModal() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return CKR_DialogExt::DoModal();
}

void CKR_ClosePosSure::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  DDX_Control(pDX, KR_IDC_CLOSE_PRICETYPE, m_cbPriceType);
  DDX_Control(pDX, KR_IDC_CLOSE_OFFSET, m_cbOffset);
  DDX_Control(pDX, KR_IDC_CLOSE_QUESTION, m_stQuestion);
  DDX_Control(pDX, KR_IDC_CLOSE_TITLE, m_stTitle);
}

BOOL CKR_ClosePosSure::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  FillCombo(m_cbPriceType, krcombo::kPriceTypes, 13, krcombo::kDefaultPriceTypeIndex);
  FillCombo(m_cbOffset, krcombo::kPriceOffsets, 11, krcombo::kDefaultOffsetIndex);
  // Selecting an entry in code triggers no handler, so the codes are set by hand. They must be the
  // codes of the default entries selected above, or an untouched dialog would return something
  // other than it shows.
  m_nPriceType = 2;
  m_nOffset = 0;
  m_stTitle.SetFontName("宋体");
  m_stTitle.SetFontSize(16);
  m_stTitle.SetFontBold(true);
  m_stTitle.SetText("平仓");
  // Hidden combos cannot be changed by the user, so the caller then reads back the starting codes,
  // 2 and 0.
  if (m_bHideCombos) {
    m_cbPriceType.ShowWindow(SW_HIDE);
    m_cbOffset.ShowWindow(SW_HIDE);
  }
  m_stQuestion.SetText(m_strQuestion);
  return TRUE;
}

// The chosen codes stay in the members after the window has closed, which is where the caller
// picks them up once DoModal returns.
void CKR_ClosePosSure::OnSelPriceType() {
  m_nPriceType = krcombo::CodeAt(krcombo::kPriceTypes, 13, m_cbPriceType.GetCurSel(), m_nPriceType);
}
void CKR_ClosePosSure::OnSelOffset() {
  m_nOffset = krcombo::CodeAt(krcombo::kPriceOffsets, 11, m_cbOffset.GetCurSel(), m_nOffset);
}
