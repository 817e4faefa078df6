#include "features/auth/login_screen.h"

#include <glib.h>

#include <cmath>
#include <exception>

#include "core/api/api_exception.h"
#include "core/i18n/tr.h"
#include "core/service_host.h"
#include "features/auth/auth_service.h"
#include "features/auth/google_sign_in.h"
#include "ui/canvas.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/text.h"

namespace bl {

namespace {

// The dark look's colours until the design system's palette lands.
struct LoginColors {
  ui::Color background{0xFF0B0B0A};
  ui::Color text{0xFFF5F2EA};
  ui::Color secondary{0x9EF5F2EA};
  ui::Color card{0xFF161513};
  ui::Color line{0xFF2A2824};
  ui::Color ring{0xFFE8A838};
  ui::Color danger{0xFFEF4444};
};
const LoginColors kColors;

std::string trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n\f\v");
  if (a == std::string::npos) return "";
  const auto b = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(a, b - a + 1);
}

std::string siteHostName() {
  std::string root = siteRoot();
  if (auto at = root.find("://"); at != std::string::npos) root = root.substr(at + 3);
  return root.substr(0, root.find_first_of("/:"));
}

ui::Ref label(std::string text, double size, ui::Color color, int weight = 400,
              ui::TextAlign align = ui::TextAlign::start) {
  return ui::Text(std::move(text), {.style = {.size = size, .weight = weight, .color = color}, .align = align});
}

// The Google "G": four arcs and the bar.
class GoogleMarkPainter : public ui::Painter {
 public:
  void paint(ui::Canvas& canvas, ui::Size size) const override {
    const double s = std::min(size.width, size.height);
    const double w = 0.24 * s;
    const double r = s / 2 - w / 2;
    const ui::Rect oval{s / 2 - r, s / 2 - r, 2 * r, 2 * r};
    const struct {
      std::uint32_t color;
      double start, sweep;
    } arcs[] = {
        {0xFF4285F4, -0.35, -1.2}, {0xFFEA4335, -1.55, -1.5}, {0xFFFBBC05, -3.05, -1.5}, {0xFF34A853, 1.75, -1.4}};
    for (const auto& a : arcs) {
      ui::Paint p{.color = ui::Color(a.color), .style = ui::PaintStyle::stroke, .strokeWidth = w};
      canvas.drawArc(oval, a.start, a.sweep, false, p);
    }
    canvas.drawRect({s / 2, s / 2 - w / 2, s - 0.2 * w - s / 2, w}, ui::Paint{.color = ui::Color(0xFF4285F4)});
  }
  bool shouldRepaint(const ui::Painter&) const override { return false; }
};

ui::Ref googleMark() { return ui::CustomPaint({.painter = std::make_shared<GoogleMarkPainter>(), .size = {18, 18}}); }

// A small busy mark in place of a label.
ui::Ref spinner(ui::Color color) {
  return ui::Box({.width = 16,
                  .height = 16,
                  .decoration = {.shape = ui::Shape::circle, .border = ui::Border::all(color.withOpacity(0.7), 2)}});
}

// One 52-high field row: icon, the text (or its hint), and an optional trailing control.
ui::Ref field(const std::string& key, const std::string& text, const std::string& hint, const std::string& icon,
              bool obscured, bool enabled, ui::Ref trailing = nullptr) {
  const bool empty = text.empty();
  std::string shown = empty ? tr(hint) : text;
  if (!empty && obscured) {
    shown.clear();
    for (std::size_t i = 0, n = g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size())); i < n; ++i) shown += "•";
  }
  ui::Color color = empty ? kColors.secondary.withOpacity(0.6) : kColors.text;
  if (!enabled) color = color.withOpacity(0.5);
  ui::Refs row = {label(icon, 18, kColors.secondary), ui::Gap(12), ui::Expanded(label(shown, 15, color))};
  if (trailing) row.push_back(trailing);
  return ui::Keyed(
      ui::Key(key),
      ui::Box(
          {.height = 52,
           .padding = ui::Insets::symmetric(16, 0),
           .decoration = {.color = kColors.card, .radius = ui::Radius(14), .border = ui::Border::all(kColors.line, 1)},
           .alignment = ui::Alignment::centerLeft},
          ui::Row(std::move(row))));
}

ui::Ref pill(const std::string& key, ui::Color fill, std::optional<ui::Color> border, ui::Ref content,
             std::function<void()> onTap) {
  ui::Decoration d{.color = fill, .radius = ui::Radius(26)};
  if (border) d.border = ui::Border::all(*border, 1);
  return ui::Keyed(ui::Key(key),
                   ui::GestureDetector({.onTap = std::move(onTap), .behavior = ui::HitBehavior::opaque},
                                       ui::Box({.height = 52, .decoration = d, .alignment = ui::Alignment::center},
                                               std::move(content))));
}

}  // namespace

std::unique_ptr<ui::StateBase> LoginScreen::createState() const { return std::make_unique<LoginScreenState>(); }

void LoginScreenState::dispose() {
  email = {};
  password = {};
}

void LoginScreenState::toggleObscure() {
  setState([&] { _obscure = !_obscure; });
}

void LoginScreenState::closeWith(bool result) {
  if (!mounted()) return;
  if (auto* nav = ui::Navigator::maybeOf(context()); nav && nav->canPop()) nav->pop(result);
}

void LoginScreenState::goBack() {
  if (auto* nav = ui::Navigator::maybeOf(context())) nav->maybePop();
}

