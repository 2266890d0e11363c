#pragma once
// The game's side of the store, kept across scene loads: five coin packs,
// bought through the store service and given to the player's gold.
//
// A coin pack is given exactly once, even if the game stops anywhere on the
// way: the purchase is first recorded as pending in the profile's store, then
// the gold is added and the purchase marked as given in one save, and only
// then does the game tell the store the purchase is done (consumed). A
// purchase the store gives again after a restart is given once more only if
// it was never marked as given. A purchase that could not be given (the save
// failed, or a product this build does not know) stays with the store.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/notification.h"
#include "economy/store_service.h"
#include "runtime/behaviour.h"

class IAPController : public rt::Behaviour, public StoreListener {
 public:
  static constexpr const char* SKU_1000_COINS = "pool_1000_coins";
  static constexpr const char* SKU_5000_COINS = "pool_5000_coins";
  static constexpr const char* SKU_10000_COINS = "pool_10000_coins";
  static constexpr const char* SKU_50000_COINS = "pool_50000_coins";
  static constexpr const char* SKU_100000_COINS = "pool_100000_coins";

  /// The store's handle once it answered (null before).
  StoreController* controller = nullptr;
  /// The service; the first StoreService on this object unless set.
  StoreService* service = nullptr;

  /// Raised with the new gold after a coin pack was given.
  static Notification<std::uint64_t> OnUpdateGold;

  /// The steps of giving a purchase, for tests of a game stopped between them.
  enum class PurchaseStep { RecordedPending, Granted, Consumed };
  using StepHook = std::function<void(PurchaseStep, const PurchaseEvent&)>;
  static void SetStepHook(StepHook hook);

  const char* typeName() const override { return "IAPController"; }

  /// The coins of a product id, or nothing for an id that is not a coin pack.
  static std::optional<std::uint64_t> CoinsOf(std::string_view productId);
  /// The product id of coin pack 1-5; null for any other number.
  static const char* ProductIdOfPack(int pack);
  /// The store's product of coin pack 1-5, once the store answered.
  const StoreProduct* ProductOfPack(int pack) const;

  /// Starts buying pack 1-5; nothing for another number or before the store answered.
  void OnPurchaseClicked(int productId);

  void OnInitialized(StoreController& controller) override;
  void OnInitializeFailed(InitializationFailureReason reason) override;
  PurchaseProcessingResult ProcessPurchase(const PurchaseEvent& e) override;
  void OnPurchaseFailed(const StoreProduct& product, PurchaseFailureReason reason) override;

  /// Purchases recorded as pending and not yet given (for tests and the log).
  static std::vector<std::string> PendingTransactions();
  static bool WasGiven(std::string_view transactionId);

 protected:
  void awake() override;
  void start() override;
  void onDestroy() override;
};
