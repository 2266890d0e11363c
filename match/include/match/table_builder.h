#pragma once
// Builds the table's cushions and pocket triggers from the shared table
// geometry when the scene wakes, so the physics matches the drawn table.

#include <string>

#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"
#include "runtime/input/mouse_handler.h"
#include "runtime/physics/physics_material.h"

class TableFromGeometry : public rt::Behaviour {
 public:
  rt::AssetRef geometry{"data/table_geometry.json"};
  rt::PhysicsMaterial cushionMaterial;
  int cushionLayer = 10;
  int pocketLayer = 12;

 protected:
  void awake() override;
};

/// The cue ball's larger touch area (its first child): touches on it count
/// as touches on the cue ball.
class BallHandTouchArea : public rt::Behaviour, public rt::MouseHandler {
 public:
  void onMouseDown() override;
  void onMouseDrag() override;
  void onMouseUp() override;

 private:
  rt::MouseHandler* owner() const;
};
