#pragma once
// The TV host. Stand-in until casting lands: no TV is ever watched for.

namespace bl {

inline void startCastHost() {}

}  // namespace bl
