#include "match/static_strings.h"

// Our own service identifiers, in the forms the services use.
const std::string StaticStrings::PlayFabTitleID = "B1F3A";
const std::string StaticStrings::PhotonAppID = "6f1c2d9e-4b7a-4c31-9e55-2a8d0f7b3c14";
const std::string StaticStrings::PhotonChatID = "0d9b4e71-8a2f-4f6c-b3d8-5e17c2a9f460";
const std::string StaticStrings::adMobAndroidID = "ca-app-pub-4412683059127734/7319056248";
const std::string StaticStrings::adMobiOSID = "ca-app-pub-4412683059127734/2058314967";
const std::string StaticStrings::facebookShareLinkAndroid = "https://play.google.com/store/apps/details?id=com.bluefelt.pool8ball";
const std::string StaticStrings::facebookShareLinkAppStore = "https://apps.apple.com/app/id1460000000";
const std::string StaticStrings::facebookShareLinkTitle = "I'm playing Pool!. Available on Android and iOS.";
const std::string StaticStrings::facebookInviteMessage = "Come play this great game!";

int StaticStrings::offlineModePlayer1Index = 0;
int StaticStrings::offlineModePlayer2Index = 0;

const std::string StaticStrings::faultCueBallDidntStrike = "Cue ball didn't strike another ball";
const std::string StaticStrings::failedToHitStriped = "You failed to hit striped ball";
const std::string StaticStrings::failedToHitSolid = "You failed to hit solid ball";
const std::string StaticStrings::failedToHit8Ball = "You failed to hit 8 ball";
const std::string StaticStrings::potedCueBall = "You potted cue ball";
const std::string StaticStrings::invalidStrike = "Invalid Strike";
const std::string StaticStrings::invalidShotNoBandContact = "No balls hit the ray after first contact";
const std::string StaticStrings::runOutOfTime = "ran out of time";
const std::string StaticStrings::waitingForOpponent = "Waiting for your opponent";
const std::string StaticStrings::failedToHitStripedOffline = " failed to hit striped ball";
const std::string StaticStrings::failedToHitSolidOffline = " failed to hit solid ball";
const std::string StaticStrings::failedToHit8BallOffline = " failed to hit 8 ball";
const std::string StaticStrings::potedCueBallOffline = " potted cue ball";
const std::string StaticStrings::youAreBreaking = "You are breaking, good luck";
const std::string StaticStrings::opponentIsBreaking = "Is breaking";
const std::string StaticStrings::IWantPlayAgain = "I want to play again!";
const std::string StaticStrings::cantPlayRightNow = "Can't play right now";
const std::string StaticStrings::callPocket = "Call Pocket";
const std::string StaticStrings::opponentCalledPocket = "Called pocket";
std::string StaticStrings::offlineModePlayer1Name = "Player 1";
std::string StaticStrings::offlineModePlayer2Name = "Player 2";

const std::string StaticStrings::noEnoughGold = "You don't have enough GOLD";
const std::string StaticStrings::noEnoughGem = "You don't have enough GEM";
const std::string StaticStrings::videoNotComplete = "Video not complete";
const std::string StaticStrings::noAdsAvailable = "No video available";
const std::string StaticStrings::rewardFreeGold = "You have received 200 GOLD";
const std::string StaticStrings::rewardVideoText = "You have received 2000 GOLD";
const std::string StaticStrings::CONGRATULATIONS = "CONGRATULATIONS!";
const std::string StaticStrings::NOADSAVAILABLE = "NO ADS AVAILABLE";
const std::string StaticStrings::SORRY = "SORRY";
const std::string StaticStrings::thanksForWatchingYouReceived = "Thanks for watching. You received";
const std::string StaticStrings::noAdsAvailableSorry = "We were unable to find any ads to show! Please try again later!";
const std::string StaticStrings::youHadReceived = "You had received";

const std::vector<std::string> StaticStrings::chatMessages = {
    "Hi!", "Well played", "Nice shot", "That was silly!", "Nice cue",
    "Watch and learn!", "Best shot ever", "So lucky!", "Good luck!", "Huhuhu"};

const std::vector<std::string> StaticStrings::chatNames = {
    "Rematch", "Motivate", "Emoticons", "Cheers", "Break", "Gags", "Laughing", "Talking"};

const std::vector<int> StaticStrings::chatPrices = {100, 500, 1000, 5000, 10000, 25000, 50000, 100000};

const std::vector<std::vector<std::string>> StaticStrings::chatMessagesExtended = {
    {"Let's play again", "I was so lucky", "Best of 3?", "Epic game!"},
    {"Never give up", "You can do it", "I know you have it in you!", "You play like a pro!", "You can win now!",
     "You're great!"},
    {":)", ":(", ":o", ";D", ":P", ":|"},
    {"Keep it going", "Go opponents!", "Fabulastic", "You're awesome", "Best shot ever", "That was amazing"},
    {"I'll be back in a second", "Give me 2 mins, brb", "I need 5 min break", "That was fun!",
     "Just need 5 min break", "15 min break?"},
    {"OMG", "LOL", "ROFL", "O'RLY?!", "CYA", "YOLO"},
    {"Hahaha!!!", "Ho ho ho!!!", "Mwhahahaa", "Jejeje", "Booooo!", "Muuuuuuuhhh!"},
    {"Yes", "No", "I don't know", "Maybe", "Definitely", "Of course"}};

const std::string StaticStrings::standardDescribe =
    " - Winning: \n"
    "       A player must sink the 8-Ball after having sunk all their assigned balls.\n"
    " - Lossing:\n"
    "       Potting the 8-Ball after break but before sinking all assigned object balls results.\n"
    "       Pockets the 8-ball on the same stroke as the last of your group of balls.\n"
    "       The player sinks the cue ball in addition to sinking the 8-Ball.\n";
