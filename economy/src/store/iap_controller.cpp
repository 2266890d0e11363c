/*
 * Sells coin packs through a store service and turns finished purchases into gold. The store gets
 * the product ids in start, OnInitialized brings back the controller that prices and purchase
 * clicks depend on, and ProcessPurchase gives the gold. Two stored records, purchases pending and
 * purchases given, let a purchase that the store delivers again be recognised. One controller,
 * held in GameManager, lives on across scenes.
 */
#include "economy/iap_controller.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/io_manager.h"
#include "economy/data_manager.h"
#include "economy/local_store.h"
#include "match/game_manager.h"
#include "runtime/engine.h"
#include "runtime/game_object.h"
#include "runtime/log.h"
#include "ui/notice_popup.h"

Notification<std::uint64_t> IAPController::OnUpdateGold;

namespace {

// transaction id -> product id, as one JSON object
constexpr const char* kPendingKey = "IAP_PENDING_PURCHASES";
// transaction ids given, newest last, as a JSON array
constexpr const char* kGivenKey = "IAP_GIVEN_PURCHASES";
constexpr std::size_t kGivenKept = 200;

// A static inside the function is built on first use, so the hook can be set at any point of
// program start.
IAPController::StepHook& stepHook() {
  static IAPController::StepHook hook;
  return hook;
}
void step(IAPController::PurchaseStep s, const PurchaseEvent& e) {
  if (stepHook()) stepHook()(s, e);
}

// Text that does not parse gives the empty document instead of an exception; text that parses is
// returned whatever its JSON type.
nlohmann::json readJson(const char* key, const char* empty) {
  auto doc = nlohmann::json::parse(IOManager::Instance().GetString(key, empty), nullptr, false);
  return doc.is_discarded() ? nlohmann::json::parse(empty) : doc;
}

struct Pack {
  const char* id;
  std::uint64_t coins;
};
// The position sets the pack number: pack 1 is the first entry, and 0 or 6 gives nullptr in
// ProductIdOfPack. A new entry needs the upper bound there raised too.
constexpr Pack kPacks[] = {{IAPController::SKU_1000_COINS, 1000},
                           {IAPController::SKU_5000_COINS, 5000},
                           {IAPController::SKU_10000_COINS, 10000},
                           {IAPController::SKU_50000_COINS, 50000},
                           {IAPController::SKU_100000_COINS, 100000}};

}  // namespace

void IAPController::SetStepHook(StepHook hook) { stepHook() = std::move(hook); }

std::optional<std::uint64_t> IAPController::CoinsOf(std::string_view productId) {
  for (const Pack& p : kPacks) {
    if (productId == p.id) return p.coins;
  }
  return std::nullopt;
}

const char* IAPController::ProductIdOfPack(int pack) {
  return pack >= 1 && pack <= 5 ? kPacks[pack - 1].id : nullptr;
}

const StoreProduct* IAPController::ProductOfPack(int pack) const {
  const char* id = ProductIdOfPack(pack);
  return id && controller ? controller->Product(id) : nullptr;
}

void IAPController::awake() {
  GameManager& gm = GameManager::Instance();
  if (gm.IAPControl && gm.IAPControl != this) {
    // every scene may bring one; the first stays for the whole run
    rt::destroy(gameObject());
    return;
  }
  gm.IAPControl = this;
  rt::dontDestroyOnLoad(gameObject());
}

void IAPController::start() {
  // A duplicate that awake told to go must not open the store a second time.
  if (GameManager::Instance().IAPControl != this) return;
  if (!service) service = gameObject().getComponent<LocalStore>();
  if (!service) {
    rt::log::error("IAP: no store service beside the purchase controller; nothing can be bought");
    return;
  }
  std::vector<std::string> ids;
  for (const Pack& p : kPacks) ids.emplace_back(p.id);
  service->Initialize(ids, *this);
}

