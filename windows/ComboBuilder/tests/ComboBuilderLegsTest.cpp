// Kinds and legs in the builder window against the peer's 50ETF chain: every kind button marks its legs
// around the underlying's price (between two strikes and on one), greys the columns it does not use, fills
// the leg list and the grid and draws the payoff; the same kind again and "自定义"; pair clicks within the
// allowed cells; the custom kind's clicks, side toggle, quantity and price cells, price modes, deletion, the
// copies box; "+其他合约" with the chooser, the subscription it renews, its refusals, and "重置".
#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

#include "ComboBuilderLegsFixture.h"

namespace {

using krbuilder::kLegBC;
using krbuilder::kLegBP;
using krbuilder::kLegSC;
using krbuilder::kLegSP;
const int kChosen = krbuilder::kCellChosen;
const int kGreyed = krbuilder::kCellGreyed;

class ComboBuilderLegsTest : public ComboBuilderLegsTestBase {
 protected:
  // The strikes (x 10000) in board order.
  static std::vector<int64_t> Values(CKR_SelfHelpStrategy& b) {
    std::vector<int64_t> v;
    for (const auto& s : b.Strikes()) v.push_back(krbuilder::StrikeValue(s));
    return v;
  }
  // The legs, the grid and the graphic agree with the chosen cells: one leg per (strike, slot) in order.
  void ExpectLegs(CKR_SelfHelpStrategy& b, const std::vector<std::pair<int, int>>& legs, const char* what) {
    ASSERT_EQ(legs.size(), b.StrategyLegs().size()) << what;
    for (size_t k = 0; k < legs.size(); ++k) {
      const auto& l = b.StrategyLegs()[k];
      EXPECT_EQ(CodeAt(b, legs[k].first, legs[k].second), LegCode(l)) << what << " leg " << k;
      EXPECT_EQ(krbuilder::LegSideOfSlot(legs[k].second), l.nSide) << what << " leg " << k;
      EXPECT_EQ(Row(b, legs[k].first), l.nQuoteRow) << what;
      EXPECT_EQ(b.LegColumnOf(legs[k].second), l.nQuoteCol) << what;
      EXPECT_EQ(1, l.nQuantity) << what;
      EXPECT_GT(b.LegRows()[k].nPrice, 0) << what << ": the last price";
    }
    EXPECT_EQ(int(legs.size()), b.LegGrid().GetRowCount() - b.LegGrid().GetFixedRowCount()) << what;
    EXPECT_EQ(int(legs.size()), b.Payoff().LegCount()) << what;
    ASSERT_EQ(legs.size(), b.PayoffRows().size());
    for (size_t k = 0; k < legs.size(); ++k)
      EXPECT_EQ(krbuilder::LegSideOfSlot(legs[k].second) ? 'S' : 'B', b.PayoffRows()[k].cSide) << what;
  }
};

struct KindCase {
  int kind;
  UINT button;
  std::vector<std::pair<int, int>> legs;  // (0 the strike below the price / 1 above, slot), in the kind's order
};

TEST_F(ComboBuilderLegsTest, EveryKindMarksItsLegsAroundThePriceAndTheGraphicFollows) {
  CKR_SelfHelpStrategy* b = Open();
  ASSERT_NE(nullptr, b);
  ASSERT_TRUE(b->Ascending());
  const std::vector<int64_t> v = Values(*b);
  ASSERT_GE(v.size(), 7u);
  for (int i = 2; i <= 5; ++i) ASSERT_EQ('M', b->Strikes()[size_t(i)].cFlag) << "standard strikes around the price";
  // Between strikes 3 and 4: "below" is 3, "above" 4.
  ASSERT_TRUE(SetUnderlying(*b, (v[3] + v[4]) / 2));
  EXPECT_EQ(krbuilder::kKindCustom, b->StrategyKind());
  EXPECT_TRUE(Chosen(*b).empty());
  const KindCase cases[] = {
      {1, 7038, {{1, kLegBC}}},
      {2, 7039, {{0, kLegSP}}},
      {3, 7040, {{0, kLegBP}}},
      {4, 7041, {{1, kLegSC}}},
      {6, 7042, {{1, kLegSC}, {1, kLegSP}}},
      {8, 7043, {{1, kLegBC}, {1, kLegBP}}},
      {9, 7094, {{1, kLegSC}, {0, kLegBC}}},
      {10, 7044, {{1, kLegSP}, {0, kLegBP}}},
      {11, 7096, {{0, kLegSC}, {1, kLegBC}}},
      {12, 7095, {{0, kLegSP}, {1, kLegBP}}},
  };
  for (const KindCase& c : cases) {
    const std::string what = "kind " + std::to_string(c.kind);
    Press(*b, c.button);
    EXPECT_EQ(c.kind, b->StrategyKind()) << what;
    std::vector<std::pair<int, int>> want;
    std::set<int> slots;
    for (const auto& l : c.legs) want.push_back({3 + l.first, l.second}), slots.insert(l.second);
    std::vector<std::pair<int, int>> sorted = want;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, Chosen(*b)) << what;
    for (int s = 0; s < krbuilder::kLegSlots; ++s)
      if (!slots.count(s))
        for (int i = 0; i < int(v.size()); ++i) EXPECT_EQ(kGreyed, State(*b, i, s)) << what << " slot " << s;
    ExpectLegs(*b, want, what.c_str());
    EXPECT_FALSE(b->LegGridCustomColumns()) << what;
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(b->m_hWnd, CKR_SelfHelpStrategy::IDC_OTHER))) << what;
    EXPECT_TRUE(PumpUntil([&] { return b->Payoff().PointCount() > 0; }, 10000)) << what << ": the payoff curve";
    if (c.kind == 9) Shot(*b, "builder-kind-small-rise.png");
  }
  // The same kind again runs nothing: a leg the user moved stays where it is.
  ClickLeg(*b, 6, kLegBP);
  ASSERT_EQ(kChosen, State(*b, 6, kLegBP));
  Press(*b, 7095);
  EXPECT_EQ(kChosen, State(*b, 6, kLegBP));
  EXPECT_EQ(CodeAt(*b, 6, kLegBP), LegCode(b->StrategyLegs()[1]));
  // On a strike: kinds 1 and 2 take it, the spreads go to the neighbours.
  Press(*b, 7045);
  ASSERT_TRUE(SetUnderlying(*b, v[4]));
  const KindCase onStrike[] = {
      {1, 7038, {{4, kLegBC}}}, {2, 7039, {{4, kLegSP}}}, {9, 7094, {{5, kLegSC}, {3, kLegBC}}}};
  for (const KindCase& c : onStrike) {
    Press(*b, c.button);
    const std::string what = "on a strike, kind " + std::to_string(c.kind);
    std::vector<std::pair<int, int>> sorted = c.legs;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, Chosen(*b)) << what;
    ExpectLegs(*b, c.legs, what.c_str());
  }
  // "自定义": no marks, no legs, no curve; the custom columns and "+其他合约" are back.
  Press(*b, 7045);
  EXPECT_EQ(krbuilder::kKindCustom, b->StrategyKind());
  for (int i = 0; i < int(v.size()); ++i)
    for (int s = 0; s < krbuilder::kLegSlots; ++s) EXPECT_EQ(0, State(*b, i, s)) << i << "/" << s;
  EXPECT_TRUE(b->StrategyLegs().empty());
  EXPECT_EQ(0, b->LegGrid().GetRowCount() - b->LegGrid().GetFixedRowCount());
  EXPECT_EQ(0, b->Payoff().PointCount());
  EXPECT_FALSE(b->Payoff().HasLegs());
  EXPECT_TRUE(b->LegGridCustomColumns());
  EXPECT_EQ(12, b->LegGrid().GetColumnCount());
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(b->m_hWnd, CKR_SelfHelpStrategy::IDC_OTHER)));
}

