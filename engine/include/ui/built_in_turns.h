#pragma once
// What comes in out of sight can be built over frames. Under a TurnsScope each InTurn holds its
// child back until its turn; the turns go in the order the pieces came, each frame as many as the
// stage's build budget lets (at least one; no budget: all at once). After the first frame in which
// none is left waiting, the scope's onDone runs. Without a scope, or once it is done, a piece
// builds its child at once.
//
//   ui::Column({...}, {ui::InTurn(header), ui::InTurn(plans), ui::InTurn(footer)})

#include <functional>
#include <memory>

#include "ui/view.h"

namespace ui {

class Turns;
using TurnsRef = std::shared_ptr<Turns>;
TurnsRef makeTurns(std::function<void()> onDone);
bool turnsDone(const Turns& turns);

Ref TurnsScope(TurnsRef turns, Ref child);
// Takes its child's key.
Ref InTurn(Ref child);

// Hidden, laid out as it would be shown but taking no space, neither hit nor read; the frames do
// not paint it, and its layers are painted ahead between them, so it shows at once when it comes.
Ref Unseen(bool hidden, Ref child);
// Unseen; hidden and `ahead`, its child is a layer painted ahead between frames: the frame that
// shows it lays that layer down whole, then gives it back, the pixels standing as a paint in place
// lays them, so what scrolls inside it moves the window's pixels as before. (A child still
// changing out of sight would repaint its layer in every idle turn: `ahead` once it stands.)
Ref UnseenPaintedAhead(bool hidden, Ref child, bool ahead = true);

// Its child at an opacity. Below full opacity, 0 included, the child lives in a layer: unseen, it
// is painted ahead, so a fade from 0 begins without painting it; at full opacity it paints in place,
// unless `layered`: one about to fade out moves into its layer, painted ahead between frames while
// its pixels in place stand, so the frame that repaints around it or begins its fade lays it down.
Ref LayerFade(double opacity, Ref child, bool layered = false);

}  // namespace ui
