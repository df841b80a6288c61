// The window that owns the builder's test grids and records what they post and notify, and the fixture
// that makes it.
#pragma once
#include <string>
#include <vector>

#include "GridBox.h"
#include "KrComboBuilderGrids.h"
#include "KrWindowTest.h"

const UINT kComboGridId = 4401;

struct ComboPosted {
  UINT msg;
  WPARAM w;
  LPARAM l;
};

struct ComboEnded {
  int row, col;
  std::string text;
  LPARAM key;
};

class CComboHostWnd : public CWnd, public IKrStrategyKindSource {
 public:
  int kind = 1;  // the strategy kind the builder window would answer
  int CurrentStrategyKind() const override { return kind; }
  std::vector<ComboPosted> posted;  // WM_USER .. WM_USER + 0x7FFF, and the hand-on messages the tests watch
  std::vector<ComboEnded> ended;    // GVN_ENDLABELEDIT from the grid
  std::vector<UINT> watched;        // other messages recorded in posted
  std::vector<UINT> swallowed;      // recorded and not handed to the default handling
  int drained = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnEndEdit(NMHDR* p, LRESULT* r);
  afx_msg LRESULT OnDrain(WPARAM, LPARAM);
  LRESULT quantityAnswer = 0;
  std::string quantityText;  // what WM_USER+403 pointed at when it arrived
  DECLARE_MESSAGE_MAP()
};

// A record grid of leg rows whose columns hold the builder's cells.
class CComboTestGrid : public CKR_GridCtrlExt {
 public:
  // One column per entry: title, width, cell class (null: plain), editable.
  struct Column {
    const char* title;
    int width;
    CRuntimeClass* cls;
    BOOL edit;
    int offset = 40;  // the field shown: the name (empty in the tests' legs) unless another is given
  };
  BOOL Make(CWnd* parent, const CRect& rc, const std::vector<Column>& columns);
  void SetLegs(std::vector<krbuilder::KR_struLegGridRow>& legs);
};

class ComboHostTest : public KrWindowTest {
 public:
  CComboHostWnd host;
  // Handles everything queued so far, and what that queued in turn.
  void Drain();
  void PressAt(HWND h, CPoint p);
  // The centre of a rectangle.
  static CPoint Mid(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
  // Messages of one number posted so far.
  std::vector<ComboPosted> PostedOf(UINT msg) const;
  static krbuilder::KR_struLegGridRow Leg(int64_t quantity, int mode, int64_t price, int four, int side = 0);
  // Writes a screenshot of w under the kit's shot folder, named name.png.
  static std::string Shot(HWND w, const char* name);

 protected:
  void SetUp() override;
  void TearDown() override;
};
