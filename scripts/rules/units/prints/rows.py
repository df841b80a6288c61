# The number prints' hurried edits, each of which the check must refuse (scripts/rules/selftest.py).
AX = "windows/ExerciseDesk/src/KrQuickAxPrint.cpp"
AX_DDX = "  DDX_Text(pDX, KR_IDC_AX_AGREEMENT, m_strAgreement);\n"
AX_INIT = "  m_nStrategy = 1;\n"
FEE = "windows/EtfDesk/core/src/KrQuickFee.cpp"
FEE_OS = "    std::ostringstream os;\n"
# A header of the small tree's unit, and the same header with a raw print, put where the unit now finds it first.
FEE_H_PRINT = ("#pragma once\n#include <ostream>\ninline void KrFeeOut(std::ostream& os, double v) { os << v; }\n"
               "inline double KrFeeOf(double v) { return v * 2; }\n")


def after(anchor, text):
    return (anchor, anchor + text)


ROWS = [
    # A cached reading must not hold once a header that the unit includes by name is shadowed.
    ("a header named as one the unit reads, in a search folder tried before it",
     {"include/KrFee.h": (None, FEE_H_PRINT)}, "tree"),
    ("a header named as one the unit reads, beside the file that includes it",
     {"lib/Fee/src/KrFee.h": (None, FEE_H_PRINT)}, "tree"),
    ("a stream's << of an auto local holding a double", {
        FEE: after(FEE_OS, "    auto perLot = markets[0][1] * 100.0;\n    os << perLot;\n")}),
    ("a stream's << of a call returning a double", {
        FEE: after(FEE_OS, "    os << \"fee \" << LineTransferFee(100, markets[0][0]);\n")}),
    ("a stream's << of total / lines (a double over an int)", {
        FEE: after(FEE_OS, "    const double total = markets[0][0];\n    const int lines = kFeeCount;\n"
                           "    os << total / lines << \"\\r\\n\";\n")}),
    ("a raw-number marker that would cover the next statement too", {
        FEE: after(FEE_OS, "    os << markets[0][0];  // raw-number: the fee file keeps the full value\n"
                           "    os << markets[1][0];\n")}),
    ("std::defaultfloat after std::fixed in the same chain", {
        FEE: after(FEE_OS, "    os.precision(2);\n    os << std::fixed << markets[0][0] << std::defaultfloat"
                           " << markets[1][0];\n")}),
    ("unsetf of std::ios::fixed after a fixed precision", {
        FEE: after(FEE_OS, "    os << std::fixed;\n    os.precision(2);\n    os.unsetf(std::ios::fixed);\n"
                           "    os << markets[1][0];\n")}),
    ("a stream's << with std::fixed and no precision", {
        FEE: after(FEE_OS, "    os << std::fixed << markets[1][0];\n")}),
    ("a stream's << through a macro of the file", {
        FEE: after(FEE_OS, "#define KR_PUT_FEE(v) os << (v) << ' '\n    KR_PUT_FEE(markets[1][1] * 2);\n")}),
    ("DDX_Text of a double", {
        AX: after(AX_DDX, "  double rate = m_nStrategy / 4.0;\n  DDX_Text(pDX, KR_IDC_AX_NAME, rate);\n")}),
    ("std::to_wstring of a double", {
        AX: after(AX_INIT, "  const std::wstring half = std::to_wstring(m_nStrategy * 0.5);\n  (void)half;\n")}),
    ("an unqualified to_string of a double", {
        AX: after(AX_INIT, "  using namespace std;\n  const string half = to_string(m_nStrategy * 0.5);\n"
                           "  SetDlgItemText(KR_IDC_AX_NAME, half.c_str());\n")}),
    ("std::to_chars of a double without a precision", {
        FEE: ("#include <sstream>\n", "#include <sstream>\n#include <charconv>\n\nstatic int FeeChars(char* b, "
                                     "double v) { return int(std::to_chars(b, b + 32, v).ptr - b); }\n")}),
    ("a split format literal (\"%\" \"g\")", {
        AX: after(AX_INIT, "  CString rate;\n  rate.Format(\"%\" \"g\", m_nStrategy / 4.0);\n"
                           "  SetDlgItemText(KR_IDC_AX_NAME, rate);\n")}),
    ("a format held in a macro", {
        AX: after(AX_INIT, "#define KR_RATE_FORMAT \"%\" \"f\"\n  CString rate;\n"
                           "  rate.Format(KR_RATE_FORMAT, m_nStrategy / 4.0);\n")}),
    ("a format held in a local", {
        AX: after(AX_INIT, "  const char* fmt = m_nStrategy > 1 ? \"%.2f\" : \"%f\";\n  CString rate;\n"
                           "  rate.Format(fmt, m_nStrategy / 4.0);\n")}),
    ("\"%g\" in settings/", {
        "settings/SettingsVault/src/KrQuickForm.cpp": ('"%.2f"', '"%g"')}),
    ("\"%g\" in engines/", {
        "engines/EtfLedger/src/KrQuickPos.cpp": after(
            "int KrQuickPosName(char (&name)[64], const char* folder, int day) {\n",
            "  char rate[32];\n  std::snprintf(rate, sizeof rate, \"%g\", day / 100.0);\n")}),
    ("\"%e\" in a platform helper", {
        "platform/SheetBook/src/KrQuickNumber.cpp": ('"%.9e"', '"%e"')}),
    ("\"%.4g\", \"%10f\" and \"%lf\" (a precision on %g, a width without one)", {
        AX: after(AX_INIT, "  char text[64];\n  std::snprintf(text, sizeof text, \"%.4g|%10f|%lf\", m_nStrategy / 4.0, "
                           "m_nStrategy / 3.0, m_nStrategy / 2.0);\n")}),
    ("_gcvt", {
        AX: after(AX_INIT, "  char half[32];\n  _gcvt(m_nStrategy * 0.5, 6, half);\n")}),
    ("a marker two lines above the print", {
        AX: after(AX_INIT, "  // raw-number: a log line\n  char text[64];\n"
                           "  std::snprintf(text, sizeof text, \"%f\", m_nStrategy / 4.0);\n")}),
]
