// KrEtfBenefit.h - the desk's fee table: twelve cost parameters per market (0 Shenzhen, 1 Shanghai),
// kept in "<program folder>\Data\benefit.cfg", read once by the data thread and written after every
// change (MSG_SAVE_DATA with the market asks the data thread to write).
#pragma once
#include <mutex>
#include <string>

#include "KrEtfPricing.h"
#include "KrEtfThreads.h"

class CBenefitDataMgr {
public:
    enum { kCount = etfdesk::kFeeCount };
    // The file under the program folder.
    CBenefitDataMgr();
    // Another file (tests); "" is no file.
    explicit CBenefitDataMgr(const std::string& path);

    // Reads both markets; a missing file leaves the values, a short or garbled one keeps what it
    // could not read (logged). False when nothing was read.
    bool Read();
    // Rewrites the file with both markets; false (logged) when it cannot.
    bool Write();
    // Copies the market's twelve values; another market copies nothing (logged) and gives false.
    bool GetBenefit(int market, float values[kCount]);
    // Takes the market's values and, with save, posts MSG_SAVE_DATA with the market (a caller that writes the
    // file itself, to tell the trader when it cannot, passes false); another market is refused.
    bool SetBenefit(int market, const float values[kCount], bool save = true);
    const std::string& GetPath() const { return m_path; }

    CBenefitDataMgr(const CBenefitDataMgr&) = delete;
    CBenefitDataMgr& operator=(const CBenefitDataMgr&) = delete;

private:
    CRWLock m_lock;
    std::mutex m_fileLock;  // one writer of the file at a time (each save request runs on a hub worker)
    std::string m_path;
    float m_values[2][kCount];
};
