#pragma once
// The requests of a method whose path starts with a prefix, in order (the fake
// service matches exact paths only).

#include <string_view>
#include <vector>

#include "testing/fake_service/fake_service.h"

namespace bl {

inline std::vector<fake::RecordedRequest> requestsUnder(const fake::FakeService& svc, std::string_view method,
                                                        std::string_view prefix) {
  std::vector<fake::RecordedRequest> out;
  for (const auto& r : svc.requests())
    if (r.method == method && r.path.starts_with(prefix)) out.push_back(r);
  return out;
}

}  // namespace bl
