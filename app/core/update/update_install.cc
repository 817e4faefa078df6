// Installing a staged update: packages through pkexec, the AppImage by a swap
// script that runs after this process has ended. Every program is started with
// an argument vector (no shell line is ever built from a path), and the file
// that gets installed is the one whose digest was checked just before.
#include <fcntl.h>
#include <gio/gio.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "base/async/clock.h"
#include "base/async/event.h"
#include "base/async/worker.h"
#include "base/log/log.h"
#include "core/i18n/tr.h"
#include "core/service_host.h"
#include "core/telemetry/error_box.h"
#include "core/update/update_download.h"

// POSIX leaves the declaration of this variable to the program; environment() reads it.
extern char** environ;

namespace bl {

namespace fs = std::filesystem;

namespace {

void log(std::string_view line) { base::debugLog("update", line); }

// Shared by the installs of this process. "installing" blocks a second install while one runs,
// "failure" holds the text for the viewer until the next attempt, and "ending" keeps the exit
// timer where a reset can cancel it.
struct InstallState {
  bool installing = false;
  bool launched = false;
  std::optional<std::string> failure;
  base::Timer ending;
};

InstallState& i() {
  static InstallState state;
  return state;
}

// kill -0 sends no signal and merely tests whether the process still exists. This wait has no
// limit, unlike the one in the swap script, and exec then turns the shell into the program.
constexpr const char* kRelaunchWait = "while kill -0 \"$1\" 2>/dev/null; do sleep 0.3; done; exec \"$2\"";
constexpr const char* kPackagedProgram = "/opt/brisalune/AppRun";

// finish() deletes the whole folder that holds $2, so the new file must lie in a folder made for
// this swap alone. The wait lasts at most 120 rounds of half a second, about a minute, after which
// the swap goes ahead. The temporary file is made in the target's own folder so that mv is a
// rename within one file system. A successful swap removes the fault note, leaving nothing to
// report at the next launch.
constexpr const char* kSwapScript = R"sh(#!/bin/sh
# Replaces an AppImage once the program that staged it has exited.
# $1 the process to wait for, $2 the new file, $3 the file to replace,
# $4 "1" to start it again, $5 the fault note read at the next launch.
pid="$1"; new="$2"; target="$3"; relaunch="$4"; note="$5"
i=0
while [ "$i" -lt 120 ] && kill -0 "$pid" 2>/dev/null; do sleep 0.5; i=$((i + 1)); done
chmod +x -- "$new" 2>/dev/null
finish() { rm -rf -- "$(dirname -- "$new")" 2>/dev/null; exit "$1"; }
# The new file is written beside the old one, then renamed over it: the
# AppImage is always either the old build or the whole new one.
dir=$(dirname -- "$target")
tmp=$(mktemp "$dir/.bl-update-XXXXXX" 2>/dev/null) || {
  printf '%s\n' "could not write beside $target (is the folder holding it writable?); kept the installed build" > "$note" 2>/dev/null
  finish 1
}
if ! cp -- "$new" "$tmp" 2>/dev/null || ! chmod 755 -- "$tmp" 2>/dev/null || ! mv -f -- "$tmp" "$target" 2>/dev/null; then
  rm -f -- "$tmp" 2>/dev/null
  printf '%s\n' "the new AppImage did not land; kept the installed one" > "$note" 2>/dev/null
  finish 1
fi
rm -f -- "$note" 2>/dev/null
if [ "$relaunch" = "1" ]; then
  if command -v setsid >/dev/null 2>&1; then
    setsid "$target" >/dev/null 2>&1 </dev/null &
  else
    "$target" >/dev/null 2>&1 </dev/null &
  fi
fi
finish 0
)sh";

// The result borrows the characters of args, so args must outlive it and stay unchanged. The
// closing null is what the GLib spawn calls take as the end of the list.
std::vector<const gchar*> argvOf(const std::vector<std::string>& args) {
  std::vector<const gchar*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return argv;
}

// Starts a program that outlives this one, its output discarded, in a session of its own.
void spawnDetached(const std::vector<std::string>& args, bool searchPath = false) {
  auto argv = argvOf(args);
  GError* error = nullptr;
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib looks after the child's exit itself, so no handle has
  // to be kept. The search path is needed just for programs given by bare name, such as xdg-open.
  const auto flags =
      GSpawnFlags(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL | (searchPath ? G_SPAWN_SEARCH_PATH : 0));
  const gboolean ok = g_spawn_async(
      nullptr, const_cast<gchar**>(argv.data()), nullptr, flags, [](gpointer) { setsid(); }, nullptr, nullptr, &error);
  if (!ok) {
    std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    throw std::runtime_error("could not start " + args.front() + ": " + message);
  }
}

// The code stays -1 when the program was ended by a signal, which installPackage() treats as a
// failure like any other nonzero code.
struct Exit {
  int code = -1;
  std::string errors;
};

// Runs a program and waits for its exit on the loop.
base::Task<Exit> runAndWait(std::vector<std::string> args) {
  // args is taken by value, so the strings that argv points to live in this coroutine for as long
  // as it does.
  auto argv = argvOf(args);
  GError* error = nullptr;
  GSubprocess* child = g_subprocess_newv(
      argv.data(), GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_PIPE), &error);
  if (!child) {
    std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    throw std::runtime_error("could not start " + args.front() + ": " + message);
  }
  struct Wait {
    base::Event done;
    Exit exit;
  };
  // Shared between the coroutine and the callback, so the callback still has valid memory to write
  // to if the coroutine is gone by then.
  auto wait = std::make_shared<Wait>();
  g_subprocess_communicate_utf8_async(
      child, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes back the heap-allocated pointer passed as user data, which frees it however the
        // callback ends.
        std::unique_ptr<std::shared_ptr<Wait>> held(static_cast<std::shared_ptr<Wait>*>(data));
        auto* proc = G_SUBPROCESS(source);
        gchar* err = nullptr;
        // If this fails, the error text stays empty but the exit code is still read below.
        if (g_subprocess_communicate_utf8_finish(proc, result, nullptr, &err, nullptr)) {
          (*held)->exit.errors = err ? err : "";
          g_free(err);
        }
        if (g_subprocess_get_if_exited(proc)) (*held)->exit.code = g_subprocess_get_exit_status(proc);
        (*held)->done.set();
      },
      new std::shared_ptr<Wait>(wait));
  base::Event done = wait->done;
  co_await done.wait();
  g_object_unref(child);
  co_return wait->exit;
}

