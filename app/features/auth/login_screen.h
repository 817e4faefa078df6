#pragma once
// The one sign-in screen: e-mail and password, or Google. Opened as a page,
// it closes with true after a sign-in; the back button closes it with nothing.
// It holds no sign-in logic: AuthService and GoogleSignIn do the work.

#include <memory>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "ui/editing/text_editing.h"
#include "ui/view.h"

namespace bl {

class LoginScreen : public ui::StatefulView {
 public:
  LoginScreen() = default;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class LoginScreenState : public ui::State<LoginScreen> {
 public:
  ui::TextEditingController email;
  ui::TextEditingController password;

  bool obscure() const { return _obscure; }
  bool busy() const { return _busy; }
  const std::optional<std::string>& error() const { return _error; }

  // The "Sign in" button and the password field's "go".
  void submit();
  // The Google button.
  void google();
  void toggleObscure();
  // The back button: closes the screen with nothing when it can be closed.
  void goBack();

  ui::Ref build(ui::Context& cx) override;
  void dispose() override;

 private:
  base::Task<void> runSubmit(std::string email, std::string password);
  base::Task<void> runGoogle();
  void closeWith(bool result);

  bool _obscure = true;
  bool _busy = false;
  std::optional<std::string> _error;
  base::AliveFlag _alive;
};

}  // namespace bl
