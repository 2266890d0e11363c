#pragma once
// A developer's button: erases the whole store.

class ClearPlayerPrefs {
 public:
  /// Erases every stored value (IOManager::DeleteAll), on disk too.
  void clear();
};
