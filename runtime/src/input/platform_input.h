#pragma once
// The window's SDL events as input events (private to the runtime).

namespace rt {
class InputModule;
namespace input_detail {

/// Routes the window's events into the module and lets it switch text entry.
void connectPlatform(InputModule& module);
/// Stops routing events into the module.
void disconnectPlatform(InputModule& module);
/// Polls the window's events now (nothing without a window).
void pumpPlatform();

}  // namespace input_detail
}  // namespace rt
