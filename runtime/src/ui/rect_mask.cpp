#include "runtime/ui/rect_mask.h"

#include "runtime/game_object.h"
#include "runtime/ui/rect_transform.h"

namespace rt {

bool RectMask2D::clipRect(ScreenRect& out) const {
  const RectTransform* rt = gameObject().getComponent<RectTransform>();
  if (!rt) return false;
  out = rt->screenRect();
  out.rotation = 0;
  return true;
}

}  // namespace rt
