/*
 * Keeps up to three pictures and a title label, and picks at draw time the picture for the current
 * state. look() decides the state, shownPicture() turns it into a picture, with the normal one as
 * fallback, and draw() adds tint, zoom and title. The content size comes from the normal picture,
 * and whichever picture is shown is drawn over that size. init() must have made the title before
 * the title methods or draw() run, since they use it directly.
 */
#include "engine/ui/Button.h"

namespace mb {

namespace {
// A dimmed button without a disabled picture shows its normal one at half brightness.
constexpr Color kDimmedTint{128, 128, 128, 255};
}  // namespace

bool Button::init() {
  setTouchEnabled(true);
  title_ = Text::create();
  return title_.get() != nullptr;
}

bool Button::init(const std::string& normal, const std::string& pressed,
                  const std::string& disabled, TextureSource source) {
  // The title is made first; a picture that fails to load afterwards does not make init() fail.
  if (!init()) return false;
  if (!normal.empty()) loadTextureNormal(normal, source);
  if (!pressed.empty()) loadTexturePressed(pressed, source);
  if (!disabled.empty()) loadTextureDisabled(disabled, source);
  return true;
}

bool Button::load(uidetail::PictureRef& slot, const std::string& name, TextureSource source,
                  const char* which) {
  uidetail::PictureRef picture = uidetail::loadPicture(
      name, source, std::string("Button '") + getName() + "' (" + which + ")");
  // The slot is written only after a successful load, so a failed one leaves the earlier picture
  // in place.
  if (!picture.valid()) return false;
  slot = std::move(picture);
  return true;
}

bool Button::loadTextureNormal(const std::string& name, TextureSource source) {
  if (!load(normal_, name, source, "normal")) return false;
  // Resets any size set before, so a caller wanting its own size must set it after this load.
  setContentSize(normal_.size);
  return true;
}

bool Button::loadTexturePressed(const std::string& name, TextureSource source) {
  return load(pressed_, name, source, "pressed");
}

bool Button::loadTextureDisabled(const std::string& name, TextureSource source) {
  return load(disabled_, name, source, "disabled");
}

Button::Look Button::look() const {
  // Dimmed wins over a held touch, so a dimmed button never shows its pressed picture, though
  // draw() still zooms it.
  if (!bright_) return Look::Dimmed;
  return isHighlighted() ? Look::Pressed : Look::Normal;
}

const uidetail::PictureRef& Button::shownPicture() const {
  switch (look()) {
    case Look::Pressed:
      return pressed_.valid() ? pressed_ : normal_;
    case Look::Dimmed:
      return disabled_.valid() ? disabled_ : normal_;
    case Look::Normal:
      break;
  }
  return normal_;
}

const std::string& Button::shownPictureName() const { return shownPicture().name; }

void Button::setTitleText(const std::string& text) { title_->setString(text); }
const std::string& Button::getTitleText() const { return title_->getString(); }
void Button::setTitleFontName(const std::string& font) { title_->setFontName(font); }
void Button::setTitleFontSize(float size) { title_->setFontSize(size); }
void Button::setTitleColor(Color color) { title_->setTextColor(color); }

void Button::draw(Renderer& renderer, const Transform& world, float opacity) {
  const Size& size = getContentSize();
  Transform shown = world;
  if (isHighlighted() && zoomOnPress_ != 1.0f) {
    // Zoom the looks about the button's centre; the touch area keeps its size.
    Transform zoom = Transform::translation(size.width / 2, size.height / 2) *
                     Transform{zoomOnPress_, 0, 0, zoomOnPress_, 0, 0} *
                     Transform::translation(-size.width / 2, -size.height / 2);
    // With a 100 x 40 button and a zoom of 1.1, corner (0, 0) moves to (-5, -2) and (100, 40) to
    // (105, 42).
    shown = world * zoom;
  }
  const uidetail::PictureRef& picture = shownPicture();
  // Darkens only when the normal picture stands in; a real disabled picture keeps its own colours.
  bool darken = look() == Look::Dimmed && !disabled_.valid();
  Color tint = uidetail::tintFor(darken ? kDimmedTint : Color{}, opacity);
  uidetail::drawPicture(renderer, shown, picture, {0, 0, size.width, size.height}, tint);

  if (!title_->getString().empty()) {
    const Size& line = title_->getContentSize();
    Transform at = shown * Transform::translation((size.width - line.width) / 2,
                                                  (size.height - line.height) / 2);
    title_->draw(renderer, at, opacity);
  }
}

}  // namespace mb
