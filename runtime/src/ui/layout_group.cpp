#include "runtime/ui/layout_group.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/game_object.h"
#include "runtime/ui/rect_transform.h"

namespace rt {

namespace {

// The children a layout places: the active ones with a rectangle, in order.
std::vector<RectTransform*> laidOutChildren(Transform& parent) {
  std::vector<RectTransform*> items;
  for (Transform* c : parent.children()) {
    GameObject& o = c->gameObject();
    if (!o.activeSelf() || o.destroyed()) continue;
    if (auto* r = o.getComponent<RectTransform>()) items.push_back(r);
  }
  return items;
}

}  // namespace

void LayoutGroup::layout() {
  auto* own = gameObject().getComponent<RectTransform>();
  if (!own) return;
  std::vector<RectTransform*> items = laidOutChildren(transform());
  const float left = padding[0], right = padding[1], top = padding[2], bottom = padding[3];
  bool column = vertical();

  // sizes first: the children that follow the group's cross size take it
  Vec2 size = own->size();
  float total = 0;
  for (RectTransform* r : items) {
    r->anchorMin = r->anchorMax = {0, 1};
    Vec2 s = r->sizeDelta;
    if (column && childControlWidth) s.x = size.x - left - right;
    if (!column && childControlHeight) s.y = size.y - top - bottom;
    r->sizeDelta = s;
    total += column ? s.y : s.x;
  }
  if (!items.empty()) total += spacing * static_cast<float>(items.size() - 1);
  if (fitContent) {
    if (column) {
      own->setSize({size.x, total + top + bottom});
    } else {
      own->setSize({total + left + right, size.y});
    }
    size = own->size();
  }

  int a = static_cast<int>(childAlignment);
  float colFraction = (a % 3) * 0.5f;  // 0 left, 0.5 centre, 1 right
  float rowFraction = (a / 3) * 0.5f;  // 0 top, 0.5 middle, 1 bottom
  float innerW = size.x - left - right, innerH = size.y - top - bottom;
  float cursor = column ? (innerH - total) * rowFraction : (innerW - total) * colFraction;
  if (cursor < 0) cursor = 0;
  for (RectTransform* r : items) {
    Vec2 s = r->sizeDelta;
    float x, y;  // the child's top-left corner from the group's top-left, y downward
    if (column) {
      x = left + (innerW - s.x) * colFraction;
      y = top + cursor;
      cursor += s.y + spacing;
    } else {
      x = left + cursor;
      y = top + (innerH - s.y) * rowFraction;
      cursor += s.x + spacing;
    }
    Vec2 want{x + r->pivot.x * s.x, -(y + (1 - r->pivot.y) * s.y)};
    if (r->anchoredPosition() != want) r->setAnchoredPosition(want);
  }
}

void GridLayoutGroup::layout() {
  auto* own = gameObject().getComponent<RectTransform>();
  if (!own) return;
  std::vector<RectTransform*> items = laidOutChildren(transform());
  const float left = padding[0], right = padding[1], top = padding[2], bottom = padding[3];
  Vec2 size = own->size();
  float innerW = size.x - left - right;
  int columns = constraintCount;
  if (columns <= 0) {
    float step = cellSize.x + spacing.x;
    columns = step > 0 ? static_cast<int>(std::floor((innerW + spacing.x) / step)) : 1;
  }
  if (columns < 1) columns = 1;
  int n = static_cast<int>(items.size());
  int rows = (n + columns - 1) / columns;
  int used = std::min(n, columns);
  float gridW = used > 0 ? used * cellSize.x + (used - 1) * spacing.x : 0;
  float gridH = rows > 0 ? rows * cellSize.y + (rows - 1) * spacing.y : 0;
  if (fitContent) {
    own->setSize({size.x, gridH + top + bottom});
    size = own->size();
  }
  float innerH = size.y - top - bottom;
  int a = static_cast<int>(childAlignment);
  float offX = std::max(0.0f, (innerW - gridW) * ((a % 3) * 0.5f));
  float offY = std::max(0.0f, (innerH - gridH) * ((a / 3) * 0.5f));
  for (int i = 0; i < n; ++i) {
    RectTransform* r = items[static_cast<std::size_t>(i)];
    r->anchorMin = r->anchorMax = {0, 1};
    r->sizeDelta = cellSize;
    float x = left + offX + static_cast<float>(i % columns) * (cellSize.x + spacing.x);
    float y = top + offY + static_cast<float>(i / columns) * (cellSize.y + spacing.y);
    Vec2 want{x + r->pivot.x * cellSize.x, -(y + (1 - r->pivot.y) * cellSize.y)};
    if (r->anchoredPosition() != want) r->setAnchoredPosition(want);
  }
}

}  // namespace rt
