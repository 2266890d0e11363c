/*
 * Acts as a store on the device itself: it offers the products of a settings document, asks the
 * player to confirm, and hands paid purchases to its listener. Initialize must come first, since
 * it sets the listener and, a little later, the products. A paid purchase is written to the
 * ledger, delivered, and removed only when the listener answers Complete; what remains is
 * delivered again after the next initialization. The confirm panel calls back into the store,
 * which keeps one purchase open at a time.
 */
#include "economy/local_store.h"

#include <nlohmann/json.hpp>

#include "core/io_manager.h"
#include "core/json_document.h"
#include "fmt/format.h"
#include "runtime/engine.h"
#include "runtime/game_object.h"
#include "runtime/log.h"
#include "runtime/render/text.h"
#include "runtime/scene_document.h"
#include "runtime/stored_settings.h"
#include "ui/scene_parts.h"

namespace {

constexpr const char* kPurchases = "purchases";  // transaction id -> product id, as one JSON object
constexpr const char* kNext = "next";            // the number of the next transaction

}  // namespace

std::string_view ToString(InitializationFailureReason reason) {
  // There is no default case, so a compiler can warn when a new reason lacks one; the line after
  // the switch covers values outside the enum.
  switch (reason) {
    case InitializationFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case InitializationFailureReason::NoProductsAvailable: return "NoProductsAvailable";
    case InitializationFailureReason::AppNotKnown: return "AppNotKnown";
  }
  return "Unknown";
}

std::string_view ToString(PurchaseFailureReason reason) {
  switch (reason) {
    case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
    case PurchaseFailureReason::SignatureInvalid: return "SignatureInvalid";
    case PurchaseFailureReason::UserCancelled: return "UserCancelled";
    case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
    case PurchaseFailureReason::DuplicateTransaction: return "DuplicateTransaction";
    case PurchaseFailureReason::Unknown: return "Unknown";
  }
  return "Unknown";
}

// ---------------------------------------------------------------- the panel

void PurchaseConfirmPopup::Ask(const StoreProduct& product, std::function<void()> buy, std::function<void()> cancel) {
  buy_ = std::move(buy);
  cancel_ = std::move(cancel);
  asking_ = true;
  Show(true);
  setText(_title, "CONFIRM PURCHASE");
  setText(_product, product.title);
  setText(_price, product.localizedPrice);
  setText(_message, "Buy this item?");
  setActive(_buyButton, true);
  setActive(_cancelButton, true);
  setActive(_okButton, false);
}

void PurchaseConfirmPopup::Tell(const std::string& title, const std::string& message) {
  // Cleared first so that closing the message later does not count as cancelling.
  asking_ = false;
  if (!_showing) Show(true);
  setText(_title, title);
  setText(_message, message);
  setActive(_buyButton, false);
  setActive(_cancelButton, false);
  setActive(_okButton, true);
}

void PurchaseConfirmPopup::OnBuy() {
  if (!asking_) return;
  // The flag and cancel_ are cleared before buy runs, because the panel stays open for the result
  // and its later closing must not cancel a finished purchase. Moving buy_ into a local lets the
  // callback open a new question without overwriting the function being run.
  asking_ = false;
  cancel_ = nullptr;
  if (auto buy = std::move(buy_)) buy();
}

void PurchaseConfirmPopup::OnCancel() {
  if (!asking_) return;
  Show(false);
}

void PurchaseConfirmPopup::Show(bool value) {
  BasePopup::Show(value);
  // closed while asking (CANCEL, the X, the back key): the purchase is cancelled
  if (!value && asking_) {
    // State is cleared before the callback, so a cancel handler that calls Ask again does not have
    // its new question wiped.
    asking_ = false;
    buy_ = nullptr;
    if (auto cancel = std::move(cancel_)) cancel();
  }
}

// ---------------------------------------------------------------- the store

LocalStore::LocalStore() = default;
LocalStore::~LocalStore() = default;

