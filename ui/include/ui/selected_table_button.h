#pragma once
// A stake table's button: it checks the player's gold against the table's
// fee and starts the match at that stake. A table the player cannot afford
// looks locked (dimmed under a lock, "NOT ENOUGH GOLD" in place of PLAY);
// pressing it still says why it does not start.

#include <cstdint>

#include "core/notification.h"
#include "runtime/behaviour.h"

namespace rt {
class GameObject;
}
class GameManager;

class SelectedTabluButtonClicked : public rt::Behaviour {
 public:
  static constexpr int kGiftBelow = 200;

  int tableNumber = 0;
  /// One of the four stakes (200, 1000, 5000, 20000).
  int fee = 200;
  /// Shown while the player cannot afford the table.
  rt::GameObject* _lockedLook = nullptr;
  /// Hidden while the player cannot afford the table.
  rt::GameObject* _playLook = nullptr;

  /// True when a search for a match starts from a table button, false when
  /// the player cannot afford the table.
  static Notification<bool> OnUpdateFindingStatus;

  const char* typeName() const override { return "SelectedTabluButtonClicked"; }
  /// The button's click.
  void startGame();
  /// Shows the table as affordable or locked for a player with this gold.
  void ShowAffordable(std::uint64_t gold);
  bool affordable(std::uint64_t gold) const { return fee >= 0 && gold >= static_cast<std::uint64_t>(fee); }

 protected:
  void start() override;

 private:
  // A friend challenge set up from the friends view: the friend is sent the table.
  void challengeFriend(GameManager& gm);
};
