#pragma once
// What the session serves to other subsystems' doors: the signed-in viewer,
// and what episode alerts need of the service client, the sign-in state and
// the app's lifecycle.

#include <optional>
#include <string>

#include "core/episode_alerts.h"

namespace bl {

bool signedIn();
std::optional<std::string> signedInId();
bool signedInBetaTester();

AlertsHost& serviceAlertsHost();

}  // namespace bl
