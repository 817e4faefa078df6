// The loopback voice room on its own, for the demo: a second member talks (a
// tone) and the room notes when the viewer's microphone opens.
//   voice-fake [--peer ID] [--tone HZ]

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "testing/voice_fake/voice_fake.h"

int main(int argc, char** argv) {
  std::string peer = "u_demo_friend";
  double tone = 440;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--peer") == 0) peer = argv[i + 1];
    if (std::strcmp(argv[i], "--tone") == 0) tone = std::atof(argv[i + 1]);
  }
  bl::voicefake::VoiceFake room;
  if (!room.running()) {
    std::fprintf(stderr, "[voice-fake] could not listen\n");
    return 1;
  }
  room.join(peer);
  room.publish(peer, tone);
  std::printf("[voice-fake] listening on %s\n", room.url().c_str());
  std::fflush(stdout);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  return 0;
}
