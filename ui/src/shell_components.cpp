#include "ui/shell_components.h"

#include "economy/bi_spin.h"
#include "economy/shop_controller.h"
#include "runtime/audio/audio_source.h"
#include "runtime/component_registry.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"
#include "runtime/tween/animator.h"
#include "runtime/ui/button.h"
#include "runtime/ui/input_field.h"
#include "runtime/ui/scroll_rect.h"
#include "runtime/ui/ui_event.h"
#include "ui/bi_button_8ball.h"
#include "ui/computer_level_toggle.h"
#include "ui/gift_popup.h"
#include "ui/init_menu_script.h"
#include "ui/main_menu_manager.h"
#include "ui/name_entry.h"
#include "ui/notice_popups.h"
#include "ui/rules_game_popup.h"
#include "ui/selected_table_button.h"
#include "ui/setting_popup.h"
#include "ui/show_other_games.h"
#include "ui/ui_base_components.h"
#include "ui/winner_controller_script.h"
#include "ui/winner_popups.h"

namespace {

// a member the popup type inherits, as a member of that type (for field())
template <class T, class M, class B>
M T::*own(M B::*member) {
  return member;
}

// every popup type answers Show and Hide from documents
void popupActions(const char* type) {
  rt::UiActions::add<BasePopup>(type, "Show", &BasePopup::Show);
  rt::UiActions::add<BasePopup>(type, "Hide", &BasePopup::Hide);
}

}  // namespace

