#pragma once
// A stake table's button: it checks the player's gold against the table's
// fee and starts the match at that stake.

#include "core/notification.h"
#include "runtime/behaviour.h"

class SelectedTabluButtonClicked : public rt::Behaviour {
 public:
  static constexpr int kGiftBelow = 200;

  int tableNumber = 0;
  /// One of the four stakes (200, 1000, 5000, 20000).
  int fee = 200;

  /// True when a search for a match starts from a table button, false when
  /// the player cannot afford the table.
  static Notification<bool> OnUpdateFindingStatus;

  const char* typeName() const override { return "SelectedTabluButtonClicked"; }
  /// The button's click.
  void startGame();

 protected:
  void start() override;
};
