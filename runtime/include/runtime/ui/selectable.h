#pragma once
// Base of the widgets a player presses: it tracks hover, press, selection
// and interactable, and shows them by tinting its target graphic (or by
// swapping the target image's picture).
//
// The tint multiplies the graphic's own colour: code that sets the
// graphic's colour sets the colour under the tint. Pressing a widget does
// not leave it looking selected: only widgets that take the keyboard (input
// fields) show Selected. A widget that is not interactable shows disabledColor and ignores touches (it still blocks
// what lies under it).

#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"
#include "runtime/math.h"
#include "runtime/ui/event_handlers.h"

namespace rt {

class Graphic;

class Selectable : public Behaviour,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler {
 public:
  enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2 };
  enum class State { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

  Transition transition = Transition::ColorTint;
  /// What shows the state; the first Graphic on the object when not set.
  Graphic* targetGraphic = nullptr;
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.784f, 0.784f, 0.784f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
  float colorMultiplier = 1;
  /// Seconds a tint takes to change (unscaled time).
  float fadeDuration = 0.1f;
  AssetRef highlightedSprite, pressedSprite, selectedSprite, disabledSprite;

  bool interactable() const { return interactable_; }
  void setInteractable(bool value);
  State currentState() const;
  /// The tint applied now.
  Color currentTint() const { return tint_; }
  /// Held down by a pointer that is still over it.
  bool isPressed() const { return pointerDown_ && pointerInside_; }
  /// Interactable and active.
  bool isInteractable() const { return interactable_ && isActiveAndEnabled(); }

  void onPointerDown(PointerEventData& e) override;
  void onPointerUp(PointerEventData& e) override;
  void onPointerEnter(PointerEventData& e) override;
  void onPointerExit(PointerEventData& e) override;

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;
  /// Shows the current state (at once, or fading).
  void refreshState(bool instant);
  /// Widgets that take the keyboard (input fields) show Selected while they have it.
  void setSelectedLook(bool selected);

 private:
  Color stateColor(State s) const;
  const AssetRef* stateSprite(State s) const;
  void applyTint();

  bool interactable_ = true;
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool selected_ = false;
  State shown_ = State::Normal;
  Color tint_{1, 1, 1, 1}, tintFrom_{1, 1, 1, 1}, tintTo_{1, 1, 1, 1};
  float fade_ = 1;
  Color base_{1, 1, 1, 1}, applied_{1, 1, 1, 1};
  bool hasBase_ = false;
  AssetRef baseSprite_;
  bool hasBaseSprite_ = false;
};

}  // namespace rt
