#pragma once
// A short message to the player in the scene's notice popup (the one the
// menu publishes as GameManager::noticeDialog); logged when there is none.

#include <string>

void TellPlayer(const std::string& text);
