#pragma once
// A routine started on an engine (the computer's release of the power
// meter), and whether it still runs there: routine ids start again with
// every engine, so one kept from an earlier engine never counts.

#include "runtime/engine.h"
#include "runtime/routine.h"

struct RoutineInFlight {
  const rt::Engine* engine = nullptr;
  rt::RoutineId id;

  bool running() const {
    return id && rt::Engine::exists() && engine == &rt::Engine::current() && rt::Engine::current().routineRunning(id);
  }
};