std::string trimmed(std::string text) {
  // g_strstrip() edits the buffer in place and does not change the string's length. Returning
  // c_str() builds a new string that ends at the new terminator, so "  x \n" becomes "x".
  g_strstrip(text.data());
  return text.c_str();
}

}  // namespace

base::Slot<void(int)> UpdateDownload::endProcess{"UpdateDownload.endProcess", base::testSeam(), [](int code) {
                                                   // _exit() skips exit handlers and static
                                                   // destructors, so the error box and the stdio
                                                   // buffers have to be written out first.
                                                   ErrorBox::flushToDiskNow();
                                                   std::fflush(nullptr);
                                                   ::_exit(code);
                                                 }};

namespace {

void endProcessSoon(std::int64_t ms) {
  // The delay lets install() finish and report its result before the process ends. The timer is
  // kept in the shared state, where resetInstallForTest() can cancel it.
  i().ending = base::Timer::once(ms, [] { UpdateDownload::endProcess(0); });
}

bool exists(const std::string& path) {
  // A path that cannot be examined counts as absent instead of throwing.
  std::error_code ec;
  return fs::exists(path, ec);
}

void removeQuietly(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

// The release (the offered one unless the caller names the staged one) still names this file
// and the file still matches its digest.
base::Task<bool> stillMatches(fs::path file, std::optional<UpdateInfo> release) {
  const std::optional<UpdateInfo> offered = release ? std::move(release) : UpdateCheck::available().get();
  bool ok = false;
  try {
    // holdsApkFor() judges the staged path in state(), not the file argument. That is why the
    // AppImage install can pass a private copy with a different name and still have its contents
    // checked here.
    if (offered && !offered->sha256.empty() && UpdateDownload::holdsApkFor(*offered)) {
      auto checking = UpdateDownload::matches(file, offered->sha256);
      ok = co_await checking;
    }
  } catch (const std::exception& e) {
    log(std::string("staged package could not be re-checked: ") + e.what());
    // A file that cannot be read is handled as a mismatch, so an error cannot let an install
    // through.
    ok = false;
  }
  co_return ok;
}

// Deletes the staged file and returns the state to idle, so that a new download can start. It does
// not stop the install by itself: both callers throw right after it.
void refuseMismatch(const fs::path& staged) {
  i().failure = "The downloaded update no longer matches the release, so it was not installed. Download it again.";
  removeQuietly(staged);
  UpdateDownload::state().set({});
}

base::Task<void> installPackage(std::string kind, fs::path file, bool relaunch) {
  auto command = UpdateDownload::linuxPackageCommand(kind, file.string(), exists);
  // Without a known package tool or without pkexec, the file is handed to the desktop's own
  // handler and this process keeps running.
  if (!command || !exists(UpdateDownload::pkexec)) {
    spawnDetached({"xdg-open", file.string()}, true);
    co_return;
  }
  // For a deb this gives pkexec, /usr/bin/apt-get, install, -y and the path, as separate
  // arguments, so spaces in the path need no quoting.
  std::vector<std::string> args{UpdateDownload::pkexec};
  args.insert(args.end(), command->begin(), command->end());
  auto running = runAndWait(args);
  Exit exit = co_await running;
  if (exit.code != 0) {
    // pkexec exits with 126 when the prompt is dismissed and with 127 when authorisation is not
    // obtained, so both lead to the password text. Other codes, including -1 for a signal, are put
    // down to the package manager.
    i().failure = exit.code == 126 || exit.code == 127
                      ? "Installing the update needs your password. Nothing was changed — choose Restart to update "
                        "again when you are ready."
                      : "The system's package manager could not finish the update. Run your system updater to "
                        "complete it.";
    std::string line;
    for (const auto& a : args) line += (line.empty() ? "" : " ") + a;
    throw std::runtime_error(line + " exited with " + std::to_string(exit.code) + ": " + trimmed(exit.errors));
  }
  // Without a relaunch the package is installed and this process simply runs on.
  if (!relaunch) co_return;
  const int pid = UpdateDownload::waitForPid ? UpdateDownload::waitForPid : int(::getpid());
  // After -c and the script, the next argument becomes $0, so "bl-relaunch" fills that place and
  // the process id and program arrive as $1 and $2.
  spawnDetached({"/bin/sh", "-c", kRelaunchWait, "bl-relaunch", std::to_string(pid), kPackagedProgram});
  endProcessSoon(600);
}

std::optional<fs::path> executablePath() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return exe;
}

std::map<std::string, std::string> environment() {
  std::map<std::string, std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string_view kv(*e);
    // Splits at the first equals sign, so "A=b=c" gives the name A and the value "b=c". An entry
    // without one is skipped, and of two entries with the same name the first is kept.
    if (auto eq = kv.find('='); eq != std::string_view::npos) {
      env.emplace(std::string(kv.substr(0, eq)), std::string(kv.substr(eq + 1)));
    }
  }
  return env;
}

