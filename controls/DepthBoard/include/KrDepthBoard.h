// DepthBoard: the price board CKRWnd_BSHQ, a child window that shows one stock's book - up to ten ask
// levels over the latest price and up to ten bid levels under it, each with its price and its volume in
// lots, and the quote time at the bottom. It subscribes its instrument at the market data layer, reads the
// snapshot every 300 ms and repaints only when the quote time moved; a click on a row posts the owner's
// message with the snapshot's address and the price kind of the row.
//
// Rows: 0-9 the asks of levels 10 down to 1, 10 the latest price, 11-20 the bids of levels 1 to 10.
// Price kinds: an ask of level n is n - 1, the latest price 1002, a bid of level n is n + 9.
#pragma once
#include "KrAfx.h"
#include "KrExport.h"
#include "KrMarketCodes.h"

#include <stddef.h>
#include <stdint.h>

#ifdef DEPTHBOARD_BUILD
#define DEPTHBOARD_API KR_DLL_EXPORT
#else
#define DEPTHBOARD_API KR_DLL_IMPORT
#endif

#define WM_KR_MARKETANSWER (WM_USER + 901)

enum {
  KR_BOARD_ROWS = 21,     // rows of the book
  KR_BOARD_LASTROW = 10,  // the latest-price row
  KR_BOARD_PRICEKIND_LAST = 1002,
};

// One row of the book as the board shows it.
struct KR_BoardRow {
  const char* label;  // "卖⑩" .. "最新" .. "买⑩" (GBK)
  int32_t price;      // 1/10000 yuan
  int64_t volume;     // shares
  int kind;           // price kind posted on a click
};

// Colour classes of a price against the previous close.
enum KR_BoardPriceClass { KR_PRICE_EQUAL = 0, KR_PRICE_UP = 1, KR_PRICE_DOWN = 2 };

// The board's colours of one style (0 dark, 1 light).
struct KR_BoardPalette {
  COLORREF back, label, frame, up, down, equal, volume, line;
};

// ---- the board's rules, without a window
// Row index of the book (0..20) from the snapshot; false for an index outside the book.
DEPTHBOARD_API bool KR_BoardRowAt(const CKRDCM_struStockMarketData& snap, int index, KR_BoardRow& row);
// Whether row index shows with this many levels a side (1..10).
DEPTHBOARD_API bool KR_BoardRowShown(int index, int levels);
// "%.nf" of value / 10000 with the record's decimal places (3 when not positive); empty when value <= 0.
DEPTHBOARD_API void KR_BoardPriceText(char* out, size_t cap, int32_t value, int decimals);
// Compared as unsigned values, as the feed's prices are.
DEPTHBOARD_API KR_BoardPriceClass KR_BoardPriceClassOf(int32_t value, int32_t preClose);
// Lots, rounded half up: (shares + 50) / 100; empty below one share.
DEPTHBOARD_API void KR_BoardVolumeText(char* out, size_t cap, int64_t shares);
// HHMMSSmmm as "hh:mm:ss.mmm" (hours padded with a space).
DEPTHBOARD_API void KR_BoardTimeText(char* out, size_t cap, int32_t t);
DEPTHBOARD_API const KR_BoardPalette& KR_BoardPaletteOf(int style);

// The market data calls every board makes; null puts back the layer's own exports.
DEPTHBOARD_API void KR_DepthBoardSetMarketCalls(const KR_MarketCalls* calls);

class DEPTHBOARD_API CKRWnd_BSHQ : public CWnd {
 public:
  CKRWnd_BSHQ();
  ~CKRWnd_BSHQ() override;

  // Shows an instrument; an empty code clears the board. handle is the market server's, unless fixed.
  void SetStockCode(char* code, int market, HWND notify, UINT notifyMsg, int handle);
  // A non-zero handle becomes the server handle for good. 0.
  int OnSetMarketID(int handle);
  // 1..10 levels a side, repainted at once; other values are ignored.
  void OnSetBSHandicapNum(int levels);
  // 0 dark, 1 light; other values change nothing.
  void SetPrcHQ_Style(int style);

  // What the owner and tests read back.
  const CKRDCM_struStockMarketData& GetSnapshot() const { return m_snap; }
  int GetLevels() const { return m_levels; }
  int GetStyle() const { return m_style; }
  int GetServerHandle() const { return m_handle; }
  int GetHoverRow() const { return m_hover; }
  // The rectangle row index was last painted in; empty when it was not painted.
  CRect GetRowRect(int index) const;
  long GetPaintCount() const { return m_paints; }

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg LRESULT OnMarketAnswer(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void Subscribe();
  bool ReadSnapshot();
  int RowAt(CPoint point) const;
  void PostPick(CPoint point);

  CKRDCM_struStockMarketData m_snap;
  CKRDCM_struStockMarketData m_prev;
  CKRDCM_struStockMarketCode m_codeRec;
  char m_code[16];
  int m_market;
  int m_handle;
  bool m_handleFixed;
  HWND m_notify;
  UINT m_notifyMsg;
  RECT m_rows[24];
  int m_hover;
  int m_levels;
  int m_style;
  KR_BoardPalette m_pal;
  CFont m_font;
  CRect m_lastClient;
  char* m_readBuf;  // the read's buffer, kept for the board's life
  int m_readBytes;
  long m_paints;
};
