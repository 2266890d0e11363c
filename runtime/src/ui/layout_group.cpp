#include "runtime/ui/layout_group.h"

#include <vector>

#include "runtime/game_object.h"
#include "runtime/ui/rect_transform.h"

namespace rt {

void LayoutGroup::layout() {
  auto* own = gameObject().getComponent<RectTransform>();
  if (!own) return;
  std::vector<RectTransform*> items;
  for (Transform* c : transform().children()) {
    GameObject& o = c->gameObject();
    if (!o.activeSelf() || o.destroyed()) continue;
    if (auto* r = o.getComponent<RectTransform>()) items.push_back(r);
  }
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

}  // namespace rt
