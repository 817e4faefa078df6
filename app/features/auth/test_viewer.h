#pragma once
// Tests: a signed-in viewer without the service, straight into the sign-in state.
//
//   test::signInViewer("a");   // AuthService now says "a" (named "Viewer a") is signed in

#include <memory>
#include <string>

#include "features/auth/auth_service.h"

namespace bl::test {

inline void signInViewer(const std::string& id) {
  AuthUser user;
  user.id = id;
  user.name = "Viewer " + id;
  AuthService::instance().setUser(std::make_shared<const AuthUser>(user));
}

inline void signOutViewer() { AuthService::instance().setUser(nullptr); }

}  // namespace bl::test