TEST_F(ComboBuilderLegsTest, PairClicksStayWithinTheAllowedCells) {
  CKR_SelfHelpStrategy* b = Open();
  ASSERT_NE(nullptr, b);
  const std::vector<int64_t> v = Values(*b);
  ASSERT_TRUE(SetUnderlying(*b, (v[3] + v[4]) / 2));
  Press(*b, 7094);  // 小涨: SC above (4), BC below (3); SC must stay above BC
  ASSERT_EQ((std::vector<std::pair<int, int>>{{3, kLegBC}, {4, kLegSC}}), Chosen(*b));
  // SC on BC's strike or below is greyed and the click does nothing.
  for (int i = 0; i <= 3; ++i) {
    EXPECT_EQ(kGreyed, State(*b, i, kLegSC)) << i;
    ClickLeg(*b, i, kLegSC);
  }
  EXPECT_EQ((std::vector<std::pair<int, int>>{{3, kLegBC}, {4, kLegSC}}), Chosen(*b));
  // SC to strike 6: BC may go up to strike 5, not to 6 or above.
  ClickLeg(*b, 6, kLegSC);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{3, kLegBC}, {6, kLegSC}}), Chosen(*b));
  for (int i = 0; i < int(v.size()); ++i)
    if (i != 3) EXPECT_EQ(i >= 6 ? kGreyed : 0, State(*b, i, kLegBC)) << i;
  ASSERT_EQ(2u, b->StrategyLegs().size());
  EXPECT_EQ(CodeAt(*b, 6, kLegSC), LegCode(b->StrategyLegs()[0])) << "the SC leg replaced in its place";
  // BC follows within the rule.
  ClickLeg(*b, 5, kLegBC);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{5, kLegBC}, {6, kLegSC}}), Chosen(*b));
  EXPECT_EQ(CodeAt(*b, 5, kLegBC), LegCode(b->StrategyLegs()[1]));
  // The strike order turned round: the marks and the legs stay on their strikes, and the rule still holds.
  const std::vector<std::string> codes = {LegCode(b->StrategyLegs()[0]), LegCode(b->StrategyLegs()[1])};
  const int n = int(v.size());
  b->SendMessage(WM_KR_SORTSTRIKE, 0, 0);
  ASSERT_FALSE(b->Ascending());
  EXPECT_EQ((std::vector<std::pair<int, int>>{{n - 1 - 6, kLegSC}, {n - 1 - 5, kLegBC}}), Chosen(*b));
  EXPECT_EQ(kGreyed, State(*b, n - 1 - 7, kLegBC)) << "BC above SC stays greyed";
  EXPECT_EQ(codes[0], LegCode(b->StrategyLegs()[0]));
  EXPECT_EQ(Row(*b, n - 1 - 6), b->StrategyLegs()[0].nQuoteRow);
  EXPECT_EQ(codes[0], CodeAt(*b, n - 1 - 6, kLegSC));
  ClickLeg(*b, n - 1 - 7, kLegSC);  // SC one strike higher, a row further up on this board
  EXPECT_EQ(CodeAt(*b, n - 1 - 7, kLegSC), LegCode(b->StrategyLegs()[0]));
  b->SendMessage(WM_KR_SORTSTRIKE, 1, 0);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{5, kLegBC}, {7, kLegSC}}), Chosen(*b));
  EXPECT_EQ(Row(*b, 7), b->StrategyLegs()[0].nQuoteRow);
  // Clicks in the greyed put columns change nothing.
  ClickLeg(*b, 2, kLegBP);
  EXPECT_EQ(2u, b->StrategyLegs().size());
  // 不涨不跌 allows SC and SP on one strike.
  Press(*b, 7042);
  ASSERT_EQ((std::vector<std::pair<int, int>>{{4, kLegSC}, {4, kLegSP}}), Chosen(*b));
  ClickLeg(*b, 5, kLegSC);
  ClickLeg(*b, 5, kLegSP);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{5, kLegSC}, {5, kLegSP}}), Chosen(*b));
}

