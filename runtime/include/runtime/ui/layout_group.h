#pragma once
// Lays out the active children of its object in a column (vertical) or a
// row (horizontal): lists of friends, shop items, table buttons. Each child
// keeps its own size (or takes the group's width in a column with
// childControlWidth, its height in a row with childControlHeight); the
// group places them after the frame's updates, so children added in an
// update are in place before the frame is drawn. With fitContent the group
// grows or shrinks along its axis to hold them all (the content of a scroll
// view).

#include <array>

#include "runtime/behaviour.h"
#include "runtime/render/text.h"

namespace rt {

class LayoutGroup : public Behaviour {
 public:
  /// Left, right, top, bottom, in layout units.
  std::array<float, 4> padding{0, 0, 0, 0};
  float spacing = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool fitContent = false;

  /// Places the children now.
  void layout();

 protected:
  virtual bool vertical() const = 0;
  void start() override { layout(); }
  void lateUpdate() override { layout(); }
};

/// Lays out the active children in a grid of equal cells, row by row from
/// the top-left: avatar pickers, shop shelves. constraintCount fixes the
/// number of columns (0: as many as fit the width). With fitContent the group
/// takes the height of its rows.
class GridLayoutGroup : public Behaviour {
 public:
  std::array<float, 4> padding{0, 0, 0, 0};
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  int constraintCount = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool fitContent = false;

  const char* typeName() const override { return "GridLayoutGroup"; }
  void layout();

 protected:
  void start() override { layout(); }
  void lateUpdate() override { layout(); }
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  const char* typeName() const override { return "VerticalLayoutGroup"; }

 protected:
  bool vertical() const override { return true; }
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  const char* typeName() const override { return "HorizontalLayoutGroup"; }

 protected:
  bool vertical() const override { return false; }
};

}  // namespace rt
