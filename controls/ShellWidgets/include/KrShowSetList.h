// The column chooser's list operations over column heads: add (refused for a column id already shown),
// remove, move up and move down. Pure functions; the dialog applies them to its shown list. Portable.
#pragma once

#include <utility>
#include <vector>

#include "KrLayoutRecords.h"

namespace krshowset {

// Appends a copy of head unless a shown head has its column id; false (nothing added) for a duplicate.
inline bool Add(std::vector<KRGRIDCTRL_HEAD>& shown, const KRGRIDCTRL_HEAD& head) {
  for (const KRGRIDCTRL_HEAD& h : shown)
    if (h.nId == head.nId) return false;
  shown.push_back(head);
  shown.back().nShow = 1;
  return true;
}

// Removes row index; false for a row outside the list.
inline bool Remove(std::vector<KRGRIDCTRL_HEAD>& shown, int index) {
  if (index < 0 || index >= int(shown.size())) return false;
  shown.erase(shown.begin() + index);
  return true;
}

// Swaps row index with the one above (up) or below; the row's new index, or -1 when it cannot move (first
// row up, last row down, outside the list).
inline int Move(std::vector<KRGRIDCTRL_HEAD>& shown, int index, bool up) {
  const int to = up ? index - 1 : index + 1;
  if (index < 0 || index >= int(shown.size()) || to < 0 || to >= int(shown.size())) return -1;
  std::swap(shown[index], shown[to]);
  return to;
}
inline int MoveUp(std::vector<KRGRIDCTRL_HEAD>& shown, int index) { return Move(shown, index, true); }
inline int MoveDown(std::vector<KRGRIDCTRL_HEAD>& shown, int index) { return Move(shown, index, false); }

}  // namespace krshowset
