/*
 * Evaluates a damped spring in closed form, so position and speed at a time t come from constants
 * fixed in the constructor, with no stepping. The sign of the discriminant selects the formula
 * that offset and velocity both use, and x and dx add the end point and the optional snap.
 */
#include "ui/animation/simulation.h"

#include <cmath>

namespace ui {

// Solves m x'' + c x' + k x = 0 for the displacement from the rest point.
SpringSimulation::SpringSimulation(SpringDescription s, double start, double end, double velocity, Tolerance tolerance,
                                   bool snapToEnd)
    : _end(end), _x0(start - end), _v0(velocity), _tol(tolerance), _snap(snapToEnd) {
  // With mass 1 and stiffness 100, damping 20 gives 0 (critical), 30 gives 500 (over) and 10 gives
  // -300 (under). Mass must be non-zero, as each branch divides by it.
  const double disc = s.damping * s.damping - 4 * s.mass * s.stiffness;
  if (disc == 0) {
    _kind = Kind::critical;
    _r1 = -s.damping / (2 * s.mass);
    _c1 = _x0;
    _c2 = _v0 - _r1 * _x0;
  } else if (disc > 0) {
    _kind = Kind::over;
    _r1 = (-s.damping - std::sqrt(disc)) / (2 * s.mass);
    _r2 = (-s.damping + std::sqrt(disc)) / (2 * s.mass);
    // Solves c1 + c2 = x0 and r1 * c1 + r2 * c2 = v0; a positive disc keeps the roots apart and
    // the divisor non-zero.
    _c2 = (_v0 - _r1 * _x0) / (_r2 - _r1);
    _c1 = _x0 - _c2;
  } else {
    _kind = Kind::under;
    _w = std::sqrt(-disc) / (2 * s.mass);
    _gamma = -s.damping / (2 * s.mass);
    _c1 = _x0;
    _c2 = (_v0 - _gamma * _x0) / _w;
  }
}

double SpringSimulation::offset(double t) const {
  switch (_kind) {
    case Kind::critical:
      return (_c1 + _c2 * t) * std::exp(_r1 * t);
    case Kind::over:
      return _c1 * std::exp(_r1 * t) + _c2 * std::exp(_r2 * t);
    case Kind::under:
      return std::exp(_gamma * t) * (_c1 * std::cos(_w * t) + _c2 * std::sin(_w * t));
  }
  return 0;
}

double SpringSimulation::x(double t) const {
  if (_snap && isDone(t)) return _end;
  return _end + offset(t);
}

double SpringSimulation::velocity(double t) const {
  switch (_kind) {
    case Kind::critical: {
      const double e = std::exp(_r1 * t);
      return _c2 * e + _r1 * (_c1 + _c2 * t) * e;
    }
    case Kind::over:
      return _c1 * _r1 * std::exp(_r1 * t) + _c2 * _r2 * std::exp(_r2 * t);
    case Kind::under: {
      const double e = std::exp(_gamma * t);
      return e * (_gamma * (_c1 * std::cos(_w * t) + _c2 * std::sin(_w * t)) +
                  _w * (-_c1 * std::sin(_w * t) + _c2 * std::cos(_w * t)));
    }
  }
  return 0;
}

double SpringSimulation::dx(double t) const { return _snap && isDone(t) ? 0 : velocity(t); }

// Judged on the free motion, not the snapped one.
bool SpringSimulation::isDone(double t) const {
  // Both tests are needed: an oscillating spring crosses the rest point at speed and stands still
  // at its turning points. The comparisons are strict, so a zero tolerance never counts as done.
  return std::fabs(offset(t)) < _tol.distance && std::fabs(velocity(t)) < _tol.velocity;
}

}  // namespace ui