TEST_F(ComboBuilderLegsTest, CustomLegsAreClickedToggledSteppedAndDeleted) {
  CKR_SelfHelpStrategy* b = Open();
  ASSERT_NE(nullptr, b);
  ASSERT_EQ(krbuilder::kKindCustom, b->StrategyKind());
  CKR_OrderGridCtrl& g = b->LegGrid();
  const int fixed = g.GetFixedRowCount();
  // Four legs: calls and puts, bought and sold.
  ClickLeg(*b, 5, kLegSC);
  ClickLeg(*b, 4, kLegBC);
  ClickLeg(*b, 3, kLegBP);
  ClickLeg(*b, 2, kLegSP);
  ExpectLegs(*b, {{5, kLegSC}, {4, kLegBC}, {3, kLegBP}, {2, kLegSP}}, "four custom legs");
  ASSERT_TRUE(PumpUntil([&] { return b->Payoff().PointCount() > 0; }, 10000));
  // The data layer renews its code tables: the same underlying, month and strikes come back, the legs stay.
  const int rebuilds = b->RebuildCount();
  ASSERT_EQ(0, KR_OnUpdateMarket(1032));
  ASSERT_TRUE(PumpUntil([&] { return b->RebuildCount() > rebuilds; }, 5000));
  ExpectLegs(*b, {{5, kLegSC}, {4, kLegBC}, {3, kLegBP}, {2, kLegSP}}, "after a market reload");
  EXPECT_EQ(4u, Chosen(*b).size());
  // The last leg's price cell shows its price with the contract's decimals.
  auto* price = dynamic_cast<CPriceSpinCtrlButtonCell*>(g.GetCell(fixed + 3, 5));
  ASSERT_NE(nullptr, price);
  const bool four = b->StrategyLegs()[3].nFourDecimals != 0;
  char want[32];
  std::snprintf(want, sizeof want, four ? "%.4f" : "%.3f", b->StrategyLegs()[3].nPrice / 10000.0 + 0.0000005);
  EXPECT_EQ(std::string(want), std::string((LPCSTR)price->GetShowText()));
  Shot(*b, "builder-custom-four-legs.png");

  // The side toggle moves the SC mark to BC of the same strike.
  b->SendMessage(WM_KR_SIDEARROW, WPARAM(fixed), 6);
  EXPECT_EQ(0, b->StrategyLegs()[0].nSide);
  EXPECT_EQ(0, State(*b, 5, kLegSC));
  EXPECT_EQ(kChosen, State(*b, 5, kLegBC));
  EXPECT_EQ(b->LegColumnOf(kLegBC), b->StrategyLegs()[0].nQuoteCol);
  EXPECT_EQ('B', b->PayoffRows()[0].cSide);

  // Quantity: up, down to 1 and no further; the edit with an empty text and with 5.
  const LPARAM qty = Pack(fixed + 1, 3);
  auto* qcell = dynamic_cast<CNumSpinCtrlButtonCell*>(g.GetCell(fixed + 1, 3));
  ASSERT_NE(nullptr, qcell);
  EXPECT_EQ(krbuilder::kQtyCellStateAtOne, qcell->m_nDownState);
  b->SendMessage(WM_KR_QUANTITYSPIN, 1, qty);
  EXPECT_EQ(2, b->StrategyLegs()[1].nQuantity);
  EXPECT_EQ(krbuilder::kQtyCellState, qcell->m_nDownState);
  EXPECT_EQ(2, b->PayoffRows()[1].nQuantity);
  b->SendMessage(WM_KR_QUANTITYSPIN, 0, qty);
  b->SendMessage(WM_KR_QUANTITYSPIN, 0, qty);
  EXPECT_EQ(1, b->StrategyLegs()[1].nQuantity);
  EXPECT_EQ(krbuilder::kQtyCellStateAtOne, qcell->m_nDownState);
  const struct {
    const char* text;
    int64_t quantity;
    int state;
  } edits[] = {{"5", 5, krbuilder::kQtyCellState}, {"", 1, krbuilder::kQtyCellStateAtOne}, {"12", 12, krbuilder::kQtyCellState}};
  for (const auto& e : edits) {
    b->SendMessage(WM_KR_LEGQUANTITYEDIT, WPARAM(e.text), qty);
    EXPECT_EQ(e.quantity, b->StrategyLegs()[1].nQuantity) << "'" << e.text << "'";
    EXPECT_EQ(e.state, qcell->m_nDownState) << "'" << e.text << "'";
    EXPECT_EQ(e.quantity, b->LegRows()[1].nQuantity);
    EXPECT_EQ(e.quantity, b->PayoffRows()[1].nQuantity);
  }

  // Price: one step of the contract's decimals up and down.
  const LPARAM pc = Pack(fixed + 3, 5);
  const std::string before = (LPCSTR)price->GetShowText();
  const double step = four ? 0.0001 : 0.001;
  b->SendMessage(WM_KR_PRICESPIN, 1, pc);
  EXPECT_NEAR(std::atof(before.c_str()) + step, std::atof(price->GetShowText()), step / 10);
  b->SendMessage(WM_KR_PRICESPIN, 0, pc);
  EXPECT_EQ(before, std::string((LPCSTR)price->GetShowText()));

  // Price modes: limit -> market (its cell) -> counterparty (ask 1 of a buy) -> last.
  const LPARAM mode = Pack(fixed + 1, 4);
  b->SendMessage(WM_KR_PRICEMODEARROW, 0, mode);
  EXPECT_EQ(1, b->StrategyLegs()[1].nPriceMode);
  EXPECT_NE(nullptr, dynamic_cast<CMarketPriceTypeGridCell*>(g.GetCell(fixed + 1, 5)));
  b->SendMessage(WM_KR_PRICEMODEARROW, 0, mode);
  EXPECT_EQ(2, b->StrategyLegs()[1].nPriceMode);
  KRMD_struOptionSnapshot snap{};
  ASSERT_TRUE(OptionSnapshot(krtboard::Field(b->StrategyLegs()[1].szContractCode, 16), &snap));
  auto* modePrice = dynamic_cast<CPriceSpinCtrlButtonCell*>(g.GetCell(fixed + 1, 5));
  ASSERT_NE(nullptr, modePrice);
  EXPECT_NEAR(snap.arrnSide2Price[0] / 10000.0, std::atof(modePrice->GetShowText()), 0.0011);
  b->SendMessage(WM_KR_PRICEMODEARROW, 0, mode);
  EXPECT_EQ(0, b->StrategyLegs()[1].nPriceMode);
  EXPECT_EQ(0, b->LegRows()[1].nPriceMode);

  // A new SC leg on strike 5 toggled to a buy lands on the BC cell the first leg holds: two legs of one trade
  // code and side. Unchoosing that cell removes both.
  ClickLeg(*b, 5, kLegSC);
  ASSERT_EQ(5u, b->StrategyLegs().size());
  b->SendMessage(WM_KR_SIDEARROW, WPARAM(fixed + 4), 6);  // the new SC leg becomes a buy: a second BC leg
  ASSERT_EQ(0, b->StrategyLegs()[4].nSide);
  ClickLeg(*b, 5, kLegBC, false);
  EXPECT_EQ(3u, b->StrategyLegs().size());
  EXPECT_EQ(0, State(*b, 5, kLegBC));
  EXPECT_EQ(3, b->Payoff().LegCount());

  // Deleting: the board cell loses its mark; the only leg left, deleted, clears the graphic.
  b->SendMessage(WM_KR_DELETELEG, WPARAM(fixed), 0);
  EXPECT_EQ(2u, b->StrategyLegs().size());
  EXPECT_EQ(0, State(*b, 4, kLegBC));
  b->SendMessage(WM_KR_DELETELEG, WPARAM(fixed + 5), 0);  // not a leg row
  EXPECT_EQ(2u, b->StrategyLegs().size());
  b->SendMessage(WM_KR_DELETELEG, WPARAM(fixed), 0);
  ASSERT_EQ(1u, b->StrategyLegs().size());
  EXPECT_GT(b->Payoff().LegCount(), 0);
  b->SendMessage(WM_KR_DELETELEG, WPARAM(fixed), 0);
  EXPECT_TRUE(b->StrategyLegs().empty());
  EXPECT_FALSE(b->Payoff().HasLegs());
  EXPECT_EQ(0, b->Payoff().PointCount());
  EXPECT_TRUE(Chosen(*b).empty());

  // The copies box: up to 999, down to 1, an empty box becomes 1.
  struct {
    const char* text;
    int delta;
    const char* after;
  } copies[] = {{"999", -1, "999"}, {"998", -1, "999"}, {"1", 1, "1"}, {"2", 1, "1"}, {"", 1, "1"}, {"", -1, "1"}};
  for (const auto& c : copies) {
    b->SetDlgItemText(CKR_SelfHelpStrategy::IDC_COPIES, c.text);
    NMUPDOWN ud{};
    ud.hdr.hwndFrom = ::GetDlgItem(b->m_hWnd, CKR_SelfHelpStrategy::IDC_COPIES_SPIN);
    ud.hdr.idFrom = CKR_SelfHelpStrategy::IDC_COPIES_SPIN;
    ud.hdr.code = UDN_DELTAPOS;
    ud.iDelta = c.delta;
    b->SendMessage(WM_NOTIFY, CKR_SelfHelpStrategy::IDC_COPIES_SPIN, (LPARAM)&ud);
    EXPECT_EQ(std::string(c.after), Text(*b, CKR_SelfHelpStrategy::IDC_COPIES)) << "'" << c.text << "' " << c.delta;
  }
}

