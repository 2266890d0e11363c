#pragma once
// Calling a pocket: one button per pocket, a marker on the chosen one.

#include <vector>

#include "runtime/behaviour.h"
#include "runtime/input/mouse_handler.h"

class CallPocketButtonController : public rt::Behaviour, public rt::MouseHandler {
 public:
  /// The pocket's number, counting from 1 (its trigger is tagged "Pot" + this).
  int potNumber = 1;
  /// Marker shown on this pocket once called.
  rt::GameObject* calledPocket = nullptr;
  std::vector<rt::GameObject*> callPockets;

  void CallPocket();
  void onMouseUpAsButton() override { CallPocket(); }
};

class CallPocketManager : public rt::Behaviour {
 public:
  std::vector<CallPocketButtonController*> _CallPocketButtonController;
  /// The computer's call: the button of pocket index (0 is "Pot1").
  void CallPocket(int indexPocket);
};