base::Task<void> installAppImage(fs::path staged, bool relaunch, std::optional<UpdateInfo> release) {
  std::error_code ec;
  // Lets the viewer start the file by hand when the folder is opened for them below. A failure
  // here is not fatal, because the swap script sets the mode of the installed file itself.
  fs::permissions(staged, fs::perms::owner_exec, fs::perm_options::add, ec);
  auto target = UpdateDownload::appImageTargetOf(environment(), executablePath().value_or(fs::path()));
  if (!target) {
    if (relaunch) {
      std::string folder = staged.string();
      auto cut = folder.rfind('/');
      // Keeps the closing slash: "/a/b.AppImage" becomes "/a/".
      folder = cut == std::string::npos ? "." : folder.substr(0, cut + 1);
      spawnDetached({"xdg-open", folder}, true);
    }
    co_return;
  }
  // Tested before copying and hashing, so an impossible swap is found while there is nothing to
  // undo.
  if (UpdateDownload::appImageCannotSwapAt(*target)) {
    if (!relaunch) co_return;
    ErrorBox::record("update_swap_impossible: AppImage in a folder that refuses writes", "update/linux");
    i().failure = tr("Brisalune can't replace itself in the folder it runs from. Move the Brisalune AppImage to a "
                     "folder you own, open it from there and retry, or download the new version from ") +
                  std::string(kServiceHost) + ".";
    throw std::runtime_error("The AppImage folder refuses writes");
  }
  // The swap works on a private copy, and that copy is what the digest is checked on.
  gchar* made = g_dir_make_tmp("bl-update-XXXXXX", nullptr);
  if (!made) throw std::runtime_error("no folder for the swap");
  const fs::path dir = made;
  g_free(made);
  const fs::path copy = dir / "new.AppImage";
  // The copy runs on a worker so that a large file does not hold up the loop. The paths are
  // captured by value, and the error comes back as a value.
  auto copying = base::onWorker([staged, copy] {
    std::error_code failed;
    fs::copy_file(staged, copy, failed);
    return failed;
  });
  ec = co_await copying;
  if (ec) {
    fs::remove_all(dir, ec);
    throw std::runtime_error("could not copy the staged AppImage: " + ec.message());
  }
  auto checking = stillMatches(copy, std::move(release));
  // The bytes hashed here are the ones the script will install, so a later change to the staged
  // file has no effect on this swap. On a mismatch both the copy and the staged file are deleted.
  if (!(co_await checking)) {
    fs::remove_all(dir, ec);
    refuseMismatch(staged);
    throw std::runtime_error("staged AppImage no longer matches its release");
  }
  // Placed beside the copy so that the script's finish() removes both together.
  const fs::path script = dir / "replace.sh";
  {
    std::ofstream out(script, std::ios::binary | std::ios::trunc);
    out << kSwapScript;
    // The shell started below reads this file, so its text must have left the stream's buffer by
    // then.
    if (!out.flush()) throw std::runtime_error("could not write the swap script");
  }
  const int pid = UpdateDownload::waitForPid ? UpdateDownload::waitForPid : int(::getpid());
  // The same name in the staging folder that reportInstallFault() looks for at a later launch.
  const fs::path note = staged.parent_path() / "install-fault.log";
  // The order after the script path must match its $1 to $5: process, new file, target, relaunch
  // flag and note.
  spawnDetached({"/bin/sh", script.string(), std::to_string(pid), copy.string(), target->string(), relaunch ? "1" : "0",
                 note.string()});
  // The script is waiting for this process to end, so the swap normally begins once this timer has
  // fired.
  endProcessSoon(1200);
}

}  // namespace

