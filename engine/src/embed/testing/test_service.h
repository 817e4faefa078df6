#pragma once
// An interface that the test plug-in library serves.

#include <string>
#include <string_view>

struct GreeterService {
  static constexpr std::string_view kPluginInterface = "bl.test.greeter";
  virtual ~GreeterService() = default;
  virtual std::string greet(const std::string& who) const = 0;
};

struct AbsentService {
  static constexpr std::string_view kPluginInterface = "bl.test.absent";
  virtual ~AbsentService() = default;
};
