// A server entry of a site list made from a site record, shared by the login dialog and the
// multi-account login so that both build the same entries from the same site files.
#include "KrShellFiles.h"

#include <string.h>

namespace {

// At most 19 bytes of a fixed text field (which may lack its terminator) into a 20-byte field.
void CopyField(char (&dst)[20], const char (&src)[20]) {
  memset(dst, 0, sizeof dst);
  memcpy(dst, src, strnlen(src, sizeof src - 1));
}

}  // namespace

KR_struSiteEntry KrSiteEntryFromRecord(const KR_struSiteRecord& rec, int nKind) {
  KR_struSiteEntry e;
  memset(&e, 0, sizeof e);
  CopyField(e.szAddress, rec.szAddress);
  e.nPort = rec.nPort;
  e.cMarker = '1';
  e.nKind = nKind;
  CopyField(e.szName, rec.szSiteName);
  CopyField(e.szSiteName, rec.szSiteName);
  CopyField(e.szSecond, rec.szSecond);
  return e;
}
