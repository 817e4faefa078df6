#pragma once
// The state of a party view that rebuilds on every change of its view's session.

#include "base/observe/subscription.h"
#include "ui/view.h"

namespace bl::party {

// A state that rebuilds on every change of its view's session.
template <typename V>
class SessionListening : public ui::State<V> {
 public:
  void initState() override {
    _sub = this->view().session->listen([this] {
      if (this->mounted()) this->setState();
    });
  }
  void dispose() override { _sub = {}; }

 private:
  base::Subscription _sub;
};

}  // namespace bl::party
