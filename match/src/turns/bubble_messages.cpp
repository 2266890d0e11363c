// The message bubble of the game scene: one message at a time, at least six
// seconds apart, none shown after the turn it speaks of has passed.

#include <algorithm>
#include <cmath>

#include "match/game_controller_script.h"
#include "match/game_manager.h"
#include "match/static_strings.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/render/text.h"
#include "runtime/time.h"
#include "runtime/tween/animator.h"

namespace {

std::string numberText(float v) {
  if (v == std::floor(v)) return std::to_string(static_cast<long long>(v));
  return fmt::format("{}", v);
}

float now() { return static_cast<float>(rt::Time::time()); }

}  // namespace

void GameControllerScript::showMessage(const std::string& message, MessageKind kind) {
  if (now() - messageTime <= kMessageSpacing || !waiting_.empty()) {
    rt::log::info("Show message with delay");
    // the newest word on whose turn it is replaces an older one still waiting
    if (kind == MessageKind::Turn) {
      waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                    [](const WaitingMessage& w) { return w.kind == MessageKind::Turn; }),
                     waiting_.end());
    }
    waiting_.push_back({message, kind});
    return;
  }
  showNow(message);
}

void GameControllerScript::beginTurnMessages() {
  // what waited to be said belongs to the turn that is ending, but for what lasts beyond it
  waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                [](const WaitingMessage& w) { return w.kind != MessageKind::Lasting; }),
                 waiting_.end());
}

void GameControllerScript::showDueMessage() {
  if (waiting_.empty() || now() - messageTime <= kMessageSpacing) return;
  WaitingMessage next = std::move(waiting_.front());
  waiting_.erase(waiting_.begin());
  showNow(next.text);
}

void GameControllerScript::showNow(const std::string& message) {
  ShowMessageNoDelay(message);
  if (message.find(StaticStrings::waitingForOpponent) != std::string::npos) {
    stopCoroutine(waitingRoutine_);
    waitingRoutine_ = startCoroutine(updateMessageBubbleText());
  } else {
    invoke(&GameControllerScript::hideBubble, kMessageShowSeconds);
  }
}

void GameControllerScript::ShowMessageNoDelay(const std::string& message) {
  if (messageBubbleText) messageBubbleText->setText(message);
  if (messageBubble) {
    messageBubble->setActive(true);
    if (auto* a = messageBubble->getComponent<rt::Animator>()) a->play("ShowBubble");
  }
  bubbleShown_ = true;
  cancelInvoke(&GameControllerScript::hideBubble);
  messageTime = now();
}

void GameControllerScript::hideBubble() {
  if (messageBubble) {
    if (auto* a = messageBubble->getComponent<rt::Animator>()) a->play("HideBubble");
  }
  bubbleShown_ = false;
}

std::string GameControllerScript::bubbleText() const {
  return bubbleShown_ && messageBubbleText ? messageBubbleText->text : std::string();
}

rt::Routine GameControllerScript::updateMessageBubbleText() {
  GameManager& gm = GameManager::Instance();
  waitingOpponentTime = StaticStrings::photonDisconnectTimeout;
  do {
    co_await rt::WaitForSeconds{2.0f};
    waitingOpponentTime -= 1;
    bool leftForGood = gm.opponentDisconnected;
    bool saysDisconnected =
        messageBubbleText && messageBubbleText->text.find("disconnected from room") != std::string::npos;
    if (!leftForGood && !saysDisconnected && messageBubbleText) {
      messageBubbleText->setText(StaticStrings::waitingForOpponent + " " + numberText(waitingOpponentTime));
    }
  } while (waitingOpponentTime > 0 && !gm.opponentActive && !gm.opponentDisconnected);
}
