// The table of trade function numbers: name, request and answer record sizes, kind, and the one-line
// detail text of a request record. Pure lookups; no state; any thread.
#pragma once

namespace kr {
namespace journal {

// Kinds of function.
enum {
    kFuncUnknown = 0,
    kFuncTrade = 1,  // orders, cancels, transfers, repayments, automatic-exercise changes
    kFuncQuery = 2,  // queries and information requests
    kFuncLogin = 3,  // login, logout, information, bill confirmation
};

// The text shown in a detail text in place of a password.
constexpr const char* kMaskedPassword = "******";

// Name of a function number (GBK in the Windows build); empty for a number not in the table.
const char* FuncName(int functionNo);
int FuncReqSize(int functionNo);
int FuncAnsSize(int functionNo);
int FuncKind(int functionNo);
// Number of rows of the table and the number of row i (ascending), for tests and readers.
int FuncCount();
int FuncNumberAt(int i);

// Formats the detail text of a request record into buffer (size bytes): the whole buffer is zeroed, then
// at most size - 1 bytes of the text are copied. Texts of the record are read within the record size of the
// table. -1 for a null record or buffer or a size below 1 (nothing written), else 0.
int FuncDetail(int functionNo, const char* record, char* buffer, int size);

// Replaces the password fields of a request record (size bytes) by "******", zero-filled to the end of
// each field. Returns the number of fields masked.
int MaskPasswords(int functionNo, char* record, int size);

}  // namespace journal
}  // namespace kr