void LoginScreenState::submit() {
  if (_busy) return;
  std::string address = trimmed(email.text);
  if (address.empty() || password.text.empty()) {
    setState([&] { _error = tr("Enter your email and password."); });
    return;
  }
  setState([&] {
    _busy = true;
    _error.reset();
  });
  base::spawn(runSubmit(std::move(address), password.text));
}

base::Task<void> LoginScreenState::runSubmit(std::string address, std::string secret) {
  auto alive = _alive.guard();
  std::optional<std::string> failure;
  bool signedIn = false;
  try {
    auto signing = AuthService::instance().signIn(std::move(address), std::move(secret));
    co_await signing;
    signedIn = true;
  } catch (const ApiException& e) {
    failure = e.status() == 401 ? tr("That email and password do not match.") : e.message();
  } catch (...) {
    failure = tr("Could not reach the server.");
  }
  if (!alive || !mounted()) co_return;
  if (signedIn) closeWith(true);
  if (!alive || !mounted()) co_return;
  setState([&] {
    _busy = false;
    if (failure) _error = failure;
  });
}

void LoginScreenState::google() {
  if (_busy) return;
  setState([&] {
    _error.reset();
    _busy = true;
  });
  base::spawn(runGoogle());
}

base::Task<void> LoginScreenState::runGoogle() {
  auto alive = _alive.guard();
  auto running = GoogleSignIn::run();
  GoogleSignInResult r = co_await running;
  if (!alive || !mounted()) co_return;
  if (r.ok()) {
    closeWith(true);
    co_return;
  }
  setState([&] {
    _busy = false;
    if (r.failure != GoogleSignInFailure::cancelled) {
      _error = r.message ? tr(*r.message) : tr("That didn't work. Try again.");
    }
  });
}

ui::Ref LoginScreenState::build(ui::Context& cx) {
  const bool busy = _busy;
  ui::Refs column;

  column.push_back(
      ui::Align({.alignment = ui::Alignment::centerLeft},
                ui::Keyed(ui::Key("login-back"),
                          ui::GestureDetector({.onTap = [this] { goBack(); }},
                                              ui::Box({.width = 40,
                                                       .height = 40,
                                                       .decoration = {.color = kColors.card,
                                                                      .shape = ui::Shape::circle,
                                                                      .border = ui::Border::all(kColors.line, 1)},
                                                       .alignment = ui::Alignment::center},
                                                      label("‹", 20, kColors.text))))));
  column.push_back(ui::Gap(20));
  column.push_back(label(tr("Sign in"), 28, kColors.text, 600));
  column.push_back(ui::Gap(8));
  column.push_back(
      label(tr("Use the same account as the website. Your ratings, lists and watch history come with you."), 14,
            kColors.secondary));
  column.push_back(ui::Gap(24));
  column.push_back(field("login-email", email.text, "Email", "✉", false, !busy));
  column.push_back(ui::Gap(12));
  ui::Ref eye = ui::Keyed(
      ui::Key("login-eye"),
      ui::GestureDetector({.onTap = [this] { toggleObscure(); }}, label(_obscure ? "◉" : "◌", 18, kColors.secondary)));
  column.push_back(field("login-password", password.text, "Password", "🔒", _obscure, !busy, eye));
  if (_error) {
    column.push_back(ui::Gap(12));
    column.push_back(ui::Row({label("⚠", 13, kColors.danger), ui::Gap(8),
                              ui::Expanded(ui::Keyed(ui::Key("login-error"), label(*_error, 13, kColors.danger)))}));
  }
  column.push_back(ui::Gap(20));
  ui::Ref submitContent = busy ? spinner(kColors.background) : label(tr("Sign in"), 15, kColors.background, 600);
  column.push_back(pill("login-submit", busy ? kColors.ring.withOpacity(0.6) : kColors.ring, std::nullopt,
                        submitContent, [this] { submit(); }));
  column.push_back(ui::Gap(16));
  column.push_back(ui::Row({ui::Expanded(ui::Box({.height = 1, .decoration = {.color = kColors.line}})), ui::Gap(12),
                            label(tr("or"), 13, kColors.secondary), ui::Gap(12),
                            ui::Expanded(ui::Box({.height = 1, .decoration = {.color = kColors.line}}))}));
  column.push_back(ui::Gap(16));
  ui::Ref googleContent =
      busy ? ui::Row({.mainAxis = ui::MainAxisAlignment::center},
                     {spinner(kColors.secondary), ui::Gap(10), label(tr("Signing you in…"), 15, kColors.secondary)})
           : ui::Row({.mainAxis = ui::MainAxisAlignment::center},
                     {googleMark(), ui::Gap(10), label(tr("Continue with Google"), 15, kColors.text, 600)});
  column.push_back(pill("login-google", kColors.card, kColors.line, googleContent, [this] { google(); }));
  column.push_back(ui::Gap(20));
  column.push_back(label(tr("No account yet? Sign up on ") + siteHostName() + tr(" — the app uses the same login."),
                         12.5, kColors.secondary, 400, ui::TextAlign::center));

  (void)cx;
  return ui::Box({.decoration = {.color = kColors.background}, .alignment = ui::Alignment::topCenter},
                 ui::ConstrainedBox(ui::Constraints{.maxWidth = 576},
                                    ui::Padding({.all = 24}, ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                                                                        std::move(column)))));
}

}  // namespace bl
