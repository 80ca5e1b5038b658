#pragma once
// The widget layer in one include: layout files, their widgets and the lookup by name.
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextureSource.h"
#include "engine/ui/Widget.h"
