// A small fee text of the ETF desk's pricing, read with that library's flags: the number prints' self-tests add
// stream prints to it.
#include <sstream>
#include <string>

#include "KrEtfPricing.h"

namespace etfdesk {

std::string WriteQuickFeeText(const float (&markets)[2][kFeeCount]) {
    std::ostringstream os;
    os << kFeeCount << ' ' << (markets[0][0] > 0 ? "y" : "n");
    return os.str();
}

}  // namespace etfdesk
