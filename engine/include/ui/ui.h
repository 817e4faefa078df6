#pragma once
// Everything a screen needs from the UI layer.

#include "ui/canvas.h"
#include "ui/decoration.h"
#include "ui/element.h"
#include "ui/geometry.h"
#include "ui/key.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/render_view.h"
#include "ui/stage.h"
#include "ui/text.h"
#include "ui/view.h"
