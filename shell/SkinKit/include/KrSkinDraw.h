// Images and drawing routines of the skin: PNG loading from the program's resources and from files,
// caption measuring, the nine-grid stretch, the three fades that blend a skin into its background
// colour, and the average colour of a bitmap. The alpha and geometry rules are also pure functions.
#pragma once

#include "KrAfx.h"
#include "KrGdiPlus.h"

// ---- pure rules

// Alpha of row i (0 .. height-1) of a vertical fade from topPercent to bottomPercent transparency;
// only the low 8 bits count.
BYTE KrFadeRowAlpha(int topPercent, int bottomPercent, int height, int i);
// Alpha of column i of a horizontal fade over width columns: 255 - i * (255 / width), truncated.
BYTE KrFadeColumnAlpha(int width, int i);
// Alpha of pixel (i, j) of an s x s corner fade: 255 - min(sqrt(i*i + j*j), s) * (255 / s), truncated.
BYTE KrFadeCornerAlpha(int s, int i, int j);
// A measured caption extent rounded as captions are laid out: the width up to the next whole pixel,
// the line height rounded up plus one.
SIZE KrRoundTextSize(double width, double lineHeight);

// One piece of a nine-grid stretch: where it goes and which source part it shows.
struct KrNinePiece {
  RECT dest;
  RECT src;
};
// The nine pieces in drawing order: top-left, left, bottom-left, top, top-right, right, bottom-right,
// bottom, centre. Rectangles are left, top, right, bottom.
void KrNineGridPieces(int corner, const RECT& dest, int srcX, int srcY, int srcW, int srcH, KrNinePiece out[9]);

// ---- images

// A PNG of the current resource module; FALSE (image untouched) when the resource is missing. The
// image owns its pixels.
BOOL LoadImageFromResource(UINT nID, LPCSTR lpszType, Gdiplus::Image*& pImage);
// GDI bitmaps (transparent pixels become black) with their size.
BOOL LoadBitmapFromResource(UINT nID, LPCSTR lpszType, CBitmap& bitmap, CSize& size);
BOOL LoadBitmapFromFile(LPCSTR lpszPath, CBitmap& bitmap, CSize& size);
// The mean of the bitmap's blue, green and red values; FALSE when its pixels cannot be read.
BOOL AverageColour(COLORREF& colour, CDC* pDC, CBitmap& bitmap, const CSize& size);

// A top-down 32-bit DIB section of w x h (bytes blue, green, red, alpha) and its pixels; null when the
// system refused.
HBITMAP CreateDib32(int w, int h, DWORD*& bits);

// Makes the window layered and shows w x h pixels of dc at its place: per-pixel alpha, or with black
// as the transparent colour key.
void ShowLayered(HWND hWnd, HDC dc, int w, int h, BOOL bPerPixelAlpha);

// ---- drawing

// The extent of a caption in the font, rounded by KrRoundTextSize.
CSize TextSize(const Gdiplus::Font& font, const Gdiplus::StringFormat& format, const CString& text);
void DrawNineGrid(Gdiplus::Graphics& g, Gdiplus::Image* pImage, int corner, const CRect& dest, int srcX, int srcY,
                  int srcW, int srcH);
// The fades blend the source over the destination with the alphas of the rules above.
void FadeVertical(const CRect& rect, CDC* pDest, CDC* pSrc, const CRect& src, int topPercent, int bottomPercent);
void FadeHorizontal(const CRect& rect, CDC* pDest, CDC* pSrc, const CRect& src);
// The corner fade is one blend of a mask holding the per-pixel alphas.
void FadeCorner(CDC* pDest, CDC* pSrc, int s, int rightMargin, int bottomMargin, int right, int bottom);
// The same corner, one AlphaBlend per pixel: kept to measure the mask against.
void FadeCornerPerPixel(CDC* pDest, CDC* pSrc, int s, int rightMargin, int bottomMargin, int right, int bottom);
