// The small lock pane's code (KrQuickLock.h).
#include "KrQuickLock.h"

void CKrQuickLockPane::Ask() {
  if (m_bAsked) return;
  m_bAsked = true;
}
