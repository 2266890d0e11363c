#include "state_probe.h"

#include <chrono>
#include <fstream>

#include "economy/bi_spin.h"
#include "economy/data_manager.h"
#include "economy/iap_controller.h"
#include "economy/local_ads.h"
#include "match/cue_controller.h"
#include "match/game_controller_script.h"
#include "match/data_game_manager.h"
#include "match/game_manager.h"
#include "match/static_strings.h"
#include "match/logic_controller.h"
#include "runtime/engine.h"
#include "runtime/game_object.h"
#include "runtime/log.h"
#include "runtime/render/camera.h"
#include "runtime/render/image.h"
#include "runtime/render/screen.h"
#include "runtime/render/sprite_renderer.h"
#include "runtime/render/text.h"
#include "runtime/ui/button.h"
#include "runtime/ui/rect_transform.h"

namespace {

using Json = nlohmann::ordered_json;

// a screen rectangle as [left, top, width, height] in pixels from the top-left corner
Json topLeftRect(float x, float y, float w, float h) {
  float top = static_cast<float>(rt::Screen::height()) - (y + h);
  return Json::array({std::round(x), std::round(top), std::round(w), std::round(h)});
}

Json screenPoint(rt::Vec3 world) {
  rt::Camera* camera = rt::Camera::main();
  if (!camera) return nullptr;
  rt::Vec3 s = camera->worldToScreenPoint(world);
  return Json::array({std::round(s.x), std::round(static_cast<float>(rt::Screen::height()) - s.y)});
}

// the drawn bounds of a world picture on the screen
Json spriteRect(const rt::SpriteRenderer& sprite) {
  rt::Camera* camera = rt::Camera::main();
  if (!camera) return nullptr;
  const rt::Transform& t = sprite.transform();
  rt::Vec2 size = sprite.size();
  rt::Vec3 scale = t.lossyScale();
  float w = size.x * scale.x, h = size.y * scale.y;
  rt::Vec3 c = t.position();
  rt::Vec3 lo = camera->worldToScreenPoint(c - rt::Vec3(w * sprite.pivot.x, h * sprite.pivot.y, 0));
  rt::Vec3 hi = camera->worldToScreenPoint(c + rt::Vec3(w * (1 - sprite.pivot.x), h * (1 - sprite.pivot.y), 0));
  return topLeftRect(std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y));
}

// the screen points of the picture's first and last pixel columns along its
// middle row, however the object is turned (a test samples the drawn cue there)
Json spriteAxis(const rt::SpriteRenderer& sprite) {
  rt::Camera* camera = rt::Camera::main();
  if (!camera) return nullptr;
  rt::Vec2 size = sprite.size();
  Json ends = Json::array();
  for (float u : {0.0f, 1.0f}) {
    float x = (sprite.flipX ? 1 - u : u) - sprite.pivot.x;
    float y = 0.5f - sprite.pivot.y;
    rt::Vec3 world = sprite.transform().transformPoint({x * size.x, y * size.y, 0});
    rt::Vec3 s = camera->worldToScreenPoint(world);
    ends.push_back({std::round(s.x), std::round(static_cast<float>(rt::Screen::height()) - s.y)});
  }
  return ends;
}

Json uiRect(const rt::RectTransform& r) {
  rt::ScreenRect s = r.screenRect();
  return topLeftRect(s.x, s.y, s.width, s.height);
}

// big enough to see, and at least partly on the screen (panels slid away are not)
bool visibleRect(const rt::ScreenRect& s) {
  return s.width >= 1 && s.height >= 1 && s.xMax() > 0 && s.yMax() > 0 && s.x < static_cast<float>(rt::Screen::width()) &&
         s.y < static_cast<float>(rt::Screen::height());
}

