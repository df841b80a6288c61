// OrderKitCore: the rules the order windows share, as pure functions without windows, so every window
// that links OrderKit gets the same answers and a table test covers them once (also on the host under the
// sanitizers). Portable: no Windows header. Colours are 0x00BBGGRR values, as the windows' COLORREF.
//
// Trade buttons: the picture of the four-state strip (0 normal, 1 hover, 2 pressed, 3 disabled look) for
// the button's state, and the colour of the trade texts.
#pragma once

#include <stdint.h>

struct KrTradeButtonPicture {
  int nIndex;         // 0..3: the frame of the strip (or of the selected image)
  bool bHighlighted;  // the trade texts take the highlight colour
};

// The picture for a state: the disabled look wins, then held down, then pressed (both highlighted), then
// the hover (highlighted), else the normal picture.
KrTradeButtonPicture KrTradeButtonPick(bool disabledLook, bool heldDown, bool pressed, bool hover);

enum { KR_TRADE_SIDE_CAPTION = -1, KR_TRADE_SIDE_BUY = 1, KR_TRADE_SIDE_SELL = 2 };

// The colour of the trade texts: the side's own while selected (buy red 0x0000FF, any other side green
// 0x008000), else the highlight colour of a highlighted picture, else the normal colour.
uint32_t KrTradeButtonTextColour(int side, bool selected, bool highlighted, uint32_t highlight, uint32_t normal);
