// The trade buttons' picture and text colour choice. See KrOrderKitCore.h.
#include "KrOrderKitCore.h"

// The order of the tests is the priority: the disabled look beats pressing, and pressing beats
// hovering.
KrTradeButtonPicture KrTradeButtonPick(bool disabledLook, bool heldDown, bool pressed, bool hover) {
  if (disabledLook) return {3, false};
  if (heldDown || pressed) return {2, true};
  if (hover) return {1, true};
  return {0, false};
}

// Selection overrides highlighting, and any side other than buy takes the second colour.
uint32_t KrTradeButtonTextColour(int side, bool selected, bool highlighted, uint32_t highlight, uint32_t normal) {
  if (selected) return side == KR_TRADE_SIDE_BUY ? 0x0000FFu : 0x008000u;
  return highlighted ? highlight : normal;
}
