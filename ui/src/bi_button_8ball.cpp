#include "ui/bi_button_8ball.h"

#include "runtime/game_object.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"

namespace {

void collect(rt::GameObject& o, std::vector<rt::Image*>& images, std::vector<rt::Text*>& texts) {
  for (rt::Image* i : o.getComponents<rt::Image>()) images.push_back(i);
  for (rt::Text* t : o.getComponents<rt::Text>()) texts.push_back(t);
  for (rt::Transform* c : o.transform().children()) collect(c->gameObject(), images, texts);
}

}  // namespace

void BIButton8Ball::awake() {
  _childImage.clear();
  _childText.clear();
  collect(gameObject(), _childImage, _childText);
  _imageCount = static_cast<int>(_childImage.size());
  _textCount = static_cast<int>(_childText.size());
}

void BIButton8Ball::tint(float shade) {
  for (rt::Image* i : _childImage) i->setColor({shade, shade, shade, 1});
  for (rt::Text* t : _childText) t->setColor({shade, shade, shade, 1});
}

void BIButton8Ball::onPointerDown(rt::PointerEventData&) { tint(kPressedShade); }

void BIButton8Ball::onPointerUp(rt::PointerEventData&) { tint(1); }
