#pragma once
// What the game asks of a store: its products and prices, and purchases of
// consumable products. A bought product stays pending with the store until
// the game says it has been given to the player (ConfirmPendingPurchase);
// a store gives every pending purchase to the game again when it starts, so
// a purchase the game had not finished when it stopped is not lost. The
// game ships a local store of its own (LocalStore).

#include <string>
#include <string_view>
#include <vector>

struct StoreProduct {
  std::string id;
  std::string title;
  /// The price as the store shows it, in the player's currency ("$0.99").
  std::string localizedPrice;
};

enum class InitializationFailureReason { PurchasingUnavailable = 0, NoProductsAvailable = 1, AppNotKnown = 2 };
enum class PurchaseFailureReason {
  PurchasingUnavailable = 0,
  ExistingPurchasePending = 1,
  ProductUnavailable = 2,
  SignatureInvalid = 3,
  UserCancelled = 4,
  PaymentDeclined = 5,
  DuplicateTransaction = 6,
  Unknown = 7,
};
std::string_view ToString(InitializationFailureReason reason);
std::string_view ToString(PurchaseFailureReason reason);

struct PurchaseEvent {
  std::string transactionId;
  std::string productId;
};

/// Complete: the game has what it bought, the store may forget it.
/// Pending: the store keeps it and gives it again until it is confirmed.
enum class PurchaseProcessingResult { Complete = 0, Pending = 1 };

class StoreController {
 public:
  virtual ~StoreController() = default;
  /// The product, or null for an id the store does not sell.
  virtual const StoreProduct* Product(std::string_view id) const = 0;
  /// Asks the player to pay; the answer is ProcessPurchase or OnPurchaseFailed.
  virtual void InitiatePurchase(std::string_view id) = 0;
  /// The game gave the player what the purchase bought: the store forgets it.
  virtual void ConfirmPendingPurchase(std::string_view transactionId) = 0;
};

class StoreListener {
 public:
  virtual ~StoreListener() = default;
  virtual void OnInitialized(StoreController& controller) = 0;
  virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
  virtual PurchaseProcessingResult ProcessPurchase(const PurchaseEvent& e) = 0;
  virtual void OnPurchaseFailed(const StoreProduct& product, PurchaseFailureReason reason) = 0;
};

class StoreService {
 public:
  virtual ~StoreService() = default;
  /// Starts the store with the consumable products the game sells; the
  /// answer (OnInitialized or OnInitializeFailed) comes later, never at once.
  virtual void Initialize(const std::vector<std::string>& consumables, StoreListener& listener) = 0;
};
