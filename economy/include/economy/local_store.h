#pragma once
// The game's own store: the products and prices of data/store.json, a
// confirmation panel in the game where the player buys or cancels, and a
// record on disk of every purchase paid for and not yet confirmed by the
// game (store-purchases.json in the data folder, written atomically before
// the game hears of the purchase), handed to the game again at every start.
// Whether payments go through is a setting, so a declined payment can be
// met by a player and a test: the stored "LOCAL_STORE_PAYMENTS" ("accept" or
// "decline"; "pool --store-payments" or the settings popup sets it), else
// the document's "payments".

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "economy/store_service.h"
#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"
#include "ui/base_popup.h"

namespace rt {
class GameObject;
class StoredSettings;
class Text;
}  // namespace rt

/// The store's panel: the product and its price with BUY and CANCEL, then
/// what came of it with OK.
class PurchaseConfirmPopup : public BasePopup {
 public:
  rt::Text* _title = nullptr;
  rt::Text* _product = nullptr;
  rt::Text* _price = nullptr;
  rt::Text* _message = nullptr;
  rt::GameObject* _buyButton = nullptr;
  rt::GameObject* _cancelButton = nullptr;
  rt::GameObject* _okButton = nullptr;

  const char* typeName() const override { return "PurchaseConfirmPopup"; }

  /// Asks to buy the product; exactly one of the two answers runs.
  void Ask(const StoreProduct& product, std::function<void()> buy, std::function<void()> cancel);
  /// Shows what came of it, with OK.
  void Tell(const std::string& title, const std::string& message);
  /// BUY, CANCEL and OK.
  void OnBuy();
  void OnCancel();
  void OnOk() { Show(false); }
  void Show(bool value) override;
  bool asking() const { return asking_; }

 private:
  bool asking_ = false;
  std::function<void()> buy_, cancel_;
};

class LocalStore : public rt::Behaviour, public StoreService, public StoreController {
 public:
  rt::AssetRef settingsDocument{"data/store.json"};
  rt::TemplateRef confirmTemplate{"templates/purchase_confirm.json"};
  /// The file of purchases paid for and not yet confirmed, in the data folder.
  std::string ledgerFile = "store-purchases.json";

  static constexpr const char* kPaymentsKey = "LOCAL_STORE_PAYMENTS";
  /// Whether payments go through now (the stored setting, else the document's).
  bool PaymentsAccepted() const;
  static void SetPaymentsAccepted(bool accepted);

  const char* typeName() const override { return "LocalStore"; }
  LocalStore();
  ~LocalStore() override;

  void Initialize(const std::vector<std::string>& consumables, StoreListener& listener) override;
  const StoreProduct* Product(std::string_view id) const override;
  void InitiatePurchase(std::string_view id) override;
  void ConfirmPendingPurchase(std::string_view transactionId) override;

  /// Purchases paid for and not confirmed, oldest first.
  std::vector<PurchaseEvent> PendingPurchases() const;
  /// The panel, made from the template on first use (null if it cannot be).
  PurchaseConfirmPopup* panel();

 private:
  void readDocument();
  rt::Routine answerInitialize(std::vector<std::string> consumables);
  void paid(const StoreProduct& product);
  void deliver(const PurchaseEvent& e);
  rt::StoredSettings& ledger();

  StoreListener* listener_ = nullptr;
  std::vector<StoreProduct> known_;     // the document's
  std::vector<StoreProduct> products_;  // sold to this game
  bool documentAccepts_ = true;
  bool initialized_ = false;
  bool buying_ = false;
  std::unique_ptr<rt::StoredSettings> ledger_;
  PurchaseConfirmPopup* panel_ = nullptr;
};
