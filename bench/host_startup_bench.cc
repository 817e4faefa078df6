// Start-up: from process start until the program's window is on screen with
// its first frame, for brisaluneapp and for a bare GTK window with one drawing
// area started the same way. Reported in ms, with the ratio (goal: at most 1.5).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The bare program, started the same way as ours (a non-unique GTK
// application, activated from the command line): the same process image run
// with "--bare".
int bareMain() {
  GtkApplication* app = gtk_application_new("app.brisalune.bench-bare", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(+[](GtkApplication* a, gpointer) {
                     GtkWidget* w = gtk_application_window_new(a);
                     gtk_window_set_title(GTK_WINDOW(w), "bare-window");
                     gtk_window_set_default_size(GTK_WINDOW(w), 1280, 720);
                     gtk_container_add(GTK_CONTAINER(w), gtk_drawing_area_new());
                     gtk_widget_show_all(w);
                   }),
                   nullptr);
  int status = g_application_run(G_APPLICATION(app), 0, nullptr);
  g_object_unref(app);
  return status;
}

// Windows come and go while the tree is walked: one gone between being listed
// and being asked about is no error here (Xlib's default handler would exit).
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

bool mappedWindowNamed(Display* d, Window w, const char* name) {
  char* title = nullptr;
  bool found = false;
  if (XFetchName(d, w, &title) && title) {
    if (std::strcmp(title, name) == 0) {
      XWindowAttributes a;
      found = XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
    }
    XFree(title);
  }
  if (found) return true;
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) found = mappedWindowNamed(d, children[i], name);
    if (children) XFree(children);
  }
  return found;
}

// Waits (at most 5 s) until the X server has taken down the window of the
// run before: a window still on the screen would be counted as the next one's.
void waitUntilGone(Display* d, const char* title) {
  const gint64 start = g_get_monotonic_time();
  while (g_get_monotonic_time() - start < 5'000'000) {
    XSync(d, False);
    if (!mappedWindowNamed(d, DefaultRootWindow(d), title)) return;
    g_usleep(2000);
  }
}

// Milliseconds from fork until a mapped window with that title exists.
double timeToWindow(const std::string& program, const char* arg, const char* title) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return -1;
  waitUntilGone(d, title);
  const gint64 start = g_get_monotonic_time();
  pid_t pid = fork();
  if (pid == 0) {
    // The program's service calls stay on this machine (nothing answers there).
    setenv("BL_SERVICE_ORIGIN", "http://127.0.0.1:9", 1);
    setenv("BL_CDN_ORIGIN", "http://127.0.0.1:9", 1);
    execl(program.c_str(), program.c_str(), arg, nullptr);
    _exit(127);
  }
  double ms = -1;
  while (g_get_monotonic_time() - start < 20'000'000) {
    if (mappedWindowNamed(d, DefaultRootWindow(d), title)) {
      ms = (g_get_monotonic_time() - start) / 1000.0;
      break;
    }
    g_usleep(2000);
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(d);
  return ms;
}

std::string g_self;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Medians, so that one start slowed by the rest of a shared machine does not
// decide the figure; the two programs take turns, so both see the same load.
void BM_TimeToFirstFrame(benchmark::State& state) {
  std::vector<double> ours, bare;
  for (auto _ : state) {
    bare.push_back(timeToWindow(g_self, "--bare", "bare-window"));
    ours.push_back(timeToWindow(BL_APP_BIN, nullptr, "brisaluneapp"));
  }
  const double o = median(ours), b = median(bare);
  state.counters["brisaluneapp_ms"] = o;
  state.counters["bare_gtk_ms"] = b;
  state.counters["ratio"] = o / b;
}
BENCHMARK(BM_TimeToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) return bareMain();
  g_self = argv[0];
  XSetErrorHandler(ignoreXErrors);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
