// The skin controls against a recording owner and on real hosts: the text field with its live editor,
// the select box, the drop-down menu and the skin chooser; screenshots of each for people to look at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KrSkinWidgets.h"
#include "KrWindowTest.h"
#include "SkinTestUtil.h"

namespace {

using skin_test::Owner;
using skin_test::RecordingWnd;
using skin_test::Shot;

// gtest builds a new fixture for each test, so gdip is constructed before the test body and
// destroyed after the body's locals, among them the controls and GDI+ fonts made there.
class SkinWidgets : public KrWindowTest {
 protected:
  KrGdipScope gdip;
};

// ---- text field

const CRect kField(10, 10, 210, 36);
// With an 18-pixel button in kField the text area is x 16 to 189 and the button x 190 to 208, so
// the first two points lie well inside their parts and the third misses the field.
const CPoint kOnText(50, 22), kOnButton(199, 23), kOutside(400, 300);

// One text field on a hidden host window, with an owner that records what it reports. The tests
// call the field's Route methods directly, so no mouse message has to pass through the host. The
// flags choose password masking, the disabled state and whether there is a drop button.
struct Field {
  RecordingWnd host;
  Owner owner;
  CEditEx* edit = nullptr;
  Field(BOOL password, BOOL disabled, BOOL button) {
    EXPECT_TRUE(host.Make({}));
    edit = new CEditEx(host.m_hWnd, &owner, 2901, "", password, TRUE, disabled, kField);
    EXPECT_TRUE(edit->SetBkImage("PNG"));
    if (button) {
      EXPECT_TRUE(edit->SetButtonImage("PNG"));
    }
    // The rectangle is given again after the images, because the button frame's size takes part in
    // the layout.
    edit->SetRect(kField);
  }
  // The field goes first: an open editor is a child window of the host and would be destroyed with
  // it while the field still held it. The owner, being a member, outlives both steps.
  ~Field() {
    delete edit;
    host.DestroyWindow();
  }
  // The move comes first, as with a real mouse, so the field has its hover state before the press.
  void Click(CPoint pt) {
    edit->RouteMouseMove(0, pt);
    edit->RouteLButtonDown(0, pt);
    edit->RouteLButtonUp(0, pt);
  }
  // SendMessage returns after the character has been handled, so the text can be checked right
  // after the call. The cast to BYTE keeps a character above 0x7F from being sign-extended in the
  // wParam. A failed ASSERT here leaves only this helper, not the calling test.
  void Type(const char* s) {
    ASSERT_NE(edit->GetEditor(), nullptr);
    for (const char* p = s; *p; ++p) ::SendMessageA(edit->GetEditor()->m_hWnd, WM_CHAR, (BYTE)*p, 0);
  }
};

TEST_F(SkinWidgets, EditRectanglesFollowTheImages) {
  Field f(FALSE, FALSE, TRUE);
  // Button strip 156: four frames of 18 x 20.
  EXPECT_EQ(f.edit->GetTextRect(), KrEditTextRect(kField, 18));
  // The 20-pixel frame is centred in the 26-pixel field: 10 + (26 - 20) / 2 = 13. The right edge
  // is 210 - 2 = 208.
  EXPECT_EQ(f.edit->GetButtonRect(), CRect(190, 13, 208, 33));
  Field plain(FALSE, FALSE, FALSE);
  // Without a button the text runs to 210 - 3 = 207.
  EXPECT_EQ(plain.edit->GetTextRect(), CRect(16, 14, 207, 32));
}

// The press flips the dropped state and the release only adds its report. Code 1 is a press and 2
// a release, and the wParam 1 names the drop button. Button states seen here are 0 for normal, 1
// for hovered and 2 for dropped.
TEST_F(SkinWidgets, EditDropButtonTogglesAndReports) {
  Field f(FALSE, FALSE, TRUE);
  f.edit->RouteMouseMove(0, kOnButton);
  EXPECT_EQ(f.edit->GetButtonState(), 1);
  EXPECT_TRUE(f.edit->IsHover());
  f.owner.log.clear();
  f.edit->RouteLButtonDown(0, kOnButton);
  EXPECT_EQ(f.edit->GetButtonState(), 2);
  EXPECT_TRUE(f.edit->IsDropped());
  f.edit->RouteLButtonUp(0, kOnButton);
  EXPECT_EQ(f.edit->GetButtonState(), 2);
  EXPECT_EQ(f.owner.Reports(), "c1w1 c2w1");
  // The drop button does not start an edit; only the text area does.
  EXPECT_EQ(f.edit->GetEditor(), nullptr);
  // While dropped the look stays, wherever the mouse goes, and PointTest says no change.
  f.edit->RouteMouseMove(0, kOutside);
  EXPECT_EQ(f.edit->GetButtonState(), 2);
  EXPECT_FALSE(f.edit->PointTest(kOnText));
  f.edit->RouteMouseMove(0, kOnButton);
  f.edit->RouteLButtonDown(0, kOnButton);
  f.edit->RouteLButtonUp(0, kOnButton);
  EXPECT_FALSE(f.edit->IsDropped());
  // The second press closed the drop while the mouse was still on the button, so the look falls
  // back to hovered, not to normal.
  EXPECT_EQ(f.edit->GetButtonState(), 1);
  EXPECT_EQ(f.owner.Reports(), "c1w1 c2w1");
  // PointTest: over the button at state 0, or off it at any other state.
  f.edit->RouteMouseMove(0, kOnText);
  EXPECT_EQ(f.edit->GetButtonState(), 0);
  // PointTest answers whether a move to the point would change the button's look, without changing
  // it: the state is still 0 for the next check.
  EXPECT_TRUE(f.edit->PointTest(kOnButton));
  EXPECT_FALSE(f.edit->PointTest(kOnText));
  // ResetDrop clears the dropped look and the hover and says so once.
  f.edit->RouteMouseMove(0, kOnButton);
  f.edit->RouteLButtonDown(0, kOnButton);
  // The mouse is still over the button and no release was sent, yet the state goes to 0. The
  // second call finds nothing dropped and returns FALSE.
  EXPECT_TRUE(f.edit->ResetDrop());
  EXPECT_FALSE(f.edit->IsDropped());
  EXPECT_EQ(f.edit->GetButtonState(), 0);
  EXPECT_FALSE(f.edit->ResetDrop());
}

// The editor is created by the press, not the release, as a child of the host. Reports from the
// text area carry wParam 2, where the drop button's carry 1.
TEST_F(SkinWidgets, EditTextAreaOpensTheEditorUnlessDisabled) {
  Field f(FALSE, FALSE, TRUE);
  f.edit->RouteMouseMove(0, kOnText);
  f.owner.log.clear();
  f.edit->RouteLButtonDown(0, kOnText);
  ASSERT_NE(f.edit->GetEditor(), nullptr);
  EXPECT_EQ(::GetDlgCtrlID(f.edit->GetEditor()->m_hWnd), 1111);
  EXPECT_EQ(::GetParent(f.edit->GetEditor()->m_hWnd), f.host.m_hWnd);
  f.edit->RouteLButtonUp(0, kOnText);
  EXPECT_EQ(f.owner.Reports(), "c1w2 c2w2");
  f.Type("abc");
  EXPECT_STREQ((LPCSTR)f.edit->GetText(), "abc");
  // GetText follows the live editor while GetTitle still holds the old value. A caller that needs
  // the current input during an edit must use GetText.
  EXPECT_STREQ((LPCSTR)f.edit->GetTitle(), "");  // the title follows at the end of the edit
  f.edit->EndEdit();
  EXPECT_EQ(f.edit->GetEditor(), nullptr);
  EXPECT_STREQ((LPCSTR)f.edit->GetText(), "abc");
  // A press on the drop button ends an open edit.
  f.Click(kOnText);
  ASSERT_NE(f.edit->GetEditor(), nullptr);
  f.Click(kOnButton);
  EXPECT_EQ(f.edit->GetEditor(), nullptr);

  // Disabling closes only the text area, which then neither opens an editor nor reports. The drop
  // button shows state 3 but still sends its press and release, so a value can be picked from a
  // list though not typed.
  Field off(FALSE, TRUE, TRUE);
  EXPECT_EQ(off.edit->GetButtonState(), 3);
  off.Click(kOnText);
  EXPECT_EQ(off.edit->GetEditor(), nullptr);
  EXPECT_EQ(off.owner.Reports(), "");
  off.edit->RouteMouseMove(0, kOnButton);
  off.edit->RouteLButtonDown(0, kOnButton);
  off.edit->RouteLButtonUp(0, kOnButton);
  EXPECT_EQ(off.owner.Reports(), "c1w1 c2w1");
  EXPECT_EQ(off.edit->GetEditor(), nullptr);
}

// During an edit GetText returns what is typed, and afterwards one asterisk per character.
// GetRealText gives the real text in both phases, so code that needs the password must not read
// GetText or GetTitle.
TEST_F(SkinWidgets, EditPasswordMaskAndRealText) {
  Field f(TRUE, FALSE, FALSE);
  f.Click(kOnText);
  ASSERT_NE(f.edit->GetEditor(), nullptr);
  EXPECT_EQ(f.edit->GetEditor()->GetPasswordChar(), '*');
  f.Type("s3c");
  EXPECT_STREQ((LPCSTR)f.edit->GetText(), "s3c");
  EXPECT_STREQ((LPCSTR)f.edit->GetRealText(), "s3c");
  f.edit->EndEdit();
  EXPECT_STREQ((LPCSTR)f.edit->GetText(), "***");
  EXPECT_STREQ((LPCSTR)f.edit->GetTitle(), "***");
  EXPECT_STREQ((LPCSTR)f.edit->GetRealText(), "s3c");
  // A new edit starts from the real text, never from the asterisks.
  f.Click(kOnText);
  EXPECT_STREQ((LPCSTR)f.edit->GetText(), "s3c");
  ::SendMessageA(f.edit->GetEditor()->m_hWnd, EM_SETSEL, 3, 3);
  // The selection was just set to 3, 3, which puts the caret behind "s3c" without selecting it, so
  // the x is appended.
  f.Type("x");
  f.edit->EndEdit();
  EXPECT_STREQ((LPCSTR)f.edit->GetRealText(), "s3cx");
  EXPECT_STREQ((LPCSTR)f.edit->GetText(), "****");
  // Text set from code is masked at once, with no edit in between: two characters show as two
  // asterisks.
  f.edit->SetText("12");
  EXPECT_STREQ((LPCSTR)f.edit->GetText(), "**");
  EXPECT_STREQ((LPCSTR)f.edit->GetRealText(), "12");
}

// -1 means no limit, and 0 means nothing can be typed. The 0 row matters because a standard edit
// control takes a limit of 0 as its default maximum, not as none allowed.
TEST_F(SkinWidgets, EditMaximumLengthHoldsInTheEditor) {
  const struct {
    int max;
    const char* typed;
    const char* kept;
  } cases[] = {{4, "123456", "1234"}, {-1, "123456", "123456"}, {0, "12", ""}, {1, "12", "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max);
    Field f(FALSE, FALSE, FALSE);
    // The limit is set before the click, since that click opens the editor. The text is then read
    // with the editor still open, which shows that the surplus is refused while typing and not cut
    // at the end.
    f.edit->m_nMaxLen = c.max;
    f.Click(kOnText);
    f.Type(c.typed);
    EXPECT_STREQ((LPCSTR)f.edit->GetText(), c.kept);
  }
}

// ---- select box

TEST_F(SkinWidgets, SelectBoxColourCellsReportTheirColour) {
  Owner owner;
  // The start values differ from what a report brings, so a callback that never ran cannot pass
  // for one.
  KR_SelectRecord seen = {-1, 0, -1};
  // The record is copied inside the callback, so the checks below do not depend on how long the
  // box keeps it.
  owner.onReport = [&](UINT, LPARAM l) { seen = *reinterpret_cast<KR_SelectRecord*>(l); };
  // The box is 205 x 127 at (9, 45), which gives 12 x 7 whole cells of 17 x 18 with no offset.
  CSelectBox box(nullptr, &owner, 2811, CRect(9, 45, 214, 172), 12, 7, FALSE, 0xFE000000, 0x80000000, 0xFEFFFFFF);
  box.LoadPalette();
  EXPECT_EQ(box.ColourCount(), 84);
  // Fourth column, third row: cells of 17 x 18 from (9, 45).
  CPoint cell(9 + 3 * 17 + 8, 45 + 2 * 18 + 9);
  box.RouteMouseMove(0, cell);
  // The point is (68, 90): (68 - 9) / 17 is column 3 and (90 - 45) / 18 is row 2.
  EXPECT_EQ(box.HoverCell(), CPoint(3, 2));
  box.RouteLButtonDown(0, cell);
  EXPECT_EQ(owner.Reports(), "c1w0");
  EXPECT_EQ(seen.nColour, 1);
  EXPECT_EQ(seen.clr, 0xFE6A940Fu);
  EXPECT_EQ(box.SelectedCell(), CPoint(3, 2));
  // Selecting a cell clears the hover, as a cell is not shown as hovered and selected at once.
  EXPECT_EQ(box.HoverCell(), CPoint(-1, -1));
  // Over the selected cell there is no hover cell, and pressing it again reports nothing.
  box.RouteMouseMove(0, cell + CPoint(1, 1));
  EXPECT_EQ(box.HoverCell(), CPoint(-1, -1));
  box.RouteLButtonDown(0, cell);
  EXPECT_EQ(owner.Reports(), "");
  // Outside the grid there is no hover cell either.
  box.RouteMouseMove(0, CPoint(300, 300));
  EXPECT_EQ(box.HoverCell(), CPoint(-1, -1));
  // A disabled box ignores the mouse.
  box.SetDisable(TRUE);
  // (12, 48) lies in cell (0, 0), which an enabled box would make the hover cell.
  box.RouteMouseMove(0, CPoint(12, 48));
  EXPECT_EQ(box.HoverCell(), CPoint(-1, -1));
}

// The cells come from the grid and not from the number of pictures. One picture is loaded, yet x
// 180 / 68 gives cell 2, which is selected and reported with index 2. A receiver must therefore
// check the index against its own pictures.
TEST_F(SkinWidgets, SelectBoxEmptyPictureCellsCanBeSelected) {
  Owner owner;
  KR_SelectRecord seen = {-1, 0, -1};
  owner.onReport = [&](UINT, LPARAM l) { seen = *reinterpret_cast<KR_SelectRecord*>(l); };
  CSelectBox box(nullptr, &owner, 2812, CRect(0, 0, 205, 127), 3, 1, TRUE, 0xFEFFFFFF, 0x80000000, 0xFE389EDD);
  EXPECT_TRUE(box.AddImage(137));
  // A failed load adds nothing, so the count below stays at 1.
  EXPECT_FALSE(box.AddImage(99999));  // missing resource
  EXPECT_EQ(box.PictureCount(), 1);
  box.RouteMouseMove(0, CPoint(180, 60));
  EXPECT_EQ(box.HoverCell(), CPoint(2, 0));
  box.RouteLButtonDown(0, CPoint(180, 60));
  EXPECT_EQ(owner.Reports(), "c1w0");
  EXPECT_EQ(seen.nColour, 0);
  EXPECT_EQ(seen.clr, 0xFF000000u);
  EXPECT_EQ(seen.nIndex, 2);
  // The grid holds at most columns x rows pictures.
  EXPECT_TRUE(box.AddImage(138));
  EXPECT_TRUE(box.AddImage(139));
  // Three columns in one row are full after 137, 138 and 139, so a fourth picture is refused
  // though the same resource loaded before.
  EXPECT_FALSE(box.AddImage(137));
}

// ---- a gallery host: select boxes, pictures in each alignment and labels, for the screenshot

class Gallery : public CDlgPopup {
 public:
  // The controls are created once the host has its window, since they take its handle, and are
  // looked up later by the ids given here: 1 and 2 for the select boxes, 200 to 208 for the
  // aligned pictures.
  void InitUI(const CRect&) override {
    CSelectBox* colours =
        new CSelectBox(m_hWnd, this, 1, CRect(10, 10, 215, 137), 12, 7, FALSE, 0xFE000000, 0x80000000, 0xFEFFFFFF);
    colours->LoadPalette();
    m_vecControls.push_back(colours);
    CSelectBox* pictures =
        new CSelectBox(m_hWnd, this, 2, CRect(225, 10, 430, 60), 3, 1, TRUE, 0xFEFFFFFF, 0x80000000, 0xFE389EDD);
    pictures->AddImage(137);
    pictures->AddImage(138);
    m_vecControls.push_back(pictures);
    // Pairs of horizontal and vertical alignment, a row of the gallery per vertical value. The
    // offsets checked in the test show 0, 4 and 2 as left, centre and right, and 0, 1 and 8 as
    // top, centre and bottom.
    const int aligns[][2] = {{0, 0}, {4, 0}, {2, 0}, {0, 1}, {4, 1}, {2, 1}, {0, 8}, {4, 8}, {2, 8}};
    for (int i = 0; i < 9; ++i) {
      // Boxes of 66 x 46 at steps of 70 and 50, which leaves 4 pixels between them.
      CRect r(225 + (i % 3) * 70, 70 + (i / 3) * 50, 291 + (i % 3) * 70, 116 + (i / 3) * 50);
      // The frame and the aligned picture share one rectangle, so the picture's position can be
      // judged against the frame.
      CPicture* frame = new CPicture(m_hWnd, this, 100 + i, r);
      frame->SetImage(141);
      frame->SetDrawMode(3, 6);
      m_vecControls.push_back(frame);
      CPicture* p = new CPicture(m_hWnd, this, 200 + i, r);
      p->SetImage(128);
      p->SetAlign(aligns[i][0], aligns[i][1]);
      m_vecControls.push_back(p);
    }
    CStaticText* label = new CStaticText(m_hWnd, this, 300, CRect(10, 150, 215, 172), "可用资金 125000.00 元",
                                         Gdiplus::Color::MakeARGB(255, 0, 28, 48));
    label->m_strHighlight = "125000.00";
    m_vecControls.push_back(label);
    CStaticText* withIcon = new CStaticText(m_hWnd, this, 301, CRect(10, 180, 215, 210), "行情服务器已连接",
                                            Gdiplus::Color::MakeARGB(255, 255, 255, 255), "宋体", 14, 1);
    withIcon->SetIcon(201);
    withIcon->m_bFillBk = 1;
    withIcon->SetVAlign(4);
    m_vecControls.push_back(withIcon);
    CStaticText* centred = new CStaticText(m_hWnd, this, 302, CRect(10, 215, 215, 235), "找不到的高亮",
                                           Gdiplus::Color::MakeARGB(255, 255, 0, 0));
    // The title does not contain this text, so the label has no run to highlight and shows the
    // plain case.
    centred->m_strHighlight = "没有";
    centred->SetAlign(1, 4);
    m_vecControls.push_back(centred);
  }
  // The reports are swallowed: the test drives the controls directly and needs only how they look.
  LRESULT OnControlMessage(UINT, UINT, WPARAM, LPARAM) override { return 0; }
};

TEST_F(SkinWidgets, GalleryScreenshot) {
  RecordingWnd parent;
  ASSERT_TRUE(parent.Make({KR_WM_POPUP_DESTROYED}));
  Gallery* g = new Gallery;
  ASSERT_EQ(g->Create(&parent, CRect(40, 40, 480, 300), WM_USER + 60, 0, 1, 4), 0);
  HWND h = g->m_hWnd;
  ::ShowWindow(h, SW_SHOWNOACTIVATE);
  // The cast is unchecked, so the id must be that of a select box made in InitUI.
  CSelectBox* colours = static_cast<CSelectBox*>(g->GetControl(1));
  // A selected swatch and a hovered one, a selected picture cell.
  colours->RouteMouseMove(0, CPoint(10 + 5 * 17 + 8, 10 + 3 * 18 + 9));
  // This selects cell (5, 3); the move after it hovers (7, 4), so one picture shows both marks.
  colours->RouteLButtonDown(0, CPoint(10 + 5 * 17 + 8, 10 + 3 * 18 + 9));
  colours->RouteMouseMove(0, CPoint(10 + 7 * 17 + 8, 10 + 4 * 18 + 9));
  CSelectBox* pictures = static_cast<CSelectBox*>(g->GetControl(2));
  // x 240 is 15 into the box, cell 0. The later move to x 400 gives 175 / 68, cell 2, which has no
  // picture, so the hover mark on an empty cell is shown too.
  pictures->RouteMouseMove(0, CPoint(240, 30));
  pictures->RouteLButtonDown(0, CPoint(240, 30));
  pictures->RouteMouseMove(0, CPoint(400, 30));
  ::UpdateWindow(h);
  // A 32 x 32 picture in 66 x 46 boxes: right-bottom, centre-centre, left-top.
  EXPECT_EQ(static_cast<CPicture*>(g->GetControl(208))->ImageOffset(), CPoint(34, 14));
  // Centred, half of the free space lies before the picture: (66 - 32) / 2 = 17 and (46 - 32) / 2
  // = 7. The right-bottom one gets all of it, 34 and 14.
  EXPECT_EQ(static_cast<CPicture*>(g->GetControl(204))->ImageOffset(), CPoint(17, 7));
  EXPECT_EQ(static_cast<CPicture*>(g->GetControl(200))->ImageOffset(), CPoint(0, 0));
  EXPECT_TRUE(SaveScreenshot(h, Shot("SkinWidgetsGallery.png").c_str()));
  g->DestroyWindow();
  // No messages are pumped in between, so the notice has to reach the parent during DestroyWindow
  // itself.
  EXPECT_EQ(parent.Count(KR_WM_POPUP_DESTROYED, 0), 1);
  parent.DestroyWindow();
}

// ---- edit fields on the login host

class FieldsLogin : public CLoginDlgBase {
 public:
  // Puts four captions and four fields at the same 36-pixel steps, so caption i stands beside
  // field i. Together the fields cover the variants: with a button, masked without a button, and
  // disabled with a button.
  void InitUI(const CRect&) override {
    const char* captions[] = {"营业部", "账  号", "密  码", "验证码"};
    for (int i = 0; i < 4; ++i) {
      // The captions all share the id -1, as nothing looks them up.
      CStaticText* t = new CStaticText(m_hWnd, this, (UINT)-1, CRect(90, 160 + i * 36, 160, 186 + i * 36), captions[i],
                                       Gdiplus::Color::MakeARGB(255, 255, 255, 255));
      t->SetFont("宋体", 14, 1);
      t->SetVAlign(4);
      m_vecUser.push_back(t);
    }
    struct {
      UINT id;
      const char* text;
      BOOL password, disabled, button;
    } fields[] = {{2901, "0101 上海营业部", FALSE, FALSE, TRUE},
                  {2902, "10000003", FALSE, FALSE, TRUE},
                  {2903, "123456", TRUE, FALSE, FALSE},
                  {2904, "8K2Q", FALSE, TRUE, TRUE}};
    for (int i = 0; i < 4; ++i) {
      CRect r(165, 160 + i * 36, 420, 186 + i * 36);
      CEditEx* e =
          new CEditEx(m_hWnd, this, fields[i].id, fields[i].text, fields[i].password, TRUE, fields[i].disabled, r);
      e->SetBkImage("PNG");
      if (fields[i].button) e->SetButtonImage("PNG");
      // As in the Field helper, the rectangle is set again after the images that affect the
      // layout.
      e->SetRect(r);
      m_vecUser.push_back(e);
    }
    CStaticText* status = new CStaticText(m_hWnd, this, 2911, CRect(90, 380, 490, 400), "请输入密码",
                                          Gdiplus::Color::MakeARGB(255, 255, 0, 0));
    m_vecUser.push_back(status);
  }
  // The controls keep the fixed positions from InitUI when the host is sized.
  void OnSizeUI(const CRect&) override {}
  LRESULT OnControlMessage(UINT, UINT, WPARAM, LPARAM) override { return 0; }
};

TEST_F(SkinWidgets, EditFieldsOnTheLoginHostScreenshot) {
  FieldsLogin dlg;
  dlg.SetTitle("登录");
  int seen = 0;
  // DoModal does not return until the dialog closes, so the checks run in this callback, which has
  // to be registered before the call.
  OnModalShown([&](CWnd* w) {
    HWND h = w->m_hWnd;
    std::string skin = KrPathJoin(skin_test::BinFolder(), "config", "Skin", "100", "Login_Bkg.png");
    EXPECT_TRUE(dlg.LoadSkinFromFile(skin.c_str()));
    CEditEx* pwd = static_cast<CEditEx*>(dlg.GetControl(2903));
    // The text given to the constructor is masked from the start, before any edit: six characters,
    // six asterisks.
    EXPECT_STREQ((LPCSTR)pwd->GetText(), "******");
    EXPECT_STREQ((LPCSTR)pwd->GetRealText(), "123456");
    // The account field dropped, the branch field hovered.
    CEditEx* account = static_cast<CEditEx*>(dlg.GetControl(2902));
    CRect b = account->GetButtonRect();
    account->RouteMouseMove(0, b.CenterPoint());
    // No release follows, because the press alone sets the dropped look.
    account->RouteLButtonDown(0, b.CenterPoint());
    static_cast<CEditEx*>(dlg.GetControl(2901))->RouteMouseMove(0, CPoint(200, 170));
    ::InvalidateRect(h, nullptr, TRUE);
    ::UpdateWindow(h);
    EXPECT_TRUE(SaveScreenshot(h, Shot("SkinEditFields.png").c_str()));
    ::PostMessageA(h, WM_CLOSE, 0, 0);
    // Counted so that the test fails if the dialog never came up and none of the checks above ran.
    // The close is posted, not sent, which lets this callback finish before the dialog handles it.
    ++seen;
  });
  AllowReal(AFX_MODAL_DIALOG);
  dlg.DoModal();
  EXPECT_EQ(seen, 1);
}

// ---- menu

const UINT kMenuMsg = WM_USER + 41;

// Clicks through window messages with the cursor on the point, as a user would.
void ClickAt(HWND h, CPoint pt, bool release = true, CPoint releaseAt = CPoint(-1, -1)) {
  // SetCursorPos takes screen coordinates and the mouse messages client ones. Moving the real
  // cursor too keeps code that asks for its position in step with the messages.
  POINT s = pt;
  ::ClientToScreen(h, &s);
  ::SetCursorPos(s.x, s.y);
  ::SendMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
  ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
  if (!release) return;
  // A negative x means release where the press was. Otherwise a move with the button held goes to
  // the new point first, as in a drag; the real cursor stays at the press point.
  if (releaseAt.x >= 0) {
    ::SendMessageA(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(releaseAt.x, releaseAt.y));
    pt = releaseAt;
  }
  ::SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
}

// The reports of a menu that carry a record: "code:id", the records freed as a receiver must.
struct MenuParent : RecordingWnd {
  std::vector<std::string> picks;
  bool gone = false;
  BOOL Make() {
    // The handler is in place before the window is created. It captures this, so the object must
    // stay where it is while the window lives.
    onMessage = [this](const Got& g) {
      if (g.msg == KR_WM_POPUP_DESTROYED) gone = true;
      if (g.msg != kMenuMsg || g.l == 0) return;
      KR_MenuSelection* rec = reinterpret_cast<KR_MenuSelection*>(g.l);
      picks.push_back(std::to_string((int)g.w) + ":" + std::to_string(rec->nId));
      // The receiver owns the record and frees it here. The entry kept in got still has the old
      // pointer value, so its lParam must not be read through later.
      delete rec;
    };
    return RecordingWnd::Make({kMenuMsg, KR_WM_POPUP_DESTROYED});
  }
};

// Opens a 160-pixel menu and fills it. AddMenuItem returns the number of entries after the call,
// not an index. The last entry goes in at index 0, so the final order is 3103, 3101, 3102 and the
// separator with id -1. ShowAt comes before the entries, so the open window has to grow with each
// one.
CMenuEx* LoginMenu(CWnd* parent) {
  CMenuEx* m = new CMenuEx("宋体", 12, 0);
  m->SetMenuWidth(160);
  EXPECT_EQ(m->ShowAt(160, parent, kMenuMsg, 300, 200), 0);
  EXPECT_EQ(m->AddMenuItem("普通交易", 3101), 1);
  EXPECT_EQ(m->AddMenuItem("信用交易", 3102), 2);
  EXPECT_EQ(m->AddMenuItem("", (UINT)-1), 3);
  EXPECT_EQ(m->AddMenuItem("期权交易", 3103, -1, 0), 4);  // inserted first
  EXPECT_EQ(m->Item(3)->GetId(), (UINT)-1);
  return m;
}

TEST_F(SkinWidgets, MenuSizesItselfAndReportsAClick) {
  MenuParent parent;
  ASSERT_TRUE(parent.Make());
  CMenuEx* m = LoginMenu(&parent);
  HWND h = m->m_hWnd;
  CRect wr;
  ::GetWindowRect(h, &wr);
  // The x given to ShowAt is the middle of the menu, 300 - 160 / 2 = 220, while the y is its top.
  // The height is three entries of 20, a separator of 4 and 2 at each end.
  EXPECT_EQ(wr, CRect(220, 200, 380, 200 + 2 + 3 * 20 + 4 + 2));
  EXPECT_EQ(m->Item(0)->GetId(), 3103u);
  EXPECT_EQ(m->Item(1)->GetRect(), CRect(2, 22, 158, 42));
  // A long entry widens the menu to the left margin, 4 and its measured width.
  CString longText = "一个很长很长的菜单项文字用来加宽菜单";
  m->AddMenuItem(longText, 3104);
  {
    // The font and the format flags have to match the menu's own, or the measured width would
    // differ from the one it uses.
    Gdiplus::FontFamily fam(L"宋体");
    Gdiplus::Font font(&fam, 12, 0, Gdiplus::UnitPixel);
    Gdiplus::StringFormat fmt;
    fmt.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    int tw = TextSize(font, fmt, longText).cx;
    // If the text fitted into 160 the menu would not have to grow, and the width check below would
    // test nothing.
    ASSERT_GT(tw, 160 - 9);
    EXPECT_EQ(m->GetMenuWidth(), 9 + tw);
  }
  ::GetWindowRect(h, &wr);
  EXPECT_EQ(wr.Width(), m->GetMenuWidth());
  EXPECT_EQ(wr.Height(), 2 + 4 * 20 + 4 + 2);
  // The menu as the login shows it, the second entry under the mouse.
  CPoint over = m->Item(1)->GetRect().CenterPoint();
  POINT s = over;
  ::ClientToScreen(h, &s);
  ::SetCursorPos(s.x, s.y);
  ::SendMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(over.x, over.y));
  EXPECT_EQ(m->Item(1)->GetState(), 1);
  EXPECT_EQ(m->Item(0)->GetState(), 0);
  ::UpdateWindow(h);
  EXPECT_TRUE(SaveScreenshot(h, Shot("SkinMenu.png").c_str()));

  // Item 1 is 3101, as 3103 was put in front of it. The press and the release each post a report
  // with a record of its own.
  ClickAt(h, m->Item(1)->GetRect().CenterPoint());
  // The reports are posted, so they arrive only while messages are pumped. The destroyed notice
  // marks the end of the wait.
  ASSERT_TRUE(PumpUntil([&] { return parent.gone; }));
  EXPECT_FALSE(::IsWindow(h));
  ASSERT_GE(parent.picks.size(), 2u);
  EXPECT_EQ(parent.picks[0], "1:3101");
  EXPECT_EQ(parent.picks[1], "2:3101");
  EXPECT_EQ(parent.picks.size(), 2u);
  // Both records were freed by the parent's handler, which is what brings the count back to 0.
  EXPECT_EQ(KR_MenuSelection::Alive(), 0);
  parent.DestroyWindow();
}

TEST_F(SkinWidgets, MenuPressMoveOffReleaseIsNoChoice) {
  MenuParent parent;
  ASSERT_TRUE(parent.Make());
  CMenuEx* m = LoginMenu(&parent);
  HWND h = m->m_hWnd;
  CRect item = m->Item(0)->GetRect();
  // The press is at y 12 in the first entry and the release at y 200, far below the menu, which is
  // only 68 high.
  ClickAt(h, item.CenterPoint(), true, CPoint(item.CenterPoint().x, 200));
  // Let every posted report arrive: a message posted after them comes back last.
  bool marker = false;
  parent.watched.push_back(WM_USER + 99);
  // The capture copies the old handler before the assignment replaces it, so menu reports are
  // still recorded and their records freed.
  parent.onMessage = [&, prev = parent.onMessage](const RecordingWnd::Got& g) {
    if (g.msg == WM_USER + 99) marker = true;
    prev(g);
  };
  ::PostMessageA(parent.m_hWnd, WM_USER + 99, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return marker; }));
  EXPECT_TRUE(::IsWindow(h));
  // Only the press was reported. The release off the entry chose nothing, so the menu stays open
  // and the entry drops back to state 0.
  ASSERT_EQ(parent.picks.size(), 1u);
  EXPECT_EQ(parent.picks[0], "1:3103");
  EXPECT_EQ(m->Item(0)->GetState(), 0);
  EXPECT_EQ(KR_MenuSelection::Alive(), 0);
  ::SendMessageA(h, WM_CLOSE, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return parent.gone; }));
  parent.DestroyWindow();
}