const char* UpdateDownload::swapScript() { return kSwapScript; }

const std::optional<std::string>& UpdateDownload::installFailure() { return i().failure; }
bool UpdateDownload::installLaunched() { return i().launched; }

std::optional<std::vector<std::string>> UpdateDownload::linuxPackageCommand(
    const std::string& kind, const std::string& path, const std::function<bool(const std::string&)>& exists) {
  // Listed by preference: apt-get and dnf can fetch missing dependencies, while the dpkg and rpm
  // tools cannot. On a system with zypper but no dnf, an rpm gets the second row. An unknown kind
  // has no rows and yields none.
  const std::vector<std::vector<std::string>> candidates =
      kind == "deb"   ? std::vector<std::vector<std::string>>{{"/usr/bin/apt-get", "install", "-y", path},
                                                              {"/usr/bin/dpkg", "-i", path}}
      : kind == "rpm" ? std::vector<std::vector<std::string>>{{"/usr/bin/dnf", "install", "-y", path},
                                                              {"/usr/bin/zypper", "--non-interactive", "install",
                                                               "--allow-unsigned-rpm", path},
                                                              {"/usr/bin/rpm", "-U", path}}
                      : std::vector<std::vector<std::string>>{};
  for (const auto& c : candidates) {
    if (exists(c.front())) return c;
  }
  return std::nullopt;
}

