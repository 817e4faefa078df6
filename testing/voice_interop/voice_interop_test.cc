// The room makers' own browser client, in headless Chromium, joins the loopback
// room beside this client: each hears the other's tone. So the fake room and
// this client speak the room's protocol the way that client does.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "base/async/run_until.h"
#include "platform/webrtc/voice_client.h"
#include "testing/sound_server.h"
#include "testing/voice_fake/voice_fake.h"

namespace {

namespace fs = std::filesystem;
using base::runUntil;
using bl::test::SoundServer;
using bl::voicefake::ToneMeter;
using bl::voicefake::VoiceFake;
using platform::webrtc::ClientEvents;
using platform::webrtc::VoiceClient;

// Two distinct tones let each side tell the other's voice from its own. 880 goes into the sound
// server, and 660 reaches the page through its address.
constexpr double kOurHz = 880, kBrowserHz = 660;
// The page's analyser: 8192 points, under 6 Hz a bin at 44.1 or 48 kHz.
constexpr double kBinHz = 6;

const fs::path kHere = fs::path(BL_TEST_SOURCE_DIR) / "testing/voice_interop";
const fs::path kLibrary = kHere / "node_modules/livekit-client/dist/livekit-client.umd.js";

// Reads in binary so the bytes are served unchanged. A file that can't be opened gives an empty
// string, not an error.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Serves the page and the client library, and keeps what the page reports.
class PageServer {
 public:
  // Port 0 lets the system choose a free port, so the real number is read back from the server's
  // own address list. That list and its entries belong to the caller and are freed here.
  PageServer() : _server(soup_server_new(nullptr, nullptr)) {
    soup_server_add_handler(_server, "/", &PageServer::serve, this, nullptr);
    soup_server_listen_local(_server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
    GSList* uris = soup_server_get_uris(_server);
    if (uris) _port = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  // Disconnecting comes before the last unref, so no request can reach the handler with a pointer
  // to a destroyed object.
  ~PageServer() {
    soup_server_disconnect(_server);
    g_object_unref(_server);
  }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(_port); }
  // The latest report with each state.
  std::map<std::string, std::map<std::string, std::string>> reports;
  // Every report in order of arrival, one line each with its keys sorted, such as "[page]
  // from=u_me hz=880 state=hearing". It is printed when a check fails.
  std::string log;

 private:
  // Called from the GLib main context, so reports come in only while that context is being
  // iterated, and the maps need no lock.
  static void serve(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable* query, gpointer data) {
    auto* self = static_cast<PageServer*>(data);
    const std::string at = path;
    if (at == "/report") {
      std::map<std::string, std::string> fields;
      // The table is null when the request has no query string.
      if (query) {
        GHashTableIter it;
        gpointer key, value;
        g_hash_table_iter_init(&it, query);
        while (g_hash_table_iter_next(&it, &key, &value))
          fields[static_cast<const char*>(key)] = static_cast<const char*>(value);
      }
      self->log += "[page]";
      for (const auto& [k, v] : fields) self->log += " " + k + "=" + v;
      self->log += "\n";
      // A later report with the same state replaces the earlier one whole. One without a state is
      // filed under the empty string.
      self->reports[fields["state"]] = fields;
      soup_server_message_set_status(msg, SOUP_STATUS_NO_CONTENT, nullptr);
      return;
    }
    // Just two paths map to files. Anything else leaves the path empty and is answered with 404.
    const fs::path file = at == "/livekit-client.umd.js" ? kLibrary : at == "/" ? kHere / "page.html" : fs::path();
    if (file.empty()) {
      soup_server_message_set_status(msg, SOUP_STATUS_NOT_FOUND, nullptr);
      return;
    }
    const std::string body = slurp(file);
    soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
    // The body is a local string that is gone before libsoup sends it, hence the copy.
    soup_server_message_set_response(msg, file.extension() == ".js" ? "text/javascript" : "text/html",
                                     SOUP_MEMORY_COPY, body.data(), body.size());
  }

  SoupServer* _server;
  int _port = 0;
};

// Headless Chromium on one page, in a profile of its own, with its own process
// group so that stopping it stops its helpers too.
class Browser {
 public:
  // If the folder can't be made, the process id stays 0 and the folder name empty, so running() is
  // false and the destructor has nothing to undo.
  Browser(const std::string& program, const std::string& page) {
    char folder[] = "/tmp/bl-voice-chromium.XXXXXX";
    if (!g_mkdtemp(folder)) return;
    _dir = folder;
    const std::string profile = "--user-data-dir=" + _dir + "/profile";
    std::vector<std::string> args = {program,
                                     "--headless",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--use-fake-ui-for-media-stream",
                                     "--autoplay-policy=no-user-gesture-required",
                                     "--enable-logging=stderr",
                                     profile};
    // Chromium refuses to start as root with its sandbox on.
    if (::geteuid() == 0) args.push_back("--no-sandbox");
    args.push_back(page);
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must not change or grow until the spawn
    // is done.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Its sound goes nowhere: the test's speaker must carry this client's voices only.
    gchar** env = g_environ_setenv(g_get_environ(), "PULSE_SERVER", "unix:/nonexistent/bl-no-sound", TRUE);
    const int out = ::open((_dir + "/chromium.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    GPid child = 0;
    // The child becomes leader of a group numbered like its own process id, which is what lets the
    // destructor signal the whole group with a negative id. It is left unreaped so that the
    // destructor can wait for it.
    const bool ok = g_spawn_async_with_fds(
        nullptr, argv.data(), env, G_SPAWN_DO_NOT_REAP_CHILD, [](gpointer) { ::setpgid(0, 0); }, nullptr, &child, -1,
        out, out, nullptr);
    ::close(out);
    g_strfreev(env);
    if (ok) _pid = child;
  }
  // The browser is stopped before its folder is removed. Only the group's leader is waited for,
  // and a failed removal is ignored, not thrown.
  ~Browser() {
    if (_pid > 0) {
      ::kill(-_pid, SIGTERM);
      ::waitpid(_pid, nullptr, 0);
    }
    std::error_code ignored;
    if (!_dir.empty()) fs::remove_all(_dir, ignored);
  }
  // True once the spawn has succeeded; a later exit of the browser does not change it.
  bool running() const { return _pid > 0; }
  // What its pages wrote to the console.
  std::string log() const {
    std::istringstream in(slurp(_dir + "/chromium.log"));
    std::string out, line;
    while (std::getline(in, line))
      if (line.find(":CONSOLE:") != std::string::npos) out += line.substr(0, 600) + "\n";
    return out;
  }

 private:
  std::string _dir;
  pid_t _pid = 0;
};

// Gives an empty string when the program isn't found, which the test takes as a reason to skip.
std::string chromium() {
  gchar* found = g_find_program_in_path("chromium");
  std::string out = found ? found : "";
  g_free(found);
  return out;
}

TEST(VoiceInterop, TheMakersBrowserClientAndThisClientHearEachOther) {
  const std::string browser = chromium();
  if (browser.empty()) GTEST_SKIP() << "no chromium on PATH (Debian package chromium; scripts/setup installs it)";
  if (!fs::exists(kLibrary))
    GTEST_SKIP() << "no " << kLibrary << " (npm ci in testing/voice_interop; scripts/setup runs it)";
  SoundServer sound(kOurHz);
  if (!sound.running) GTEST_SKIP() << "no PulseAudio server could be started";

  VoiceFake fake;
  ASSERT_TRUE(fake.running());
  std::string arrived;
  // Only the browser's track is kept. Its id is needed for the subscription below.
  VoiceClient client{ClientEvents{.trackArrived = [&](const std::string& who, const std::string& sid) {
    if (who == "u_browser") arrived = sid;
  }}};
  runUntil(client.connect(fake.url(), "u_me"), 20000);
  ASSERT_TRUE(runUntil(client.setMic(true), 20000));

  PageServer pages;
  // The room's address travels as a query value, so its reserved characters are escaped: ":"
  // becomes "%3A" and "/" becomes "%2F".
  gchar* url = g_uri_escape_string(fake.url().c_str(), nullptr, FALSE);
  const std::string page = pages.origin() + "/?url=" + url + "&token=u_browser&tone=" + std::to_string(int(kBrowserHz));
  g_free(url);
  Browser chrome(browser, page);
  ASSERT_TRUE(chrome.running());
  // Built only when a check fails, so it shows the logs as they stand at that moment.
  auto trail = [&] { return pages.log + "--- chromium:\n" + chrome.log(); };
  auto failed = [&] { return pages.reports.count("failed") > 0; };

  // A failure report ends the wait at once instead of using up the 30 seconds.
  ASSERT_TRUE(runUntil([&] { return pages.reports.count("published") || failed(); }, 30000) && !failed()) << trail();
  EXPECT_TRUE(fake.connected("u_browser"));
  EXPECT_TRUE(fake.micOpen("u_browser"));

  // The browser's tone, through the room, out of this client's speaker.
  ASSERT_TRUE(runUntil([&] { return !arrived.empty(); }, 20000))
      << "the room hears the browser at " << fake.heard("u_browser", kBrowserHz) << "\n" << trail();
  client.subscribe(arrived, true);
  ToneMeter speaker(SoundServer::kSpeakerMonitor);
  EXPECT_TRUE(runUntil([&] { return speaker.level(kBrowserHz) > 0.5; }, 20000)) << speaker.level(kBrowserHz);

  // This client's tone, through the room, in the browser's analyser.
  auto heard = [&] {
    // Without a report about u_me this gives 0, far outside the accepted range.
    auto it = pages.reports.find("hearing");
    if (it == pages.reports.end() || it->second["from"] != "u_me") return 0.0;
    return std::atof(it->second["hz"].c_str());
  };
  // Passes from 874 to 886 Hz; the browser's own 660 would be 220 off.
  EXPECT_TRUE(runUntil([&] { return std::abs(heard() - kOurHz) <= kBinHz || failed(); }, 20000) && !failed())
      << heard() << " Hz\n" << trail();
}

}  // namespace
