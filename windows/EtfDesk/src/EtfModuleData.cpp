// The module's data facade: each call finds the data thread and forwards, with one Trace line.
#include "KrEtfDataThread.h"
#include "KrEtfLogs.h"

using namespace etfdesk;

namespace ModuleData {

namespace {
// No pointer is kept between facade calls; each one asks GetInstance again.
CDataUIThread* Data() { return CDataUIThread::GetInstance(); }
}  // namespace

int GetSvrId() {
    // -1 tells the caller that there is no data thread.
    const int id = Data() ? Data()->Market().GetServer() : -1;
    ETF_LOG(ETF_LOG_TRACE, "获取%s服务器Id: %d", "行情", id);
    return id;
}

int GetEtfBasicInf(std::vector<CKRDCM_struStockMarketCode>& rows, int market) {
    // GetEtfList empties rows first, then keeps the ETFs of this market that the code list also
    // holds. An ETF missing from the code list is left out, so the count can be lower than the
    // number of ETFs known for the market.
    const int n = Data()->Market().GetEtfList(market, rows);
    ETF_LOG(ETF_LOG_TRACE, "获取ETF清单，市场类型: %d, ETF数量: %d", market, n);
    return n;
}

int GetEtfInf(KRMD_struETFInfo& record, std::vector<KRMD_struETFBasket>& rows, const char* code) {
    const int n = Data()->SelectEtf(code, &record, &rows);
    // The empty string replaces a null code for the trace line only; SelectEtf gets the pointer as
    // it came.
    ETF_LOG(ETF_LOG_TRACE, "获取ETF: %s篮子信息, 篮子数目: %d", code ? code : "", n);
    return n;
}

int GetStockMarketData(std::vector<ListParam>& rows) {
    const int n = Data()->GetBasketRows(rows);
    ETF_LOG(ETF_LOG_TRACE, "获取etf篮子现价信息, 信息条数: %d", n);
    return n;
}

int GetUnfinished(std::vector<CKRStockAnsFun0304>& rows, bool etf, bool onlyOwn) {
    const int n = Data()->GetUnfinishedRows(rows, etf, onlyOwn);
    ETF_LOG(ETF_LOG_TRACE, "获取%s可撤单信息, 信息条数: %d", etf ? "ETF" : "普通交易", n);
    return n;
}

int GetEntrust(std::vector<CKRStockAnsFun0303>& rows, bool onlyOwn) {
    const int n = Data()->Trade().GetEntrusts(rows, onlyOwn);
    ETF_LOG(ETF_LOG_TRACE, "获取委托信息, 信息条数: %d", n);
    return n;
}

int GetBusiness(std::vector<CKRStockAnsFun0306>& rows, bool onlyOwn) {
    const int n = Data()->Trade().GetBusiness(rows, onlyOwn);
    ETF_LOG(ETF_LOG_TRACE, "获取成交信息, 信息条数: %d", n);
    return n;
}

int GetHold(std::vector<CKRStockAnsFun0302>& rows) {
    const int n = Data()->Trade().GetPositions(rows);
    ETF_LOG(ETF_LOG_TRACE, "获取持仓信息, 信息条数: %d", n);
    return n;
}

void AddUnTrade(const char* code) {
    ETF_LOG(ETF_LOG_TRACE, "添加不交易项, Code:%s", code ? code : "");
    Data()->AddUnTradeCode(code);
}

void DelUnTrade(const char* code) {
    ETF_LOG(ETF_LOG_TRACE, "取消不交易项, Code:%s", code ? code : "");
    Data()->DelUnTradeCode(code);
}

int CancelEntrust(const std::vector<CKRStockAnsFun0304>& rows) {
    Data()->PostCancelTask(rows);
    ETF_LOG(ETF_LOG_TRACE, "批量撤单, 数量: %d", int(rows.size()));
    // A fixed value: it says nothing about whether any order was withdrawn.
    return 0;
}

int ReCancelEntrust(int priceMode, int ticks, const std::vector<CKRStockAnsFun0304>& rows, HWND reply,
                    UINT replyMsg) {
    // The reply window and message travel with the task, since the 0 returned below carries no
    // outcome.
    Data()->PostReCancelTask(rows, priceMode, ticks, reply, replyMsg);
    ETF_LOG(ETF_LOG_TRACE, "批量追单, 数量: %d", int(rows.size()));
    return 0;
}

void GetStockInfo(const char* code, StockInfo& out) {
    ETF_LOG(ETF_LOG_TRACE, "获取交易面板相关信息, Code:%s", code ? code : "");
    CDataUIThread* d = Data();
    // Cleared first, so nothing of a previously shown code remains in the caller's record.
    out = StockInfo();
    // More than a read: for a code in the list, GetStockName also sends a snapshot request. Its
    // answer arrives later in GetAnsAck, which posts MSG_STOCK_QUOTE if the code differs from the
    // last one looked up. An unknown or null code gives an empty name and sends nothing.
    out.name = d->Market().GetStockName(code);
    out.bEtf = d->Market().IsEtf(code);
    d->Trade().ReadStockInfo(code, out.nMarket, out.nSellable, out.nHeld, out.dFunds);
}

void SetETFTradeInfo(int buyMode, int buyTicks, int sellMode, int sellTicks, unsigned int units) {
    Data()->SetBasketParam(buyMode, buyTicks, sellMode, sellTicks, units);
    ETF_LOG(ETF_LOG_TRACE, "设置ETF交易参数");
}

void SetETFbUseStore(bool useStock, bool sellAll) {
    Data()->SetStockFlags(useStock, sellAll);
    ETF_LOG(ETF_LOG_TRACE, "设置etf交易参数,bUseStore:%d, bSellAll:%d", int(useStock), int(sellAll));
}

void SetUnTrade(const std::vector<std::string>& codes) {
    Data()->SetUnTradeCodes(codes);
    ETF_LOG(ETF_LOG_TRACE, "设置不交易项, nCount");
}

void Trade(const char* code, const PriceParam& p, HWND reply, UINT replyMsg) {
    Data()->PostOrderTask(code, p, reply, replyMsg);
    ETF_LOG(ETF_LOG_TRACE, "交易下单, 交易类型: %d, 交易品种: %s", p.nSide, code ? code : "");
}

int GetETFBaseInfo(const char* code, int side, EtfResult& out) {
    const int r = Data()->GetEtfResult(code, side, out);
    ETF_LOG(ETF_LOG_TRACE, "获取etf市值净值套利信息, Code: %s", code ? code : "");
    return r;
}

bool GetBenefitInfo(int market, float values[kFeeCount]) {
    const bool ok = Data()->Fees().GetBenefit(market, values);
    ETF_LOG(ETF_LOG_TRACE, "获取费用设置信息");
    return ok;
}

bool SetBenefitInfo(int market, const float values[kFeeCount]) {
    const bool ok = Data()->Fees().SetBenefit(market, values);
    ETF_LOG(ETF_LOG_TRACE, "设置费用信息");
    return ok;
}

// Row 0 of values belongs to market 0 and row 1 to market 1. The steps stop at the first failure:
// if market 0 is refused, market 1 is not tried, and Write runs only once both are set. A false
// result does not tell which step failed.
bool SaveBenefitInfo(const float values[2][kFeeCount]) {
    CBenefitDataMgr& fees = Data()->Fees();
    const bool set = fees.SetBenefit(0, values[0], false) && fees.SetBenefit(1, values[1], false);
    const bool ok = set && fees.Write();
    ETF_LOG(ETF_LOG_TRACE, "保存费用信息, %d", int(ok));
    return ok;
}

// -1 means no data thread or no code given. Otherwise GetMarket loads the code list if none is
// kept yet and returns the market of the code's row. It returns 0 for a code not in the list as
// well, so a 0 does not prove that the code exists.
int GetCodeMarket(const char* code) {
    CDataUIThread* d = Data();
    if (!d || !code || !*code) return -1;
    return d->Market().GetMarket(code);
}

}  // namespace ModuleData
