#pragma once
// Physics for controllers: a simulation gives a position and velocity over time.

namespace ui {

class Simulation {
 public:
  virtual ~Simulation() = default;
  virtual double x(double seconds) const = 0;
  virtual double dx(double seconds) const = 0;
  virtual bool isDone(double seconds) const = 0;
};

struct Tolerance {
  double distance = 1e-3;
  double time = 1e-3;
  double velocity = 1e-3;
};

struct SpringDescription {
  double mass = 1;
  double stiffness = 100;
  double damping = 10;
};

// A damped spring from `start` towards `end` with an initial velocity. With
// `snapToEnd` the position is exactly `end` once the spring is done.
class SpringSimulation final : public Simulation {
 public:
  SpringSimulation(SpringDescription spring, double start, double end, double velocity, Tolerance tolerance = {},
                   bool snapToEnd = false);
  double x(double seconds) const override;
  double dx(double seconds) const override;
  bool isDone(double seconds) const override;

 private:
  double offset(double t) const;  // displacement from `end`
  double velocity(double t) const;
  double _end;
  double _x0;  // start - end
  double _v0;
  double _r1 = 0, _r2 = 0, _c1 = 0, _c2 = 0;  // roots and coefficients
  double _w = 0, _gamma = 0;                  // under-damped
  enum class Kind { critical, over, under } _kind;
  Tolerance _tol;
  bool _snap;
};

}  // namespace ui