// With no parent there is nobody to take over the record, so the menu has to free it itself.
TEST_F(SkinWidgets, MenuFreesARecordItCouldNotPost) {
  CMenuEx* m = new CMenuEx("宋体", 12, 0);
  ASSERT_EQ(m->ShowAt(120, nullptr, kMenuMsg, 300, 200), 0);
  m->AddMenuItem("普通交易", 3101);
  // The handle is kept because the menu closes after the click, and m must not be used from then
  // on.
  HWND h = m->m_hWnd;
  ClickAt(h, m->Item(0)->GetRect().CenterPoint());
  EXPECT_EQ(KR_MenuSelection::Alive(), 0);
  // No parent gets a destroyed notice here, so the wait is on the window itself.
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(h); }));
}

// A check item reports its press with the tick state from before the click as wParam, and the tick
// flips on release. A receiver that wants the new state must invert that value. Seen here, state 1
// is hovered, 4 hovered while ticked, and 3 disabled.
TEST_F(SkinWidgets, MenuCheckItemStartsEnabledAndTicksOnRelease) {
  Owner owner;
  CMenuItem item(nullptr, &owner, 3201, CRect(2, 2, 118, 22), "显示网格", 5, TRUE);
  EXPECT_FALSE(item.IsDisabled());
  const CPoint in(50, 10), out(50, 100);
  item.RouteMouseMove(0, in);
  EXPECT_EQ(item.GetState(), 1);
  item.RouteLButtonDown(0, in);
  EXPECT_EQ(owner.Reports(), "c1w0");
  EXPECT_EQ(owner.lastL, 1);  // the check-item flag
  item.RouteLButtonUp(0, in);
  EXPECT_EQ(owner.Reports(), "");  // a check item reports only its press
  EXPECT_TRUE(item.IsTicked());
  item.RouteMouseMove(0, in);
  EXPECT_EQ(item.GetState(), 4);
  item.RouteLButtonDown(0, in);
  EXPECT_EQ(owner.Reports(), "c1w1");  // ticked when pressed
  item.RouteLButtonUp(0, in);
  EXPECT_FALSE(item.IsTicked());
  item.RouteMouseMove(0, out);
  EXPECT_EQ(item.GetState(), 0);
  item.SetDisable(TRUE);
  EXPECT_EQ(item.GetState(), 3);
  // The point is inside the item, so it is the disabled state alone that stops the report.
  item.RouteLButtonDown(0, in);
  EXPECT_EQ(owner.Reports(), "");
}

