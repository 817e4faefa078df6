#pragma once
// The `mpv` program as the reference the player benchmarks measure against:
// run on the same clip in the same run, its wall time and CPU time.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace bench {

inline double cpuSeconds(const rusage& r) {
  return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

inline double wallNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// CPU seconds of this process so far.
inline double selfCpuSeconds() {
  rusage r{};
  ::getrusage(RUSAGE_SELF, &r);
  return cpuSeconds(r);
}

struct MpvRun {
  bool ok = false;
  double wallSeconds = 0;
  double cpuSeconds = 0;
};

// `mpv --no-config --really-quiet --ao=null --hwdec=no ARGS... CLIP`, from fork to exit.
inline MpvRun runMpv(const std::vector<std::string>& args, const std::string& clip) {
  std::vector<std::string> all = {"mpv", "--no-config", "--really-quiet", "--ao=null", "--hwdec=no"};
  all.insert(all.end(), args.begin(), args.end());
  all.push_back(clip);
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const double start = wallNow();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execvp("mpv", argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return {};
  MpvRun run;
  run.wallSeconds = wallNow() - start;
  run.cpuSeconds = bench::cpuSeconds(usage);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

inline constexpr const char* kNoMpv = "mpv could not play the clip (is Debian's mpv installed?)";

}  // namespace bench