void collect(rt::GameObject& o, Json& buttons, Json& texts) {
  if (!o.activeInHierarchy() || o.destroyed()) return;
  if (auto* r = o.getComponent<rt::RectTransform>(); r && visibleRect(r->screenRect())) {
    if (auto* b = o.getComponent<rt::Button>(); b && b->isActiveAndEnabled()) {
      auto* label = o.getComponentInChildren<rt::Text>();
      buttons.push_back({{"path", o.path()},
                         {"label", label ? label->text : std::string()},
                         {"rect", uiRect(*r)},
                         {"interactable", b->isInteractable()}});
    }
    if (auto* t = o.getComponent<rt::Text>(); t && t->isActiveAndEnabled() && !t->text.empty() && t->color().a > 0.05f) {
      texts.push_back({{"path", o.path()}, {"text", t->text}, {"rect", uiRect(*r)}});
    }
  }
  for (rt::Transform* child : o.transform().children()) collect(child->gameObject(), buttons, texts);
}

// the named world pictures and interface images a window test looks at
Json pieces() {
  Json out = Json::object();
  for (const char* name : {"Table", "Cue", "BallHand", "Magnifier/Glass", "Magnifier/BallChoosing", "ShotPower/Back",
                           "ShotPower/Slot/ShotPowerCue", "cueSpinSmall", "cueSpinBallBig", "YouWonMessage",
                           "TargetLine/WrongBall"}) {
    rt::GameObject* o = rt::GameObject::find(name);
    if (!o || !o->activeInHierarchy()) continue;
    auto* sprite = o->getComponent<rt::SpriteRenderer>();
    if (!sprite || !sprite->enabled() || sprite->color().a < 0.05f) continue;
    out[name] = {{"rect", spriteRect(*sprite)}, {"axis", spriteAxis(*sprite)}, {"picture", sprite->spriteName()}};
  }
  for (const char* name : {"ShotPower/PosEnd", "TargetLine/Circle"}) {
    if (rt::GameObject* o = rt::GameObject::find(name); o && o->activeInHierarchy()) {
      out[name] = {{"point", screenPoint(o->transform().position())}};
    }
  }
  for (const char* name : {"Canvas/Player1/AvatarClock1", "Canvas/Player2/AvatarClock2", "Canvas/Player1/Avatar1",
                           "Canvas/Player2/Avatar2"}) {
    rt::GameObject* o = rt::GameObject::find(name);
    auto* image = o ? o->getComponent<rt::Image>() : nullptr;
    auto* rect = o ? o->getComponent<rt::RectTransform>() : nullptr;
    if (!image || !rect || !image->isActiveAndEnabled()) continue;
    out[name] = {{"rect", uiRect(*rect)}, {"fill", image->fillAmount}};
  }
  return out;
}

Json matchState() {
  GameManager& gm = GameManager::Instance();
  CueController* cue = gm.cueController;
  if (!cue) return nullptr;
  Json m;
  m["mode"] = gm.GameMode() == GameMode::Practice ? "practice" : (gm.offlineMode ? "computer" : "online");
  m["table"] = gm.tableNumber;
  m["turn"] = gm.offlinePlayerTurn;
  m["shooting"] = cue->isServer;
  m["computerAiming"] = cue->isAITurn;
  m["ballsMoving"] = cue->ballsInMovement;
  m["shotPending"] = cue->shouldShot;
  m["clockStopped"] = gm.stopTimer;
  m["cueShown"] = cue->cuePictureShown();
  m["aimShown"] = cue->targetLine && cue->targetLine->activeInHierarchy();
  m["cueInHand"] = gm.hasCueInHand();
  m["groupsAssigned"] = gm.playersHaveTypes;
  m["player1Solids"] = gm.offlinePlayer1OwnSolid;
  GameControllerScript* clock = gm.gameControllerScript;
  std::string bubble = clock ? clock->bubbleText() : std::string();
  m["bubble"] = bubble.empty() ? Json(nullptr) : Json(bubble);
  bool decided = gm.rawWon() || gm.rawLost();
  m["result"] = decided ? Json(gm.PlayerWon == Player::_1 ? 1 : 2) : Json(nullptr);
  Json balls = Json::array();
  for (std::size_t n = 0; n < gm.balls.size(); ++n) {
    rt::GameObject* b = gm.balls[n];
    if (!b) continue;
    balls.push_back({{"n", n}, {"on", LogicController::inPlay(b)}, {"screen", screenPoint(b->transform().position())}});
  }
  m["balls"] = balls;
  Json pockets = Json::array();
  for (rt::GameObject* pot : DataGameManager::Instance().pots) {
    if (pot) pockets.push_back({{"tag", pot->tag().name()}, {"screen", screenPoint(pot->transform().position())}});
  }
  m["pockets"] = pockets;
  const auto& names = gm.offlineMode ? std::array<std::string, 2>{StaticStrings::offlineModePlayer1Name, StaticStrings::offlineModePlayer2Name}
                                     : std::array<std::string, 2>{gm.nameMy(), gm.nameOpponent()};
  m["names"] = {names[0], names[1]};
  rt::Camera* camera = rt::Camera::main();
  if (camera && gm.balls[0]) {
    rt::Vec3 c = gm.balls[0]->transform().position();
    float r = cue->radius;
    m["ballRadius"] = std::round(camera->worldToScreenPoint(c + rt::Vec3(r, 0, 0)).x - camera->worldToScreenPoint(c).x);
  }
  return m;
}

