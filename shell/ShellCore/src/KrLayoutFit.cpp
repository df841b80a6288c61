// Fits a layout to an area: its edges scaled, then placed as near their scaled places as every window's limits
// let them (difference constraints between the edges, bounded from both sides).
#include "KrLayoutFit.h"

#include <algorithm>
#include <climits>

namespace {

struct Span {
  size_t from, to;  // edge indexes
  int least, most;  // most 0: none
};

// The least and the most each edge can be, given the pinned edges (pinned[k]: x[k] is fixed) and the spans.
// False when no placement meets every span.
bool Bounds(const std::vector<int>& x, const std::vector<bool>& pinned, const std::vector<Span>& spans,
            std::vector<long long>& lo, std::vector<long long>& hi) {
  const size_t n = x.size();
  lo.assign(n, x.front());
  hi.assign(n, x.back());
  for (size_t k = 0; k < n; ++k)
    if (pinned[k]) lo[k] = hi[k] = x[k];
  for (size_t round = 0; round <= n + spans.size(); ++round) {
    bool moved = false;
    auto raise = [&](size_t k, long long v) {
      if (v > lo[k]) lo[k] = v, moved = true;
    };
    auto lower = [&](size_t k, long long v) {
      if (v < hi[k]) hi[k] = v, moved = true;
    };
    for (size_t k = 1; k < n; ++k) raise(k, lo[k - 1]);  // the edges keep their order
    for (size_t k = n - 1; k > 0; --k) lower(k - 1, hi[k]);
    for (const Span& s : spans) {
      raise(s.to, lo[s.from] + s.least);
      lower(s.from, hi[s.to] - s.least);
      if (s.most > 0) {
        raise(s.from, lo[s.to] - s.most);
        lower(s.to, hi[s.from] + s.most);
      }
    }
    for (size_t k = 0; k < n; ++k)
      if (lo[k] > hi[k]) return false;
    if (!moved) return true;
  }
  return true;
}

// Places the inner edges, from the left, each as near its scaled place as the spans let it; the outer edges
// stay the area's. False when the spans cannot all be met.
bool Place(std::vector<int>& x, const std::vector<Span>& spans) {
  std::vector<bool> pinned(x.size(), false);
  pinned.front() = pinned.back() = true;
  std::vector<long long> lo, hi;
  for (size_t k = 1; k + 1 < x.size(); ++k) {
    if (!Bounds(x, pinned, spans, lo, hi)) return false;
    x[k] = static_cast<int>(std::min<long long>(hi[k], std::max<long long>(lo[k], x[k])));
    pinned[k] = true;
  }
  return Bounds(x, pinned, spans, lo, hi);
}

size_t IndexOf(const std::vector<int>& edges, int v) {
  return static_cast<size_t>(std::lower_bound(edges.begin(), edges.end(), v) - edges.begin());
}

// Scales design coordinates [d0, d1] onto [a0, a1].
int Scale(int v, int d0, int d1, int a0, int a1) {
  if (d1 <= d0) return a0;
  const long long num = static_cast<long long>(v - d0) * (a1 - a0);
  const long long den = d1 - d0;
  return a0 + static_cast<int>((num + den / 2) / den);
}

// One axis of every window: lo/hi its design edges, need the size it keeps, least the least size it takes, most
// the most (0: none); out its fitted edges. Where the area has no room for every least size, the least sizes
// are given up evenly (a share of each) as far as needed; the sizes windows keep are never given up.
void FitAxis(const std::vector<int>& lo, const std::vector<int>& hi, const std::vector<int>& need,
             const std::vector<int>& least, const std::vector<int>& most, int a0, int a1, std::vector<int>& outLo,
             std::vector<int>& outHi) {
  const size_t n = lo.size();
  const int d0 = *std::min_element(lo.begin(), lo.end()), d1 = *std::max_element(hi.begin(), hi.end());
  std::vector<int> design(lo);
  design.insert(design.end(), hi.begin(), hi.end());
  std::sort(design.begin(), design.end());
  design.erase(std::unique(design.begin(), design.end()), design.end());
  std::vector<int> scaled(design.size());
  for (size_t k = 0; k < design.size(); ++k) scaled[k] = Scale(design[k], d0, d1, a0, a1);
  auto spansAt = [&](int share) {  // share of the least sizes kept, in 1/1024
    std::vector<Span> spans;
    for (size_t i = 0; i < n; ++i) {
      const int take = std::max(need[i], static_cast<int>(static_cast<long long>(least[i]) * share / 1024));
      spans.push_back(Span{IndexOf(design, lo[i]), IndexOf(design, hi[i]), take, most[i]});
    }
    return spans;
  };
  std::vector<int> x = scaled;
  bool placed = design.size() >= 2 && Place(x, spansAt(1024));
  if (!placed && design.size() >= 2) {
    // The most of the least sizes the area has room for.
    int good = -1, bad = 1024;
    for (int low = 0; low < bad;) {
      const int mid = (low + bad) / 2;
      std::vector<int> tried = scaled;
      if (Place(tried, spansAt(mid)))
        good = mid, low = mid + 1;
      else
        bad = mid;
    }
    if (good >= 0) {
      x = scaled;
      placed = Place(x, spansAt(good));
    }
    if (!placed) x = scaled;
  }
  outLo.resize(n);
  outHi.resize(n);
  for (size_t i = 0; i < n; ++i) {
    int l = x[IndexOf(design, lo[i])], h = x[IndexOf(design, hi[i])];
    if (!placed) {
      // Sizes the area has no room for: the window keeps its own size, inside the area where it can.
      if (h - l < need[i]) h = l + need[i];
      if (most[i] > 0 && h - l > most[i]) h = l + most[i];
      if (h > a1) l -= h - a1, h = a1;
      if (l < a0) h += a0 - l, l = a0;
    }
    outLo[i] = l;
    outHi[i] = h;
  }
}

}  // namespace

std::vector<KrFitRect> KrFitLayout(const std::vector<KrFitWindow>& windows, const KrFitRect& area) {
  std::vector<KrFitRect> out(windows.size());
  if (windows.empty()) return out;
  const int aw = area.right - area.left, ah = area.bottom - area.top;
  std::vector<int> l, r, t, b, needW, needH, minW, maxW, minH, maxH;
  for (const KrFitWindow& w : windows) {
    l.push_back(w.rect.left);
    r.push_back(std::max(w.rect.left, w.rect.right));
    t.push_back(w.rect.top);
    b.push_back(std::max(w.rect.top, w.rect.bottom));
    needW.push_back(std::max(0, std::min(w.needW, aw)));
    needH.push_back(std::max(0, std::min(w.needH, ah)));
    minW.push_back(std::max(0, std::min(w.minW, aw)));
    minH.push_back(std::max(0, std::min(w.minH, ah)));
    maxW.push_back(w.maxW > 0 ? std::max({w.maxW, needW.back()}) : 0);
    maxH.push_back(w.maxH > 0 ? std::max({w.maxH, needH.back()}) : 0);
  }
  std::vector<int> ol, orr, ot, ob;
  FitAxis(l, r, needW, minW, maxW, area.left, area.right, ol, orr);
  FitAxis(t, b, needH, minH, maxH, area.top, area.bottom, ot, ob);
  for (size_t i = 0; i < windows.size(); ++i) out[i] = KrFitRect{ol[i], ot[i], orr[i], ob[i]};
  return out;
}
