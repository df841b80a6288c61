// The function-number table's exports.
#include <algorithm>
#include <cstring>

#include "JournalFuncTable.h"
#include "TradeJournal.h"

using namespace kr::journal;

// Answers lookups by function number from the journal's function table, copying a name into the
// caller's buffer and handing the table's other results back unchanged.
int TRADEJOURNALBASE_GetFuncNameByID(int functionNo, char* buffer, int size) {
    if (buffer == nullptr || size < 1) return 0;
    std::memset(buffer, 0, static_cast<size_t>(size));
    const char* name = FuncName(functionNo);
    // At most size - 1 bytes are copied, so a zeroed byte ends the text; with size 4, a
    // six-character name keeps three.
    std::memcpy(buffer, name, std::min(std::strlen(name), static_cast<size_t>(size - 1)));
    return 0;
}

int TRADEJOURNALBASE_GetReqSizeByFuncID(int functionNo) { return FuncReqSize(functionNo); }

int TRADEJOURNALBASE_GetAnsSizeByFuncID(int functionNo) { return FuncAnsSize(functionNo); }

int TRADEJOURNALBASE_GetFuncTypeByID(int functionNo) { return FuncKind(functionNo); }

int TRADEJOURNALBASE_GetReqDetailByID(int functionNo, char* record, char* buffer, int size) {
    return FuncDetail(functionNo, record, buffer, size);
}