rt::StoredSettings& LocalStore::ledger() {
  // Opened on first use, so ledgerFile has to be set before that; a later change has no effect.
  if (!ledger_) ledger_ = std::make_unique<rt::StoredSettings>(rt::dataDirectory(), ledgerFile);
  return *ledger_;
}

bool LocalStore::PaymentsAccepted() const {
  IOManager& io = IOManager::Instance();
  // A stored choice outranks the document, and any stored text but "decline" counts as accept.
  if (io.HasKey(kPaymentsKey)) return io.GetString(kPaymentsKey, "accept") != "decline";
  return documentAccepts_;
}

void LocalStore::SetPaymentsAccepted(bool accepted) {
  IOManager::Instance().Set(kPaymentsKey, accepted ? "accept" : "decline", true);
  rt::log::info("store: the local store now {} payments", accepted ? "accepts" : "declines");
}

void LocalStore::readDocument() {
  known_.clear();
  if (settingsDocument.empty()) return;
  auto doc = ReadJsonDocument(gameObject().engine().assetRoot() / settingsDocument.name, "store settings");
  if (!doc) return;
  // The payments setting is read before the product list, so it takes effect even when the list is
  // missing.
  if (auto p = doc->find("payments"); p != doc->end()) {
    if (p->is_string() && (*p == "accept" || *p == "decline")) documentAccepts_ = *p == "accept";
    else rt::log::error("store settings: \"payments\" must be accept or decline; accept stays");
  }
  auto list = doc->find("products");
  if (list == doc->end() || !list->is_array()) {
    rt::log::error("store settings: there is no \"products\" list; the store sells nothing");
    return;
  }
  for (const auto& item : *list) {
    // The is_object test comes first because value throws on anything else. A missing key yields a
    // null default, which is not a string, so the entry is skipped and the rest still load.
    if (!item.is_object() || !item.value("id", nlohmann::json()).is_string() ||
        !item.value("title", nlohmann::json()).is_string() || !item.value("price", nlohmann::json()).is_string()) {
      rt::log::error("store settings: a product needs an id, a title and a price as texts: {}", item.dump());
      continue;
    }
    known_.push_back({item["id"].get<std::string>(), item["title"].get<std::string>(), item["price"].get<std::string>()});
  }
}

void LocalStore::Initialize(const std::vector<std::string>& consumables, StoreListener& listener) {
  // Kept as a plain pointer, so the listener must live as long as the store uses it.
  listener_ = &listener;
  readDocument();
  startCoroutine(answerInitialize(consumables));
}

// Takes the ids by value: the caller's vector may be gone by the time the coroutine resumes, while
// the copy lives in the coroutine's own frame.
rt::Routine LocalStore::answerInitialize(std::vector<std::string> consumables) {
  // a store answers later, never within the call
  co_await rt::WaitForEndOfFrame{};
  products_.clear();
  for (const std::string& id : consumables) {
    for (const StoreProduct& p : known_) {
      if (p.id == id) products_.push_back(p);
    }
  }
  if (products_.empty()) {
    listener_->OnInitializeFailed(InitializationFailureReason::NoProductsAvailable);
    co_return;
  }
  // Set before the call so that a purchase started from OnInitialized is not refused as
  // unavailable.
  initialized_ = true;
  listener_->OnInitialized(*this);
  // purchases the game had not finished when it last stopped
  for (const PurchaseEvent& e : PendingPurchases()) deliver(e);
}

