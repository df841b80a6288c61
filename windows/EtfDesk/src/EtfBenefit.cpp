#include "KrEtfBenefit.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "KrEtfDesk.h"
#include "KrEtfHub.h"
#include "KrEtfLogs.h"
#include "KrFileReplace.h"

CBenefitDataMgr::CBenefitDataMgr() : CBenefitDataMgr(std::string((LPCSTR)etfdesk::ProgramFolder()) + "\\Data\\benefit.cfg") {}

CBenefitDataMgr::CBenefitDataMgr(const std::string& path) : m_path(path) { std::memset(m_values, 0, sizeof m_values); }

bool CBenefitDataMgr::Read() {
    m_lock.WriteLock();
    bool ok = false;
    if (m_path.empty()) {
        ETF_LOG(ETF_LOG_WARNING, "读取费用数据失败,%s", m_path.c_str());
    } else if (FILE* f = std::fopen(m_path.c_str(), "rb")) {
        std::string text;
        char buf[512];
        size_t n;
        // The file is two short lines: anything past 64 KB is not a fee table.
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < 65536) text.append(buf, n);
        std::fclose(f);
        const int read = etfdesk::ReadBenefitText(text, m_values);
        if (read < 2 * kCount)
            ETF_LOG(ETF_LOG_WARNING, "费用数据不完整,读到%d项,其余保持不变,%s", read, m_path.c_str());
        ok = read > 0;
    }
    m_lock.WriteUnlock();
    return ok;
}

bool CBenefitDataMgr::Write() {
    // Saves of both markets arrive together on two workers: they share the side file, so they take
    // turns, and the later one writes the values of both.
    std::lock_guard<std::mutex> file(m_fileLock);
    m_lock.ReadLock();
    const std::string text = etfdesk::WriteBenefitText(m_values);
    m_lock.ReadUnlock();
    if (m_path.empty()) {
        ETF_LOG(ETF_LOG_WARNING, "写入费用数据失败,%s", m_path.c_str());
        return false;
    }
    // The Data folder may not exist yet; the whole text takes the old file's place at once, so a failed
    // write never leaves half a fee table behind.
    const size_t slash = m_path.find_last_of("\\/");
    if (slash != std::string::npos) ::CreateDirectoryA(m_path.substr(0, slash).c_str(), nullptr);
    const bool ok = KrReplaceFile(m_path.c_str(), text.data(), text.size());
    if (!ok) {
        ETF_LOG(ETF_LOG_WARNING, "写入费用数据失败,%s", m_path.c_str());
    }
    return ok;
}

bool CBenefitDataMgr::GetBenefit(int market, float values[kCount]) {
    if (market != 0 && market != 1) {
        ETF_LOG(ETF_LOG_WARNING, "错误的市场类型, nType = %d", market);
        return false;
    }
    m_lock.ReadLock();
    std::memcpy(values, m_values[market], sizeof m_values[market]);
    m_lock.ReadUnlock();
    return true;
}

bool CBenefitDataMgr::SetBenefit(int market, const float values[kCount], bool save) {
    if (market != 0 && market != 1) {
        ETF_LOG(ETF_LOG_WARNING, "错误的市场类型, nType = %d", market);
        return false;
    }
    m_lock.WriteLock();
    std::memcpy(m_values[market], values, sizeof m_values[market]);
    m_lock.WriteUnlock();
    if (save) CMsgHub::GetInstance()->Post(MSG_SAVE_DATA, (WPARAM)market, 0);
    return true;
}
