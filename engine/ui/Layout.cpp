/*
 * Paints a panel's background, the colour first and the picture over it, both across the content
 * size.
 */
#include "engine/ui/Layout.h"

namespace mb {

bool Layout::setBackgroundPicture(const std::string& name, TextureSource source) {
  // Assigned before the check, so a failed load also removes the picture shown before.
  background_ = uidetail::loadPicture(name, source, std::string("Panel '") + getName() + "'");
  return background_.valid();
}

void Layout::draw(Renderer& renderer, const Transform& world, float opacity) {
  Rect area{0, 0, getContentSize().width, getContentSize().height};
  uidetail::drawFilled(renderer, world, area, uidetail::tintFor(backgroundColor_, opacity));
  uidetail::drawPicture(renderer, world, background_, area, uidetail::tintFor({}, opacity));
}

}  // namespace mb
