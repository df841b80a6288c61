// What the window tests of the account service kit's users share: the kit's message boxes answered with OK
// and their texts kept, and the kit's account reader bound to one that hides a trade type's accounts (a user
// who has not logged in that kind of account) until the real reader is bound back. Header only.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "KrAccountServiceKit.h"

namespace krservicetest {

// Install Answer with AfxSetModalAnswerer, keeping the answerer before in Prev(); a test's own answerer may
// call Take first and handle other modals itself.
struct ServiceBoxes {
  static std::vector<std::string>& Seen() {
    static std::vector<std::string> v;
    return v;
  }
  static AFX_MODAL_ANSWERER& Prev() {
    static AFX_MODAL_ANSWERER p = nullptr;
    return p;
  }
  // Keeps the text of a kit message box and answers it with OK; false for any other modal.
  static bool Take(const AFX_MODAL_REQUEST* r, INT_PTR* result) {
    if (r->nKind != AFX_MODAL_DIALOG || r->nType != KR_IDD_SERVICE_MESSAGE || !r->pWnd) return false;
    Seen().push_back((LPCSTR) static_cast<CKRDialog_MessageBox*>(r->pWnd)->m_strText);
    *result = IDOK;
    return true;
  }
  static BOOL Answer(const AFX_MODAL_REQUEST* r, INT_PTR* result) {
    if (Take(r, result)) return TRUE;
    return Prev() ? Prev()(r, result) : FALSE;
  }
  static int Count(const std::string& text) {
    int n = 0;
    for (const std::string& s : Seen()) n += s == text;
    return n;
  }
};

// Bind binds a reader that reads through the real one, then lets Edit change what it read (drop accounts, or
// rows of them); Restore binds the real one back (call it in TearDown too: it does nothing when nothing is
// bound).
struct EditedAccounts {
  typedef void (*Edit)(std::vector<KrServiceAccountEntry>* accounts);
  static void Bind(Edit edit) {
    if (!Real().ReadAccounts) Real() = KR_ServiceKitBound();
    EditOf() = edit;
    KR_ServiceKitCalls calls = Real();  // the layer's state call kept
    calls.ReadAccounts = &Read;
    KR_BindServiceKit(calls);
  }
  static void Restore() {
    if (Real().ReadAccounts) KR_BindServiceKit(Real());
    Real() = KR_ServiceKitCalls{nullptr};
  }

 private:
  static KR_ServiceKitCalls& Real() {
    static KR_ServiceKitCalls c = {nullptr};
    return c;
  }
  static Edit& EditOf() {
    static Edit e = nullptr;
    return e;
  }
  static bool Read(std::vector<KrServiceAccountEntry>* out) {
    if (!Real().ReadAccounts || !Real().ReadAccounts(out)) return false;
    if (EditOf()) EditOf()(out);
    return true;
  }
};

// Hide binds a reader that leaves out the accounts of the trade type; Restore binds the real one back (call
// it in TearDown too: it does nothing when nothing is hidden).
struct HiddenAccounts {
  static void Hide(int tradeType) {
    Kind() = tradeType;
    EditedAccounts::Bind(&Drop);
  }
  static void Restore() { EditedAccounts::Restore(); }

 private:
  static int& Kind() {
    static int k = 0;
    return k;
  }
  static void Drop(std::vector<KrServiceAccountEntry>* out) {
    std::vector<KrServiceAccountEntry> kept;
    for (KrServiceAccountEntry& e : *out)
      if (e.kind != Kind()) kept.push_back(std::move(e));
    *out = std::move(kept);
  }
};

}  // namespace krservicetest
