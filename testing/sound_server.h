#pragma once
// A private sound server for tests, so they touch no real device: a null sink
// as the default output (its monitor is where a test listens) and, when asked,
// a sine tone as the default microphone. PULSE_SERVER points at it.

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <glib.h>

#include "base/async/run_until.h"

namespace bl::test {

class SoundServer {
 public:
  static constexpr const char* kSpeakerMonitor = "bl_voice.monitor";

  // micHz 0: no microphone, the default source is the speaker's monitor.
  explicit SoundServer(double micHz = 0) {
    char folder[] = "/tmp/bl-voice-pulse.XXXXXX";
    if (!g_mkdtemp(folder)) return;
    dir = folder;
    socket = dir + "/native";
    gchar* program = g_find_program_in_path("pulseaudio");
    if (!program) return;
    const std::string sink = "--load=module-null-sink sink_name=bl_voice rate=48000";
    // The microphone: a tone played into a null sink of its own, offered as a
    // source of its own (not a monitor, which the room refuses). The sine source
    // module would not do: it wakes in 2 s blocks whatever its readers ask for.
    const std::string micFeed = "--load=module-null-sink sink_name=bl_mic_feed rate=48000";
    const std::string micTone =
        "--load=module-sine sink=bl_mic_feed frequency=" + std::to_string(static_cast<int>(micHz));
    const std::string mic = "--load=module-remap-source source_name=bl_mic master=bl_mic_feed.monitor";
    const std::string proto = "--load=module-native-protocol-unix socket=" + socket + " auth-anonymous=1";
    std::vector<const char*> argv = {program,       "--daemonize=no",    "--exit-idle-time=-1", "-n",
                                     "--use-pid-file=no", "--disable-shm=yes", "--log-level=error",  sink.c_str(),
                                     proto.c_str()};
    if (micHz > 0)
      for (const std::string* arg : {&micFeed, &micTone, &mic}) argv.push_back(arg->c_str());
    argv.push_back(nullptr);
    gchar** env = g_get_environ();
    for (const char* key : {"PULSE_RUNTIME_PATH", "PULSE_STATE_PATH", "HOME", "XDG_CONFIG_HOME"})
      env = g_environ_setenv(env, key, dir.c_str(), TRUE);
    // Off the session bus: servers of tests running side by side would fight over its name.
    env = g_environ_unsetenv(env, "DBUS_SESSION_BUS_ADDRESS");
    env = g_environ_unsetenv(env, "DISPLAY");
    GPid child = 0;
    const bool ok = g_spawn_async(
        nullptr, const_cast<gchar**>(argv.data()), env,
        static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
        nullptr, nullptr, &child, nullptr);
    g_strfreev(env);
    g_free(program);
    if (!ok) return;
    pid = child;
    if (!base::runUntil([&] { return g_file_test(socket.c_str(), G_FILE_TEST_EXISTS); }, 20000)) return;
    ::setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    const std::string server = "PULSE_SERVER=unix:" + socket + " ";
    running = std::system((server + "pactl set-default-sink bl_voice").c_str()) == 0;
    if (micHz > 0) running = running && std::system((server + "pactl set-default-source bl_mic").c_str()) == 0;
    if (running && micHz > 0) keepMicQuick();
  }
  // The tone's null sink wakes in 2 s blocks until a low-latency reader asks for
  // less, and a new reader's ask counts only from its next wake: one reader kept
  // on the microphone from the start hands every later capture its sound at once.
  void keepMicQuick() {
    gchar* program = g_find_program_in_path("parec");
    if (!program) return;
    const char* argv[] = {program, "--device=bl_mic", "--latency-msec=10", "--raw", nullptr};
    GPid child = 0;
    if (g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                      static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                               G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, &child, nullptr))
      recorder = child;
    g_free(program);
  }

  ~SoundServer() {
    if (recorder > 0) {
      ::kill(recorder, SIGTERM);
      ::waitpid(recorder, nullptr, 0);
    }
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }

  std::string dir, socket;
  pid_t pid = 0, recorder = 0;
  bool running = false;
};

}  // namespace bl::test
