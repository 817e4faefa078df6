// Apart from the other voice tests: this program must map no GStreamer before
// its first connect, and its GStreamer sees no plug-ins.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/async/run_until.h"
#include "platform/webrtc/voice_client.h"

namespace platform::webrtc {
namespace {

std::string maps() {
  std::ifstream in("/proc/self/maps");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string failureOf(const std::string& url, const std::string& token) {
  VoiceClient client{ClientEvents{}};
  auto joining = client.connect(url, token);
  try {
    base::runUntil(joining, 20000);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(VoiceLibrary, OpensLateAndNamesWhatIsMissing) {
  EXPECT_EQ(maps().find("libgst"), std::string::npos);
  EXPECT_EQ(maps().find("libprotobuf"), std::string::npos);

  VoiceClient::useLibrary("libblwebrtc-nowhere.so");
  EXPECT_NE(failureOf("ws://127.0.0.1:9", "t").find("libblwebrtc-nowhere.so"), std::string::npos);
  EXPECT_EQ(maps().find("libgst"), std::string::npos);

  // GStreamer without its plug-ins: the first element the room needs is named,
  // with the package that brings it.
  ::setenv("GST_PLUGIN_SYSTEM_PATH_1_0", "/nonexistent", 1);
  ::setenv("GST_PLUGIN_PATH_1_0", "/nonexistent", 1);
  ::setenv("GST_REGISTRY_1_0", (std::string(::testing::TempDir()) + "/bl-empty-registry.bin").c_str(), 1);
  VoiceClient::useLibrary("libblwebrtc.so");
  const std::string why = failureOf("ws://127.0.0.1:9", "t");
  EXPECT_NE(why.find("webrtcbin"), std::string::npos) << why;
  EXPECT_NE(why.find("gstreamer1.0-plugins-bad"), std::string::npos) << why;
  EXPECT_NE(maps().find("libgstreamer"), std::string::npos);
}

}  // namespace
}  // namespace platform::webrtc