void registerUiShellComponents(rt::ComponentRegistry& r) {
  registerUiBaseComponents(r);

  r.add<NoticePopup>("NoticePopup").field("_animator", own<NoticePopup>(&NoticePopup::_animator)).field("TextShowing", own<NoticePopup>(&NoticePopup::TextShowing));
  popupActions("NoticePopup");
  r.add<NoticeExitMainMenuPopup>("NoticeExitMainMenuPopup")
      .field("_animator", own<NoticeExitMainMenuPopup>(&NoticeExitMainMenuPopup::_animator))
      .field("TextShowing", own<NoticeExitMainMenuPopup>(&NoticeExitMainMenuPopup::TextShowing));
  popupActions("NoticeExitMainMenuPopup");
  rt::UiActions::add<NoticeExitMainMenuPopup>("NoticeExitMainMenuPopup", "OnExitButton",
                                              &NoticeExitMainMenuPopup::OnExitButton);
  r.add<NoticeExitGamePlayPopup>("NoticeExitGamePlayPopup")
      .field("TextShowing", own<NoticeExitGamePlayPopup>(&NoticeExitGamePlayPopup::TextShowing))
      .field("_eventBG", &NoticeExitGamePlayPopup::_eventBG)
      .field("_popup", &NoticeExitGamePlayPopup::_popup)
      .field("_blackBG", &NoticeExitGamePlayPopup::_blackBG)
      .field("_basicRatio", &NoticeExitGamePlayPopup::_basicRatio)
      .field("onlineMessage", &NoticeExitGamePlayPopup::onlineMessage)
      .field("computerMessage", &NoticeExitGamePlayPopup::computerMessage)
      .field("practiceMessage", &NoticeExitGamePlayPopup::practiceMessage);
  popupActions("NoticeExitGamePlayPopup");
  rt::UiActions::add<NoticeExitGamePlayPopup>("NoticeExitGamePlayPopup", "LeaveMatch", &NoticeExitGamePlayPopup::LeaveMatch);

  r.add<RulesGamePopup>("RulesGamePopup")
      .field("_animator", own<RulesGamePopup>(&RulesGamePopup::_animator))
      .field("_rulesGameGroup", &RulesGamePopup::_rulesGameGroup)
      .field("_rewardGameGroup", &RulesGamePopup::_rewardGameGroup)
      .field("_rulesButton", &RulesGamePopup::_rulesButton)
      .field("_rewardButton", &RulesGamePopup::_rewardButton)
      .field("_rulesImage", &RulesGamePopup::_rulesImage)
      .field("_rewardImage", &RulesGamePopup::_rewardImage)
      .field("_standardGroup", &RulesGamePopup::_standardGroup)
      .field("_advancedGroup", &RulesGamePopup::_advancedGroup)
      .field("_scrollRectAdvanceRulesGroup", &RulesGamePopup::_scrollRectAdvanceRulesGroup)
      .field("_cueC", &RulesGamePopup::_cueC)
      .field("_cueB", &RulesGamePopup::_cueB)
      .field("_cueA", &RulesGamePopup::_cueA)
      .field("_cueS", &RulesGamePopup::_cueS)
      .field("_goldText", &RulesGamePopup::_goldText)
      .field("_gemText", &RulesGamePopup::_gemText)
      .field("_percentC", &RulesGamePopup::_percentC)
      .field("_percentB", &RulesGamePopup::_percentB)
      .field("_percentA", &RulesGamePopup::_percentA)
      .field("_percentS", &RulesGamePopup::_percentS)
      .field("_allTablesGroup", &RulesGamePopup::_allTablesGroup)
      .field("_allTablesColumns", &RulesGamePopup::_allTablesColumns)
      .field("_listButtonSprites", &RulesGamePopup::_listButtonSprites);
  popupActions("RulesGamePopup");
  rt::UiActions::add<RulesGamePopup>("RulesGamePopup", "OnButtonClick", &RulesGamePopup::OnButtonClick);
  rt::UiActions::add<RulesGamePopup>("RulesGamePopup", "OnPressMoreInfoButton", &RulesGamePopup::OnPressMoreInfoButton);
  rt::UiActions::add<RulesGamePopup>("RulesGamePopup", "OnPressAllTablesInfo", &RulesGamePopup::OnPressAllTablesInfo);

  r.add<BIButton8Ball>("BIButton8Ball");

  r.add<NameEntry>("NameEntry")
      .field("_message", &NameEntry::_message)
      .field("tooShortText", &NameEntry::tooShortText)
      .field("tooLongText", &NameEntry::tooLongText);

  r.add<GiftPopup>("GiftPopup")
      .field("_animator", own<GiftPopup>(&GiftPopup::_animator))
      .field("_showText", &GiftPopup::_showText)
      .field("_MainMenuManager", &GiftPopup::_MainMenuManager)
      .field("_NoticePopup", &GiftPopup::_NoticePopup);
  popupActions("GiftPopup");
  rt::UiActions::add<GiftPopup>("GiftPopup", "FreeGoldButton", &GiftPopup::FreeGoldButton);
  rt::UiActions::add<GiftPopup>("GiftPopup", "WatchAdsButton", &GiftPopup::WatchAdsButton);

  r.add<SettingPopup>("SettingPopup")
      .field("_animator", own<SettingPopup>(&SettingPopup::_animator))
      .field("_avatarUsing", &SettingPopup::_avatarUsing)
      .field("_listAvatarButton", &SettingPopup::_listAvatarButton)
      .field("_listAvatarPrefabs", &SettingPopup::_listAvatarPrefabs)
      .field("_inputField", &SettingPopup::_inputField)
      .field("_videosLabel", &SettingPopup::_videosLabel)
      .field("_paymentsLabel", &SettingPopup::_paymentsLabel);
  popupActions("SettingPopup");
  rt::UiActions::add<SettingPopup>("SettingPopup", "ChooseAvatar", &SettingPopup::ChooseAvatar);
  rt::UiActions::add<SettingPopup>("SettingPopup", "EditName", &SettingPopup::EditName);
  rt::UiActions::add<SettingPopup>("SettingPopup", "OnEndEditName", &SettingPopup::OnEndEditName);
  rt::UiActions::add<SettingPopup>("SettingPopup", "CycleVideos", &SettingPopup::CycleVideos);
  rt::UiActions::add<SettingPopup>("SettingPopup", "TogglePayments", &SettingPopup::TogglePayments);

  r.add<ShowOtherGames>("ShowOtherGames")
      .field("btnShowGameOther", &ShowOtherGames::btnShowGameOther)
      .field("showSeconds", &ShowOtherGames::showSeconds);
  rt::UiActions::add<ShowOtherGames>("ShowOtherGames", "PressIconButtonClick", &ShowOtherGames::PressIconButtonClick);

  r.add<InitMenuScript>("InitMenuScript")
      .field("matchPlayer", &InitMenuScript::matchPlayer)
      .field("backButtonMatchPlayers", &InitMenuScript::backButtonMatchPlayers)
      .field("MatchPlayersCanvas", &InitMenuScript::MatchPlayersCanvas)
      .field("menuCanvas", &InitMenuScript::menuCanvas)
      .field("tablesCanvas", &InitMenuScript::tablesCanvas)
      .field("gameTitle", &InitMenuScript::gameTitle)
      .field("changeDialog", &InitMenuScript::changeDialog)
      .field("inputNewName", &InitMenuScript::inputNewName)
      .field("coinsText", &InitMenuScript::coinsText)
      .field("coinsTextShop", &InitMenuScript::coinsTextShop)
      .field("coinsTab", &InitMenuScript::coinsTab)
      .field("dialog", &InitMenuScript::dialog)
      .field("_NoticePopup", &InitMenuScript::_NoticePopup)
      .field("_GiftPopup", &InitMenuScript::_GiftPopup)
      .field("settingsDocument", &InitMenuScript::settingsDocument)
      .field("startScene", &InitMenuScript::startScene);
  rt::UiActions::add<InitMenuScript>("InitMenuScript", "playOffline", &InitMenuScript::playOffline);
  rt::UiActions::add<InitMenuScript>("InitMenuScript", "practiceMode", &InitMenuScript::practiceMode);
  rt::UiActions::add<InitMenuScript>("InitMenuScript", "showSelectTableScene", &InitMenuScript::showSelectTableScene);
  rt::UiActions::add<InitMenuScript>("InitMenuScript", "backToMenuFromTableSelect",
                                     &InitMenuScript::backToMenuFromTableSelect);
  rt::UiActions::add<InitMenuScript>("InitMenuScript", "setTableNumber", &InitMenuScript::setTableNumber);
  rt::UiActions::add<InitMenuScript>("InitMenuScript", "showChangeDialog", &InitMenuScript::showChangeDialog);
  rt::UiActions::add<InitMenuScript>("InitMenuScript", "changeUserName", &InitMenuScript::changeUserName);
  rt::UiActions::add<InitMenuScript>("InitMenuScript", "switchUser", &InitMenuScript::switchUser);

  r.add<ComputerLevelToggle>("ComputerLevelToggle")
      .field("_label", &ComputerLevelToggle::_label)
      .field("_hint", &ComputerLevelToggle::_hint);
  rt::UiActions::add<ComputerLevelToggle>("ComputerLevelToggle", "Toggle", &ComputerLevelToggle::Toggle);

  r.add<MainMenuManager>("MainMenuManager")
      .field("_goldHave", &MainMenuManager::_goldHave)
      .field("_gemHave", &MainMenuManager::_gemHave)
      .field("_name", &MainMenuManager::_name)
      .field("_avatarCurrent", &MainMenuManager::_avatarCurrent)
      .field("_buttonManager", &MainMenuManager::_buttonManager)
      .field("_8BallButton", &MainMenuManager::_8BallButton)
      .field("_shopManager", &MainMenuManager::_shopManager)
      .field("_luckyWheel", &MainMenuManager::_luckyWheel)
      .field("_backButtonIn8Ball", &MainMenuManager::_backButtonIn8Ball)
      .field("_boardButton8Ball", &MainMenuManager::_boardButton8Ball)
      .field("_NoticePopup", &MainMenuManager::_NoticePopup)
      .field("_GiftPopup", &MainMenuManager::_GiftPopup)
      .field("_NoticeExitMainMenuPopup", &MainMenuManager::_NoticeExitMainMenuPopup)
      .field("_RulesGamePopup", &MainMenuManager::_RulesGamePopup)
      .field("_ShopController", &MainMenuManager::_ShopController)
      .field("_BISpin", &MainMenuManager::_BISpin);
  rt::UiActions::add<MainMenuManager>("MainMenuManager", "ChangeLobby", &MainMenuManager::ChangeLobby);
  rt::UiActions::add<MainMenuManager>("MainMenuManager", "WatchVideoForGold", &MainMenuManager::WatchVideoForGold);
  rt::UiActions::add<MainMenuManager>("MainMenuManager", "InfoButton", &MainMenuManager::InfoButton);

  r.add<SelectedTabluButtonClicked>("SelectedTabluButtonClicked")
      .field("tableNumber", &SelectedTabluButtonClicked::tableNumber)
      .field("fee", &SelectedTabluButtonClicked::fee)
      .field("_lockedLook", &SelectedTabluButtonClicked::_lockedLook)
      .field("_playLook", &SelectedTabluButtonClicked::_playLook);

  r.add<NoticeWinnerPopup>("NoticeWinnerPopup")
      .field("_animator", own<NoticeWinnerPopup>(&NoticeWinnerPopup::_animator))
      .field("TextShowing", own<NoticeWinnerPopup>(&NoticeWinnerPopup::TextShowing))
      .field("_viewAdsComplete", &NoticeWinnerPopup::_viewAdsComplete)
      .field("_rankPiece", &NoticeWinnerPopup::_rankPiece)
      .field("_rankButton", &NoticeWinnerPopup::_rankButton)
      .field("_quantityGold", &NoticeWinnerPopup::_quantityGold)
      .field("_quantityGem", &NoticeWinnerPopup::_quantityGem)
      .field("_quantityPiece", &NoticeWinnerPopup::_quantityPiece)
      .field("_titlePopup", &NoticeWinnerPopup::_titlePopup)
      .field("_listRankSprite", &NoticeWinnerPopup::_listRankSprite)
      .field("_listRankButtonSprite", &NoticeWinnerPopup::_listRankButtonSprite);
  popupActions("NoticeWinnerPopup");
  r.add<MoreInfoPopup>("MoreInfoPopup")
      .field("_animator", own<MoreInfoPopup>(&MoreInfoPopup::_animator))
      .field("_quantityGoldText", &MoreInfoPopup::_quantityGoldText)
      .field("_quantityGemText", &MoreInfoPopup::_quantityGemText)
      .field("_quantityPieceText", &MoreInfoPopup::_quantityPieceText)
      .field("_rankMarkImage", &MoreInfoPopup::_rankMarkImage)
      .field("_rankCueImage", &MoreInfoPopup::_rankCueImage)
      .field("_listRankSprite", &MoreInfoPopup::_listRankSprite)
      .field("_listRankButtonSprite", &MoreInfoPopup::_listRankButtonSprite)
      .field("_NoticeWinnerPopup", &MoreInfoPopup::_NoticeWinnerPopup);
  popupActions("MoreInfoPopup");
  rt::UiActions::add<MoreInfoPopup>("MoreInfoPopup", "OnPressWatchAds", &MoreInfoPopup::OnPressWatchAds);

  using W = WinnerControllerScript;
  r.add<W>("WinnerControllerScript")
      .field("myObject", &W::myObject)
      .field("opponentObject", &W::opponentObject)
      .field("shareButton", &W::shareButton)
      .field("isGameScene", &W::isGameScene)
      .field("myImage", &W::myImage)
      .field("oppoImage", &W::oppoImage)
      .field("myName", &W::myName)
      .field("oppoText", &W::oppoText)
      .field("myMessageBubble", &W::myMessageBubble)
      .field("oppoMessageBubble", &W::oppoMessageBubble)
      .field("rematchButton", &W::rematchButton)
      .field("prizeText", &W::prizeText)
      .field("audioSources", &W::audioSources)
      .field("reardShareText", &W::reardShareText)
      .field("_myGoldText", &W::_myGoldText)
      .field("_oppoGoldText", &W::_oppoGoldText)
      .field("_myGoldFrame", &W::_myGoldFrame)
      .field("_oppoGoldFrame", &W::_oppoGoldFrame)
      .field("_moreRewardButton", &W::_moreRewardButton)
      .field("_moreRewardInfoButton", &W::_moreRewardInfoButton)
      .field("_BGChatButton", &W::_BGChatButton)
      .field("_bonusObject", &W::_bonusObject)
      .field("_oppoBonusObject", &W::_oppoBonusObject)
      .field("_goldBonusText", &W::_goldBonusText)
      .field("_oppoGoldBonusText", &W::_oppoGoldBonusText)
      .field("_NoticeWinnerPopup", &W::_NoticeWinnerPopup)
      .field("_MoreInfoPopup", &W::_MoreInfoPopup)
      .field("_defaultAvatars", &W::_defaultAvatars)
      .field("ChatMessagesObject", &W::ChatMessagesObject)
      .field("chatOpenButton", &W::chatOpenButton)
      .field("ChatMessagesList", &W::ChatMessagesList)
      .field("ChatMessageButtonPrefab", &W::ChatMessageButtonPrefab)
      .field("myMessageBubbleText", &W::myMessageBubbleText)
      .field("oppoMessageBubbleText", &W::oppoMessageBubbleText);
  rt::UiActions::add<W>("WinnerControllerScript", "MoreReward", &W::MoreReward);
  rt::UiActions::add<W>("WinnerControllerScript", "sendRematchRequest", &W::sendRematchRequest);
  rt::UiActions::add<W>("WinnerControllerScript", "sendMessageButton", &W::sendMessageButton);
  rt::UiActions::add<W>("WinnerControllerScript", "HideMessageDialog", &W::HideMessageDialog);
  rt::UiActions::add<W, std::string>("WinnerControllerScript", "SendMessageEvent", &W::SendMessageEvent);
  rt::UiActions::add<W>("WinnerControllerScript", "loadMenuScene", &W::loadMenuScene);
}