void IAPController::onDestroy() {
  // A duplicate being destroyed must leave the pointer to the surviving controller in place.
  if (GameManager::Instance().IAPControl == this) GameManager::Instance().IAPControl = nullptr;
}

void IAPController::OnInitialized(StoreController& c) {
  rt::log::info("IAP Initizalization complete!!");
  controller = &c;
}

void IAPController::OnInitializeFailed(InitializationFailureReason reason) {
  rt::log::warn("IAP Initizalization FAILED!! {}", ToString(reason));
}

void IAPController::OnPurchaseClicked(int productId) {
  const char* id = ProductIdOfPack(productId);
  if (!id || !controller) return;
  controller->InitiatePurchase(id);
}

// Complete tells the store to forget the purchase, Pending to keep it. The id is first saved as
// pending, then the gold and the given mark are saved. A stop between the two saves leaves no
// given mark, so the next delivery gets past WasGiven and the gold is given then.
PurchaseProcessingResult IAPController::ProcessPurchase(const PurchaseEvent& e) {
  auto coins = CoinsOf(e.productId);
  if (!coins) {
    // kept with the store: a build that sells it can give it
    rt::log::error("IAP: the purchase {} is of \"{}\", which this game does not sell; it is not given and stays "
                   "with the store", e.transactionId, e.productId);
    return PurchaseProcessingResult::Pending;
  }
  if (WasGiven(e.transactionId)) {
    rt::log::info("IAP: the purchase {} was given before; telling the store it is done", e.transactionId);
    return PurchaseProcessingResult::Complete;
  }
  IOManager& io = IOManager::Instance();
  nlohmann::json pending = readJson(kPendingKey, "{}");
  // Keyed by transaction, so a repeated delivery overwrites its entry instead of adding one.
  pending[e.transactionId] = e.productId;
  if (!io.Set(kPendingKey, pending.dump(), true)) {
    rt::log::error("IAP: the purchase {} could not be recorded; it stays with the store", e.transactionId);
    return PurchaseProcessingResult::Pending;
  }
  step(PurchaseStep::RecordedPending, e);

  // the gold and the mark "given" reach the disk in one save
  pending.erase(e.transactionId);
  nlohmann::json given = readJson(kGivenKey, "[]");
  given.push_back(e.transactionId);
  // The newest id is at the back, so with 201 ids the oldest one goes. kGivenKept sets how far
  // back WasGiven can recognise a purchase.
  if (given.size() > kGivenKept) given.erase(given.begin(), given.begin() + static_cast<long>(given.size() - kGivenKept));
  io.Set(kPendingKey, pending.dump(), false);
  io.Set(kGivenKey, given.dump(), false);
  DataManager& profile = DataManager::Instance();
  profile.AddGold(*coins);
  if (!io.SaveAll()) {
    rt::log::error("IAP: the gold of purchase {} could not be saved; it stays with the store", e.transactionId);
    return PurchaseProcessingResult::Pending;
  }
  rt::log::info("IAP: gave {} gold for {} ({})", *coins, e.productId, e.transactionId);
  step(PurchaseStep::Granted, e);
  OnUpdateGold.Raise(profile.GoldHave());
  return PurchaseProcessingResult::Complete;
}

void IAPController::OnPurchaseFailed(const StoreProduct&, PurchaseFailureReason reason) {
  rt::log::warn("IAP purchase FAILED!! {}", ToString(reason));
}

std::vector<std::string> IAPController::PendingTransactions() {
  std::vector<std::string> out;
  nlohmann::json pending = readJson(kPendingKey, "{}");
  // The ids come in key order, as the JSON object sorts its keys, not in the order of purchase.
  for (const auto& [tx, _] : pending.items()) out.push_back(tx);
  return out;
}

bool IAPController::WasGiven(std::string_view transactionId) {
  nlohmann::json given = readJson(kGivenKey, "[]");
  return given.is_array() && std::find(given.begin(), given.end(), std::string(transactionId)) != given.end();
}
