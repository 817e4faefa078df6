#pragma once
// For the widgets' tests: a painter that counts its paints and paints a band of its colour.

#include "ui/canvas.h"

namespace ui::widget_tests {

struct CountingPainter final : Painter {
  CountingPainter(int* paints, Color c) : paints(paints), colour(c) {}
  int* paints;
  Color colour;
  void paint(Canvas& canvas, Size size) const override {
    ++*paints;
    canvas.drawRect(Rect::fromOffsetSize({}, size), Paint{.color = colour});
  }
  bool shouldRepaint(const Painter&) const override { return false; }
};

}  // namespace ui::widget_tests
