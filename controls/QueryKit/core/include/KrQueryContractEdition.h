// The contract-list edition of the query list (the contract list window and the risk alert window): its own
// owner cell texts for the codes 31201-31214, without colours, and its right-click menu. The deck's formats
// (KrQueryKitCore.h) are a separate table. Portable; CKR_ListQueryTrade calls these when the edition is on.
#pragma once

#include <vector>

#include "KrQueryKitCore.h"

namespace krquery {

enum { kFirstEditionCode = 31201, kLastEditionCode = 31214, kCmdEditionRefresh = 32501 };
// The list kinds of the edition's windows: the contract list and the risk alerts.
enum { kEditionContractKind = 8, kEditionRiskKind = 4 };

// Formats one cell of the codes 31201-31214 in the contract-list edition: the value lies at offset with
// length bytes of the record (recordSize bytes; a value that does not fit reads as zeros). The text only,
// never a colour. False for any other code: the list formats that cell itself.
bool FormatContractEditionCell(int code, const char* record, int recordSize, int offset, int length, Cell& out);

// The edition's right-click menu: "复制" (32500), then "刷新" (32501) for the list kinds that refresh in this
// edition (8, the contract list; 4, the risk alerts).
std::vector<MenuItem> ContractEditionMenu(int kind);

}  // namespace krquery
