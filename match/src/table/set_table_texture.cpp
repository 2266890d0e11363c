#include "match/set_table_texture.h"

#include "match/game_manager.h"
#include "runtime/game_object.h"
#include "runtime/log.h"
#include "runtime/render/sprite_renderer.h"

void SetTableTexture::start() {
  int table = GameManager::Instance().tableNumber;
  if (table < 0 || static_cast<std::size_t>(table) >= sprites.size()) {
    rt::log::warn("table number {} has no cloth picture; table 0 is shown", table);
    table = 0;
  }
  if (sprites.empty()) return;
  for (rt::SpriteRenderer* picture : {tablePicture, underSidePicture}) {
    if (!picture) continue;
    picture->sprite = sprites[static_cast<std::size_t>(table)];
    rt::Vec2 px = picture->spritePixelSize();
    // table 0's own picture size decides its scale; the others count as 1630 x 898
    float w = table == 0 && px.x > 0 ? px.x : kSizeTableZeroW;
    float h = table == 0 && px.y > 0 ? px.y : kSizeTableZeroH;
    picture->transform().setLocalScale({1120 / w, 612 / h, 1});
  }
}
