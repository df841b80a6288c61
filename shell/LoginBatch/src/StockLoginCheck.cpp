// The stock login check every window that opens or feeds the stock trade window runs first (the main frame
// before it opens the window, the window itself before it takes a code from another window): a logged-in
// stock account passes; without one a tip offers the multi-account login, and the check passes when a stock
// account is logged in afterwards. A stock server that is not ready and carries no logged-in account is ended
// (a session that is only reconnecting is kept). An account that was logged in when asked passes while its
// link reconnects: the stock window opens and follows its link, rather than nothing opening without a word.
#include "KrAccountStore.h"
#include "KrLoginBatch.h"
#include "KrShellWidgets.h"

extern "C" LOGINBATCH_API int KR_CheckStockAccountLogin() {
  CKRZIVeravServerAccountInfo* list = nullptr;
  int n = 0;
  if (KR_ZIVeravGetServerAccoutInfo(list, n, 0) == -1) return 0;
  int logged = 0;
  for (int i = 0; i < n; ++i)
    if (list[i].nKind == KRZIVERAV_STOCK) {
      logged = list[i].nLoginCount != 0 ? 1 : 0;
      break;
    }
  KR_ZIVeravFreeAccountInfo(list, n);
  if (logged == 0) {
    CKR_OperTip_Dlg tip;
    tip.SetTipText("账户未登录，请先登录股票账户");
    if (tip.DoModal() != IDOK) return 0;
    KR_Multi_Login();
  }
  n = 0;
  if (KR_ZIVeravGetServerAccoutInfo(list, n, 0) == -1) return 0;
  int answer = 0;
  for (int i = 0; i < n; ++i)
    if (list[i].nKind == KRZIVERAV_STOCK) {
      int state = 0;
      const int rc = KR_ZIVeravGetServerState(list[i].nServerId, state);
      // A connection that carries a logged-in account is never ended here.
      if (rc != -1 && state == 1 && list[i].nLoginCount != 0)
        answer = 1;
      else if (rc != -1 && state != 1 && list[i].nServerId != 0 && list[i].nLoginCount == 0)
        KR_ZIVeravEndServer(list[i].nServerId);
      break;
    }
  KR_ZIVeravFreeAccountInfo(list, n);
  return answer != 0 ? answer : logged;
}
