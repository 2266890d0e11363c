#include "online/online_components.h"

#include "online/bi_raise_event_manager.h"
#include "online/connection_lost_controller.h"
#include "online/control_avatars.h"
#include "online/facebook_friends_menu.h"
#include "online/facebook_manager.h"
#include "online/online_services.h"
#include "online/photon_chat_listener.h"
#include "online/playfab_manager.h"
#include "runtime/component_registry.h"
#include "runtime/engine.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"
#include "runtime/tween/animator.h"
#include "runtime/ui/button.h"
#include "runtime/ui/input_field.h"
#include "runtime/ui/scroll_rect.h"
#include "runtime/ui/ui_event.h"

namespace {

// The friends view, its rows and the invitation dialog of the menu.
void registerFriendsComponents(rt::ComponentRegistry& r) {
  r.add<PlayFabFriendScript>("PlayFabFriendScript")
      .field("playfabID", &PlayFabFriendScript::playfabID)
      .field("statusIndicator", &PlayFabFriendScript::statusIndicator)
      .field("statusIndicatorText", &PlayFabFriendScript::statusIndicatorText);
  using M = FacebookFriendsMenu;
  r.add<M>("FacebookFriendsMenu")
      .field("list", &M::list)
      .field("friendPrefab", &M::friendPrefab)
      .field("friendsMenu", &M::friendsMenu)
      .field("mainMenu", &M::mainMenu)
      .field("filterInputField", &M::filterInputField)
      .field("scrollView", &M::scrollView)
      .field("confirmDialog", &M::confirmDialog)
      .field("confirmDialogText", &M::confirmDialogText)
      .field("confirmDialogButton", &M::confirmDialogButton)
      .field("addFriendField", &M::addFriendField)
      .field("statusText", &M::statusText)
      .field("ownIdText", &M::ownIdText)
      .field("emptyText", &M::emptyText)
      .field("onChallenge", &M::onChallenge);
  for (auto [name, method] : {std::pair{"openFriends", &M::openFriends}, std::pair{"hideFriends", &M::hideFriends},
                              std::pair{"FilterFriends", &M::FilterFriends}, std::pair{"addFriendById", &M::addFriendById},
                              std::pair{"importSocialFriends", &M::importSocialFriends},
                              std::pair{"hideConfirmDialog", &M::hideConfirmDialog}})
    rt::UiActions::add<M>("FacebookFriendsMenu", name, method);

  using L = PhotonChatListener;
  r.add<L>("PhotonChatListener")
      .field("animator", &L::animator)
      .field("text", &L::text)
      .field("okButton", &L::okButton)
      .field("rejectButton", &L::rejectButton)
      .field("acceptButton", &L::acceptButton)
      .field("matchPlayersCanvas", &L::matchPlayersCanvas)
      .field("friendsCanvas", &L::friendsCanvas)
      .field("menuCanvas", &L::menuCanvas)
      .field("gameTitle", &L::gameTitle)
      .field("payoutCoinsText", &L::payoutCoinsText)
      .field("tableText", &L::tableText)
      .field("tableNames", &L::tableNames)
      .field("panel", &L::panel);
  rt::UiActions::add<L>("PhotonChatListener", "hideDialog", &L::hideDialog);
}

}  // namespace