TEST_F(ComboBuilderLegsTest, OtherContractsAreChosenSubscribedRefusedAndReset) {
  CKR_SelfHelpStrategy* b = Open();
  ASSERT_NE(nullptr, b);
  const size_t monthItems = b->OptionItems().size();
  // A contract of the other underlying.
  const KRMD_struOptionBasicInfo* other = nullptr;
  const std::vector<KRMD_struOptionBasicInfo> basics = OptionBasics();
  for (const auto& r : basics)
    if (krtboard::Field(r.szUnderlyingName, 16) == "300ETF") {
      other = &r;
      break;
    }
  ASSERT_NE(nullptr, other);
  const std::string trade = krtboard::Field(other->szTradeCode, 24), code = krtboard::Field(other->szOptionCode, 16);
  ClickLeg(*b, 4, kLegBC);
  const int asked1104 = KR_PeerMarketRequestCount(1104), asked1105 = KR_PeerMarketRequestCount(1105);
  AnswerChooser(trade, code);
  Press(*b, CKR_SelfHelpStrategy::IDC_OTHER);
  ASSERT_EQ(2u, b->StrategyLegs().size());
  const auto& added = b->StrategyLegs()[1];
  EXPECT_EQ(trade, LegCode(added));
  EXPECT_EQ(code, krtboard::Field(added.szContractCode, 16));
  EXPECT_EQ(-1, added.nQuoteRow);
  EXPECT_EQ(0, added.nSide);
  EXPECT_EQ(1, added.nQuantity);
  EXPECT_EQ("300ETF", krtboard::Field(added.szUnderlyingText, 16));
  EXPECT_EQ(monthItems + 1, b->OptionItems().size());
  EXPECT_TRUE(PumpUntil([&] { return AskedOption(1104, trade, asked1104) && AskedOption(1105, trade, asked1105); }, 10000))
      << "the peer is asked for the added contract";
  EXPECT_EQ(2, b->Payoff().LegCount());
  EXPECT_TRUE(PumpUntil([&] { return b->LegRows().size() == 2 && b->LegRows()[1].nPrice > 0; }, 10000))
      << "its price arrives with the renewed subscription";
  // The same contract again, and one without basic information, are refused with their boxes.
  AnswerChooser(trade, code);
  AnswerMessageBox("提示", IDOK);
  Press(*b, CKR_SelfHelpStrategy::IDC_OTHER);
  ASSERT_FALSE(ModalLog().empty());
  EXPECT_EQ("此合约已经选入", ModalLog().back().text);
  AnswerChooser("10009999", "99999999");
  AnswerMessageBox("提示", IDOK);
  Press(*b, CKR_SelfHelpStrategy::IDC_OTHER);
  EXPECT_EQ("没有找到该合约的基本信息,无法选入", ModalLog().back().text);
  EXPECT_EQ(2u, b->StrategyLegs().size());
  EXPECT_EQ(monthItems + 1, b->OptionItems().size());
  // Deleting the added contract shrinks the subscription to the month's items again.
  const int fixed = b->LegGrid().GetFixedRowCount();
  b->SendMessage(WM_KR_DELETELEG, WPARAM(fixed + 1), 0);
  ASSERT_EQ(1u, b->StrategyLegs().size());
  EXPECT_EQ(monthItems, b->OptionItems().size());
  for (const auto& item : b->OptionItems()) EXPECT_NE(trade, krtboard::Field(item.szTradeCode, 24));
  EXPECT_EQ(kChosen, State(*b, 4, kLegBC)) << "the board leg stays";
  // Under a preset kind, "+其他合约" (hidden then) resets to the custom kind first; "重置" goes back as well.
  Press(*b, 7038);
  ASSERT_EQ(1, b->StrategyKind());
  AnswerChooser(trade, code);
  Press(*b, CKR_SelfHelpStrategy::IDC_OTHER);
  EXPECT_EQ(krbuilder::kKindCustom, b->StrategyKind());
  ASSERT_EQ(1u, b->StrategyLegs().size());
  EXPECT_EQ(trade, LegCode(b->StrategyLegs()[0]));
  EXPECT_TRUE(Chosen(*b).empty());
  Press(*b, 7039);
  ASSERT_EQ(2, b->StrategyKind());
  EXPECT_EQ(monthItems, b->OptionItems().size()) << "a kind switch drops the added contracts";
  Press(*b, CKR_SelfHelpStrategy::IDC_RESET);
  EXPECT_EQ(krbuilder::kKindCustom, b->StrategyKind());
  EXPECT_TRUE(b->StrategyLegs().empty());
  EXPECT_TRUE(Chosen(*b).empty());
  EXPECT_FALSE(b->Payoff().HasLegs());
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(b->m_hWnd, CKR_SelfHelpStrategy::IDC_OTHER)));
}

}  // namespace
