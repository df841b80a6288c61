// The two registries that live while the process runs: texts filed under a key text (managed items) and the
// window identity counter. One lock guards both, so any thread may call. Portable: no Windows header.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kr {
namespace layout {

class Registry {
 public:
  // Appends item to key's list; nothing for an empty key or item. Duplicates are kept.
  void AddItem(const std::string& key, const std::string& item);
  // Takes the first item equal to item out of key's list; the key stays, also with an empty list.
  void RemoveItem(const std::string& key, const std::string& item);
  // Copies key's list into items. False, items untouched, for an empty key or one never added.
  bool GetItems(const std::string& key, std::vector<std::string>& items) const;
  // Items under all keys, duplicates included.
  int ItemCount() const;

  // Draws the next identifier: the counter raised by one.
  int NextIdentity();
  // Raises the counter to id when id is not below it.
  void RaiseIdentity(int id);
  // Lowers the counter by one when id is the last identifier drawn or set.
  void GiveBackIdentity(int id);

 private:
  mutable std::mutex m_lock;
  std::map<std::string, std::vector<std::string>> m_items;
  int m_counter = 0;
};

}  // namespace layout
}  // namespace kr