std::optional<fs::path> UpdateDownload::appImageTargetOf(const std::map<std::string, std::string>& env,
                                                         const fs::path& executable) {
  // An empty APPIMAGE counts as unset, and the executable's name then decides.
  if (auto it = env.find("APPIMAGE"); it != env.end() && !it->second.empty()) return fs::path(it->second);
  const std::string exe = executable.string();
  const std::string suffix = ".AppImage";
  // The length test keeps the subtraction from wrapping below zero for names shorter than the nine
  // characters of ".AppImage". For "/opt/B.AppImage" the comparison starts at position 6.
  if (exe.size() >= suffix.size() && exe.compare(exe.size() - suffix.size(), suffix.size(), suffix) == 0) {
    return executable;
  }
  return std::nullopt;
}

bool UpdateDownload::appImageCannotSwapAt(const fs::path& target) {
  // Really creates a file, because permission bits alone do not reveal a read-only mount. The
  // process id keeps programs running side by side from colliding, and O_EXCL keeps an existing
  // file from being touched.
  const fs::path probe = target.parent_path() / (".bl-update-probe-" + std::to_string(::getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return true;
  ::close(fd);
  // A folder where the probe cannot be removed again is also reported as unfit.
  return ::unlink(probe.c_str()) != 0;
}

base::Task<UpdateInstall> UpdateDownload::install(bool relaunch, std::optional<UpdateInfo> release) {
  i().failure.reset();
  // A copy, because the state is reset further down while the path is still in use.
  const auto path = state().get().filePath;
  if (!path) co_return UpdateInstall::failed;
  if (!exists(*path)) {
    log("staged artefact is gone; downloading it again");
    state().set({});
    co_return UpdateInstall::failed;
  }
  // A second call during an install joins it by name alone: it starts nothing and does not wait
  // for the result.
  if (i().installing) co_return UpdateInstall::started;
  i().installing = true;
  const fs::path staged = *path;
  // Carries the reason out of the handler, so that "installing" is cleared on success and failure
  // alike before the result is returned.
  std::optional<std::string> refused;
  try {
    if (const auto& kind = UpdateCheck::linuxPackage()) {
      // A package is checked in place, just before its tool starts. The AppImage branch checks its
      // own copy instead.
      auto checking = stillMatches(staged, release);
      if (!(co_await checking)) {
        refuseMismatch(staged);
        throw std::runtime_error("staged package no longer matches its release");
      }
      auto installing = installPackage(*kind, staged, relaunch);
      co_await installing;
    } else {
      auto installing = installAppImage(staged, relaunch, std::move(release));
      co_await installing;
    }
  } catch (const std::exception& e) {
    refused = e.what();
  }
  i().installing = false;
  if (refused) {
    log("install refused: " + *refused);
    co_return UpdateInstall::failed;
  }
  i().launched = true;
  co_return UpdateInstall::started;
}

base::Task<void> UpdateDownload::reportInstallFault() {
  try {
    auto dir = stagingFolder();
    if (!dir) co_return;
    const fs::path note = *dir / "install-fault.log";
    std::error_code ec;
    // Does not follow links, so a dangling link under this name is also found and removed below.
    if (!fs::exists(fs::symlink_status(note, ec))) co_return;
    std::string text;
    // Text is read just from a regular file of this user. Anything else leaves it empty, so it is
    // removed without being reported.
    if (ownedByUs(note)) {
      std::ifstream in(note);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Removed before the report is made, so one failed swap is not reported again at the next
    // launch.
    fs::remove(note, ec);
    text = trimmed(text);
    if (text.empty()) co_return;
    log("previous install failed: " + text);
    ErrorBox::record("update install did not take: " + text, "UpdateDownload.install", {.severity = 13});
  } catch (const std::exception& e) {
    log(std::string("no install fault to report: ") + e.what());
  }
}

void UpdateDownload::resetInstallForTest() {
  i().installing = false;
  i().launched = false;
  i().failure.reset();
  // A pending timer would otherwise end the test process in the middle of a later test.
  i().ending.cancel();
}

}  // namespace bl