// the player's balances and belongings, and the wheel's state
Json economyState(rt::Engine& engine) {
  DataManager& p = DataManager::Instance();
  Json e;
  e["gold"] = p.GoldHave();
  e["gems"] = p.GemHave();
  e["ownedCues"] = p.OwnedCue();
  e["usedCue"] = p.UsedCue().index;
  e["pieces"] = Json::parse(p.PieceCue().ToJson());
  e["stars"] = Json::parse(p.CollectionCueStars().ToJson());
  e["ownedChats"] = p.OwnedChats();
  e["dailyReceived"] = p.DailyRewardReceived();
  e["freeSpin"] = p.FreeSpinLuckyWheelDaily();
  e["videoSpins"] = p.WatchAdsCountLuckyWheel();
  e["pendingPurchases"] = IAPController::PendingTransactions();
  if (BISpin* wheel = engine.findObjectOfType<BISpin>()) {
    e["wheel"] = {{"spinning", wheel->spinning()},
                  {"angle", std::round(wheel->angle() * 100) / 100},
                  {"underPointer", wheel->TagReward},
                  {"drawn", wheel->drawn() ? LuckyWheelRules::Segments()[static_cast<std::size_t>(*wheel->drawn())].tag : ""},
                  {"face", static_cast<int>(wheel->_SpinButtonState)}};
  }
  if (LocalAds* ads = engine.findObjectOfType<LocalAds>()) {
    AdVideoPanel* panel = ads->madePanel();
    e["video"] = {{"mode", std::string(ToString(ads->Mode()))},
                  {"playing", panel && panel->playing()},
                  {"secondsLeft", panel ? std::round(panel->secondsLeft() * 10) / 10 : 0}};
  }
  return e;
}

class StateProbe : public rt::EngineModule {
 public:
  StateProbe(rt::Engine& engine, std::filesystem::path file) : engine_(engine), file_(std::move(file)) {}

  void endFrame() override {
    auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    std::filesystem::path tmp = file_;
    tmp += ".tmp";
    {
      std::ofstream out(tmp, std::ios::trunc);
      if (!out) {
        if (!warned_) rt::log::warn("probe: cannot write {}", tmp.string());
        warned_ = true;
        return;
      }
      out << probeSnapshot(engine_).dump() << '\n';
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file_, ec);
  }

 private:
  rt::Engine& engine_;
  std::filesystem::path file_;
  std::chrono::steady_clock::time_point last_{};
  bool warned_ = false;
};

}  // namespace

Json probeSnapshot(rt::Engine& engine) {
  Json j;
  j["frame"] = engine.time().frameCount;
  j["time"] = std::round(engine.time().time * 1000) / 1000;
  j["scene"] = engine.activeSceneName();
  j["screen"] = {rt::Screen::width(), rt::Screen::height()};
  Json buttons = Json::array(), texts = Json::array();
  for (const auto& o : engine.objects()) {
    if (!o->parentObject()) collect(*o, buttons, texts);
  }
  j["buttons"] = std::move(buttons);
  j["texts"] = std::move(texts);
  j["pieces"] = pieces();
  j["match"] = matchState();
  j["economy"] = economyState(engine);
  return j;
}

void addStateProbe(rt::Engine& engine, const std::filesystem::path& file) {
  engine.addModule(std::make_unique<StateProbe>(engine, file));
}
