/*
 * Holds text lists by key and an identifier counter in memory, with one mutex held during each
 * access to them. The mutex is not recursive, so no method here calls another that locks.
 */
#include "LayoutRegistry.h"

#include <algorithm>
#include <limits>

namespace kr {
namespace layout {

void Registry::AddItem(const std::string& key, const std::string& item) {
  if (key.empty() || item.empty()) return;
  std::lock_guard<std::mutex> hold(m_lock);
  // The first item creates the key's entry, which is what makes GetItems succeed from then on.
  m_items[key].push_back(item);
}

void Registry::RemoveItem(const std::string& key, const std::string& item) {
  if (key.empty() || item.empty()) return;
  std::lock_guard<std::mutex> hold(m_lock);
  auto it = m_items.find(key);
  if (it == m_items.end()) return;
  auto at = std::find(it->second.begin(), it->second.end(), item);
  if (at != it->second.end()) it->second.erase(at);
}

bool Registry::GetItems(const std::string& key, std::vector<std::string>& items) const {
  if (key.empty()) return false;
  std::lock_guard<std::mutex> hold(m_lock);
  auto it = m_items.find(key);
  if (it == m_items.end()) return false;
  items = it->second;
  return true;
}

int Registry::ItemCount() const {
  std::lock_guard<std::mutex> hold(m_lock);
  size_t n = 0;
  for (const auto& entry : m_items) n += entry.second.size();
  return static_cast<int>(std::min<size_t>(n, static_cast<size_t>(std::numeric_limits<int>::max())));
}

int Registry::NextIdentity() {
  std::lock_guard<std::mutex> hold(m_lock);
  // The counter stays at the maximum, so further draws also fail until that identifier is given
  // back.
  if (m_counter == std::numeric_limits<int>::max()) return -1;  // none left: the caller's failure value
  return ++m_counter;
}

void Registry::RaiseIdentity(int id) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (id >= m_counter) m_counter = id;
}

void Registry::GiveBackIdentity(int id) {
  std::lock_guard<std::mutex> hold(m_lock);
  // Only the top identifier can return: with 3 drawn last, giving back 2 changes nothing, while
  // giving back 3 makes the next draw 3 again.
  if (id == m_counter && m_counter != std::numeric_limits<int>::min()) --m_counter;
}

}  // namespace layout
}  // namespace kr