const StoreProduct* LocalStore::Product(std::string_view id) const {
  for (const StoreProduct& p : products_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// Returns copies, so deliver can erase entries from the ledger while the caller loops. Keys are
// sorted and their numbers zero-padded, so LOCAL-00000002 comes before LOCAL-00000010.
std::vector<PurchaseEvent> LocalStore::PendingPurchases() const {
  auto* self = const_cast<LocalStore*>(this);
  auto doc = nlohmann::json::parse(self->ledger().getText(kPurchases, "{}"), nullptr, false);
  std::vector<PurchaseEvent> out;
  if (!doc.is_object()) return out;
  for (const auto& [tx, product] : doc.items()) {
    if (product.is_string()) out.push_back({tx, product.get<std::string>()});
  }
  return out;
}

PurchaseConfirmPopup* LocalStore::panel() {
  if (panel_) return panel_;
  if (confirmTemplate.empty()) return nullptr;
  // under the service's object: kept across scene loads with it
  if (rt::GameObject* made = rt::instantiate(confirmTemplate, &transform())) {
    panel_ = made->getComponentInChildren<PurchaseConfirmPopup>(true);
    if (!panel_) rt::log::error("store: the template {} has no PurchaseConfirmPopup", confirmTemplate.name);
  }
  return panel_;
}

void LocalStore::InitiatePurchase(std::string_view id) {
  if (!listener_) return;
  const StoreProduct* product = Product(id);
  StoreProduct unknown{std::string(id), std::string(id), ""};
  if (!initialized_) return listener_->OnPurchaseFailed(unknown, PurchaseFailureReason::PurchasingUnavailable);
  if (!product) return listener_->OnPurchaseFailed(unknown, PurchaseFailureReason::ProductUnavailable);
  if (buying_) return listener_->OnPurchaseFailed(*product, PurchaseFailureReason::ExistingPurchasePending);
  PurchaseConfirmPopup* p = panel();
  if (!p) return listener_->OnPurchaseFailed(*product, PurchaseFailureReason::PurchasingUnavailable);
  buying_ = true;
  // The callbacks run later, so they hold a copy; product points into products_, which the next
  // initialization clears.
  StoreProduct chosen = *product;
  p->Ask(
      chosen, [this, chosen] { paid(chosen); },
      [this, chosen] {
        buying_ = false;
        listener_->OnPurchaseFailed(chosen, PurchaseFailureReason::UserCancelled);
      });
}

void LocalStore::paid(const StoreProduct& product) {
  // Cleared ahead of the exits below, so a failed payment does not block the next purchase.
  buying_ = false;
  PurchaseConfirmPopup* p = panel();
  if (!PaymentsAccepted()) {
    if (p) p->Tell("PAYMENT DECLINED", "Your payment was declined. Nothing was charged.");
    listener_->OnPurchaseFailed(product, PurchaseFailureReason::PaymentDeclined);
    return;
  }
  // the purchase is on disk before the game hears of it
  rt::StoredSettings& book = ledger();
  auto doc = nlohmann::json::parse(book.getText(kPurchases, "{}"), nullptr, false);
  if (!doc.is_object()) doc = nlohmann::json::object();
  // The first purchase takes number 1 and becomes LOCAL-00000001; the 2 stored for the next one
  // goes out in the same save, so an id on record is not used twice.
  std::int32_t number = book.getInt(kNext, 1);
  PurchaseEvent e{fmt::format("LOCAL-{:08d}", number), product.id};
  doc[e.transactionId] = product.id;
  book.setText(kPurchases, doc.dump());
  book.setInt(kNext, number + 1);
  if (!book.save()) {
    if (p) p->Tell("PURCHASE FAILED", "The store could not record the purchase. Nothing was charged.");
    listener_->OnPurchaseFailed(product, PurchaseFailureReason::Unknown);
    return;
  }
  if (p) p->Tell("THANK YOU", "Your purchase is complete: " + product.title + ".");
  deliver(e);
}

void LocalStore::deliver(const PurchaseEvent& e) {
  if (listener_->ProcessPurchase(e) == PurchaseProcessingResult::Complete) ConfirmPendingPurchase(e.transactionId);
}

void LocalStore::ConfirmPendingPurchase(std::string_view transactionId) {
  rt::StoredSettings& book = ledger();
  auto doc = nlohmann::json::parse(book.getText(kPurchases, "{}"), nullptr, false);
  // An unknown or already confirmed id changes nothing.
  if (!doc.is_object() || !doc.contains(transactionId)) return;
  doc.erase(std::string(transactionId));
  book.setText(kPurchases, doc.dump());
  if (!book.save()) rt::log::error("store: the purchase {} could not be marked as given; it comes again at the next start", transactionId);
}