void registerOnlineComponents(rt::ComponentRegistry& r) {
  r.add<BIRaiseEventManager>("BIRaiseEventManager");

  r.add<PlayFabManager>("PlayFabManager")
      .field("fallbackSeconds", &PlayFabManager::fallbackSeconds);
  for (auto [name, method] : {std::pair{"Login", &PlayFabManager::Login},
                              std::pair{"LoginWithEmailAccount", &PlayFabManager::LoginWithEmailAccount},
                              std::pair{"RegisterNewAccountWithID", &PlayFabManager::RegisterNewAccountWithID},
                              std::pair{"resetPassword", &PlayFabManager::resetPassword},
                              std::pair{"resetPasswordWithCode", &PlayFabManager::resetPasswordWithCode}})
    rt::UiActions::add<PlayFabManager>("PlayFabManager", name, method);

  using F = FacebookManager;
  r.add<F>("FacebookManager")
      .field("loginPanel", &F::loginPanel)
      .field("splashPanel", &F::splashPanel)
      .field("statusText", &F::statusText)
      .field("loginCanvas", &F::loginCanvas)
      .field("loginEmail", &F::loginEmail)
      .field("loginPassword", &F::loginPassword)
      .field("loginInvalidEmailorPassword", &F::loginInvalidEmailorPassword)
      .field("registerCanvas", &F::registerCanvas)
      .field("regiterEmail", &F::regiterEmail)
      .field("registerPassword", &F::registerPassword)
      .field("registerNickname", &F::registerNickname)
      .field("registerInvalidInput", &F::registerInvalidInput)
      .field("resetCanvas", &F::resetCanvas)
      .field("resetPasswordEmail", &F::resetPasswordEmail)
      .field("resetPasswordInformationText", &F::resetPasswordInformationText)
      .field("resetCodeStep", &F::resetCodeStep)
      .field("resetCode", &F::resetCode)
      .field("resetNewPassword", &F::resetNewPassword)
      .field("socialNotice", &F::socialNotice);
  for (auto [name, method] :
       {std::pair{"IDLoginButtonPressed", &F::IDLoginButtonPressed}, std::pair{"showRegisterDialog", &F::showRegisterDialog},
        std::pair{"showForgetPasswordDialog", &F::showForgetPasswordDialog},
        std::pair{"CloseLoginDialog", &F::CloseLoginDialog}, std::pair{"CloseRegisterDialog", &F::CloseRegisterDialog},
        std::pair{"CloseForgetPasswordDialog", &F::CloseForgetPasswordDialog}, std::pair{"FBLogin", &F::FBLogin}})
    rt::UiActions::add<F>("FacebookManager", name, method);

  r.add<StartScriptController>("StartScriptController")
      .field("splashPanel", &StartScriptController::splashPanel)
      .field("loginPanel", &StartScriptController::loginPanel);

  r.add<ConnectionLostController>("ConnectionLostController")
      .field("canvas", &ConnectionLostController::canvas)
      .field("_FacebookManager", &ConnectionLostController::_FacebookManager)
      .field("message", &ConnectionLostController::message);
  rt::UiActions::add<ConnectionLostController>("ConnectionLostController", "closeApp", &ConnectionLostController::closeApp);
  rt::UiActions::add<ConnectionLostController>("ConnectionLostController", "hideDialog",
                                               &ConnectionLostController::hideDialog);
  registerFriendsComponents(r);

  using C = ControlAvatars;
  r.add<C>("ControlAvatars")
      .field("sprites", &C::sprites)
      .field("avatars", &C::avatars)
      .field("noAvatarSprite", &C::noAvatarSprite)
      .field("speed", &C::speed)
      .field("opponentNameText", &C::opponentNameText)
      .field("cancelGameButton", &C::cancelGameButton)
      .field("matchPlayersCanvas", &C::matchPlayersCanvas)
      .field("AvatarFrameMy", &C::AvatarFrameMy)
      .field("AvatarFrameOpponent", &C::AvatarFrameOpponent)
      .field("vsText", &C::vsText)
      .field("centerCoins", &C::centerCoins)
      .field("leftcoins", &C::leftcoins)
      .field("rightCoins", &C::rightCoins)
      .field("myCoinImage", &C::myCoinImage)
      .field("oppontentCoinImage", &C::oppontentCoinImage)
      .field("myPayoutCoins", &C::myPayoutCoins)
      .field("oppontentPayoutCoins", &C::oppontentPayoutCoins)
      .field("centerPayoutCoins", &C::centerPayoutCoins)
      .field("rightCoinsPos", &C::rightCoinsPos)
      .field("leftCoinsPos", &C::leftCoinsPos)
      .field("centerCoinsPos", &C::centerCoinsPos)
      .field("avatrLeftPos", &C::avatrLeftPos)
      .field("avatarRightPos", &C::avatarRightPos)
      .field("vsTextpos", &C::vsTextpos)
      .field("cantPlayNowOppo", &C::cantPlayNowOppo)
      .field("longTimeMessage", &C::longTimeMessage)
      .field("messageBubble", &C::messageBubble)
      .field("messageBubbleText", &C::messageBubbleText)
      .field("_noticeText", &C::_noticeText)
      .field("gameScene", &C::gameScene);
  rt::UiActions::add<C>("ControlAvatars", "cancelMatching", &C::cancelMatching);
  rt::UiActions::add<C>("ControlAvatars", "hideLongTimeMessage", &C::hideLongTimeMessage);

  r.add<SetMyData>("SetMyData")
      .field("nameText", &SetMyData::nameText)
      .field("avatarImage", &SetMyData::avatarImage)
      .field("controlAvatars", &SetMyData::controlAvatars);
}

void addOnlineModule(rt::Engine& engine) { engine.addModule(std::make_unique<OnlineModule>()); }
