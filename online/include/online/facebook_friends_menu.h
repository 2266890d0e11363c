#pragma once
// The menu's friends view: a row per friend with the friend's name, picture
// and presence (Online in green, Offline in red), a button that challenges
// the friend to a table and one that removes the friend after asking; a
// filter; adding a friend by player id; the player's own id to hand on. The
// online session reads the list and fills the rows; the rows follow the
// friends' presence while the view is up.

#include <string>
#include <vector>

#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"
#include "runtime/ui/ui_event.h"

namespace rt {
class Button;
class GameObject;
class Image;
class InputField;
class ScrollRect;
class Text;
}  // namespace rt
class PlayFabManager;

/// One row of the friends view.
class PlayFabFriendScript : public rt::Behaviour {
 public:
  const char* typeName() const override { return "PlayFabFriendScript"; }
  std::string playfabID;
  rt::Image* statusIndicator = nullptr;
  rt::Text* statusIndicatorText = nullptr;
};

class FacebookFriendsMenu : public rt::Behaviour {
 public:
  /// Presence values the rows show; others leave a row as it was.
  static constexpr int kOffline = 0;
  static constexpr int kOnline = 2;

  const char* typeName() const override { return "FacebookFriendsMenu"; }

  // ---- scene settings ----
  rt::GameObject* list = nullptr;
  rt::TemplateRef friendPrefab;
  rt::GameObject* friendsMenu = nullptr;
  rt::GameObject* mainMenu = nullptr;
  rt::InputField* filterInputField = nullptr;
  rt::ScrollRect* scrollView = nullptr;
  PlayFabManager* playFabManager = nullptr;
  rt::GameObject* confirmDialog = nullptr;
  rt::Text* confirmDialogText = nullptr;
  rt::Button* confirmDialogButton = nullptr;
  /// Adding by player id: the field, and one line that says how it went.
  rt::InputField* addFriendField = nullptr;
  rt::Text* statusText = nullptr;
  /// The player's own id, for friends to type.
  rt::Text* ownIdText = nullptr;
  /// Shown while the list has no row to show.
  rt::GameObject* emptyText = nullptr;
  /// Calls that open the table choice for a challenge (bound in the scene).
  std::vector<rt::PersistentCall> onChallenge;

  // ---- state ----
  std::vector<rt::GameObject*> friendsObjects;

  // ---- what the online session calls ----
  void addPlayFabFriends(const std::vector<std::string>& playfabIDs, const std::vector<std::string>& playfabFBName,
                         const std::vector<std::string>& playfabFBID);
  void updateName(int i, const std::string& text, const std::string& id);
  void updateFriendStatus(int status, const std::string& id);
  /// Shows the view and hides the main menu.
  void showFriends();
  void showStatus(const std::string& line);

  // ---- bound to the view's controls ----
  /// The menu's friends button: asks the session for the list (or says why not).
  void openFriends();
  void hideFriends();
  void FilterFriends();
  void ChallengeFriend(const std::string& id);
  void RemoveFriend(const std::string& id, const std::string& name, rt::GameObject* row);
  void removeFriendRequest(const std::string& id, rt::GameObject* row);
  void addFriendById();
  /// The social network's friends: there is no social network in this game.
  void importSocialFriends();
  void hideConfirmDialog();

 protected:
  void start() override;
  void onDestroy() override;

 private:
  void refreshEmpty();
  void friendRemoved(const std::string& id);
  PlayFabManager* session() const;
  void setRowName(rt::GameObject* row, const std::string& name);
  static std::string rowName(rt::GameObject* row);
};