// ---- skin chooser

TEST_F(SkinWidgets, ChooserSwitchesPagesAndReports) {
  RecordingWnd parent;
  KR_SelectRecord seen = {-1, 0, -1};
  // Only a 1001 message is read as carrying a select record. It is copied during the call, as the
  // pointer may not be used afterwards.
  parent.onMessage = [&](const RecordingWnd::Got& g) {
    if (g.w == 1001) seen = *reinterpret_cast<KR_SelectRecord*>(g.l);
  };
  ASSERT_TRUE(parent.Make({KR_WM_SKIN_CHOOSER, KR_WM_POPUP_DESTROYED}));
  CDlgSkin* dlg = new CDlgSkin;
  ASSERT_EQ(dlg->Create(&parent, CRect(300, 100, 310, 110), KR_WM_SKIN_CHOOSER, KR_RES_SKIN_CHOOSER_BK, 0, 6), 0);
  HWND h = dlg->m_hWnd;
  CRect wr;
  ::GetWindowRect(h, &wr);
  // The rectangle passed to Create is just 10 x 10, so the chooser has to find its own size.
  EXPECT_GE(wr.Width(), 220);
  EXPECT_GE(wr.Height(), 180);
  EXPECT_TRUE(dlg->IsPicturePage());
  CControlBase* marker = dlg->GetControl(2810);
  // The start position is kept so that both page changes can be measured against it.
  const CRect start = marker->GetRect();
  EXPECT_FALSE(dlg->GetControl(2811)->IsVisible());
  EXPECT_TRUE(dlg->GetControl(2812)->IsVisible());
  ::UpdateWindow(h);
  EXPECT_TRUE(SaveScreenshot(h, Shot("SkinChooserPictures.png").c_str()));

  const CPoint colourTab(63, 22), pictureTab(23, 22);
  // The second click on the same tab must change nothing. If each click moved the marker, it would
  // end up 80 away instead of 40.
  for (int i = 0; i < 2; ++i) ClickAt(h, colourTab);
  EXPECT_FALSE(dlg->IsPicturePage());
  EXPECT_EQ(marker->GetRect(), start + CPoint(40, 0));
  EXPECT_TRUE(dlg->GetControl(2811)->IsVisible());
  EXPECT_FALSE(dlg->GetControl(2812)->IsVisible());

  // A swatch: sent at once, its record read during the call.
  CPoint swatch(9 + 3 * 17 + 8, 45 + 2 * 18 + 9);
  ClickAt(h, swatch);
  // Counted with no pumping after the click, which shows that the message was sent and not posted.
  EXPECT_EQ(parent.Count(KR_WM_SKIN_CHOOSER, 1001), 1);
  EXPECT_EQ(seen.nColour, 1);
  EXPECT_EQ(seen.clr, 0xFE6A940Fu);
  ClickAt(h, swatch);  // the selected cell again: nothing
  EXPECT_EQ(parent.Count(KR_WM_SKIN_CHOOSER, 1001), 1);
  // One cell width to the right is column 4 in row 2, palette index 4 + 2 * 12 = 28.
  ClickAt(h, swatch + CPoint(17, 0));
  EXPECT_EQ(seen.clr, KrSkinPalette()[4 + 24]);
  ::UpdateWindow(h);
  EXPECT_TRUE(SaveScreenshot(h, Shot("SkinChooserColours.png").c_str()));

  // The file button posts 1002.
  ClickAt(h, CPoint(wr.Width() - 40, 22));
  // Still 0 directly after the click, because this message waits in the queue until the pump below
  // runs.
  EXPECT_EQ(parent.Count(KR_WM_SKIN_CHOOSER, 1002), 0);
  ASSERT_TRUE(PumpUntil([&] { return parent.Count(KR_WM_SKIN_CHOOSER, 1002) == 1; }));

  for (int i = 0; i < 2; ++i) ClickAt(h, pictureTab);
  EXPECT_TRUE(dlg->IsPicturePage());
  // The marker returns to exactly where it began, so no offset builds up over page changes.
  EXPECT_EQ(marker->GetRect(), start);
  EXPECT_TRUE(dlg->GetControl(2812)->IsVisible());
  EXPECT_FALSE(dlg->GetControl(2811)->IsVisible());
  // A picture cell: colour flag 0 and its index.
  ClickAt(h, CPoint(9 + 68 + 30, 100));
  // x 107 is 98 into the box, and 98 / 68 gives cell 1. The flag going from 1 back to 0 shows that
  // this is a new record and not the last swatch's.
  EXPECT_EQ(seen.nColour, 0);
  EXPECT_EQ(seen.nIndex, 1);

  ::SendMessageA(h, WM_NCACTIVATE, FALSE, 0);
  // Losing the activation closes the chooser. The parent has to stay alive until the notice has
  // reached it, so it is destroyed only after this wait.
  ASSERT_TRUE(PumpUntil([&] { return parent.Count(KR_WM_POPUP_DESTROYED, 0) == 1; }));
  parent.DestroyWindow();
}

}  // namespace
