/*
 * Builds a banner node when a notice is set and visits it at the end of each frame through the
 * wrapped renderer, until the count of frames runs out.
 */
#include "platform/desktop/NoticeOverlay.h"

#include "engine/ui/Text.h"
#include "platform/desktop/Backdrop.h"

namespace mb::desktop {

namespace {

constexpr float kBannerHeight = 36.0f;
constexpr float kFontSize = 16.0f;
constexpr Color kBannerColor = {150, 30, 30, 230};

}  // namespace

NoticeOverlay::NoticeOverlay(Renderer& inner) : ForwardingRenderer(inner) {}

NoticeOverlay::~NoticeOverlay() = default;

void NoticeOverlay::show(const std::string& text) {
  text_ = text;
  framesLeft_ = kShownFrames;
  Backdrop* back = Backdrop::create({800, kBannerHeight}, kBannerColor);
  back->setPosition(0, 480 - kBannerHeight);
  Text* line = Text::create(text, Text::kDefaultFont, kFontSize);
  line->setPosition(400, kBannerHeight / 2);
  back->addChild(line);
  banner_ = back;
}

void NoticeOverlay::endFrame() {
  if (framesLeft_ > 0 && banner_) {
    // Must come before the inner endFrame, so the banner goes out as part of the same frame, after
    // the game's own drawing.
    banner_->visit(inner_, Transform::identity(), 1.0f);
    if (--framesLeft_ == 0) banner_ = nullptr;
  }
  inner_.endFrame();
}

}  // namespace mb::desktop
