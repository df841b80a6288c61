// The trade buttons' rules by table: the picture for every combination of the four state flags, and the
// text colour for each side, selection and highlight.
#include <gtest/gtest.h>

#include "KrOrderKitCore.h"

TEST(TradeButtonRules, PictureForEveryState) {
  // Index bits: 8 disabled look, 4 held down, 2 pressed, 1 hover.
  const struct {
    int picture;
    bool highlighted;
  } want[16] = {
      {0, false}, {1, true},  {2, true},  {2, true},  // none, hover, pressed, pressed + hover
      {2, true},  {2, true},  {2, true},  {2, true},  // held down wins over the mouse
      {3, false}, {3, false}, {3, false}, {3, false}, {3, false}, {3, false}, {3, false}, {3, false},
  };
  for (int bits = 0; bits < 16; ++bits) {
    KrTradeButtonPicture p = KrTradeButtonPick(bits & 8, bits & 4, bits & 2, bits & 1);
    EXPECT_EQ(p.nIndex, want[bits].picture) << bits;
    EXPECT_EQ(p.bHighlighted, want[bits].highlighted) << bits;
  }
}

TEST(TradeButtonRules, TextColour) {
  const uint32_t hi = 0x0A0AA7, normal = 0x472D0D;
  const struct {
    int side;
    bool selected, highlighted;
    uint32_t colour;
  } cases[] = {
      {KR_TRADE_SIDE_BUY, true, false, 0x0000FF}, {KR_TRADE_SIDE_BUY, true, true, 0x0000FF},
      {KR_TRADE_SIDE_SELL, true, true, 0x008000}, {7, true, false, 0x008000},  // any other side draws as sell
      {KR_TRADE_SIDE_BUY, false, true, hi},       {KR_TRADE_SIDE_SELL, false, true, hi},
      {KR_TRADE_SIDE_SELL, false, false, normal}, {KR_TRADE_SIDE_BUY, false, false, normal},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KrTradeButtonTextColour(c.side, c.selected, c.highlighted, hi, normal), c.colour)
        << c.side << " " << c.selected << " " << c.highlighted;
}
