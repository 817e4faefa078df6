// Saving a recap card: its file name, and writing without ever replacing an earlier card.
#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "features/watch_party/recap/party_recap_screen.h"

namespace bl::party {

// Lower-cases the title and turns each run of other characters into one dash, so no slash or dot
// from a title can reach the path. "Night Sky: 2" becomes night-sky-2, and index 3 adds moment-3.
// Bytes of non-ASCII letters count as other characters. Index 0 is the party card.
std::string recapFileName(const std::optional<std::string>& title, int index) {
  gchar* lower = g_ascii_strdown(title.value_or("watch-party").c_str(), -1);
  std::string out;
  bool run = false;
  for (const char* p = lower; *p; ++p) {
    const bool keep = (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9');
    if (keep) {
      out += *p;
      run = false;
    } else if (!run) {
      out += '-';
      run = true;
    }
  }
  g_free(lower);
  return "brisalune-" + out + "-" + (index == 0 ? std::string("party") : "moment-" + std::to_string(index)) + ".png";
}

std::filesystem::path writeFresh(const std::filesystem::path& folder, const std::string& name,
                                 const std::vector<std::uint8_t>& bytes) {
  const std::string stem = name.ends_with(".png") ? name.substr(0, name.size() - 4) : name;
  for (int n = 1; n < 10000; ++n) {
    const std::filesystem::path path = folder / (n == 1 ? name : stem + "-" + std::to_string(n) + ".png");
    // O_EXCL makes the check and the creation one step: a taken name fails with EEXIST and the
    // next is tried, card.png, then card-2.png. Any other error ends the search.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      throw std::system_error(errno, std::generic_category(), "cannot write " + path.string());
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
      // A write may take part of the bytes or be interrupted by a signal, so the loop goes on from
      // done.
      const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        // Kept before close and unlink, which may change errno.
        const int e = errno;
        ::close(fd);
        ::unlink(path.c_str());
        throw std::system_error(e, std::generic_category(), "cannot write " + path.string());
      }
      done += std::size_t(w);
    }
    const bool synced = ::fsync(fd) == 0;
    // Kept for the same reason, as close follows; the path is returned once both sync and close
    // succeed.
    const int syncError = errno;
    if (::close(fd) != 0 || !synced) {
      throw std::system_error(synced ? errno : syncError, std::generic_category(), "cannot write " + path.string());
    }
    return path;
  }
  throw std::system_error(EEXIST, std::generic_category(), "no free name for " + name);
}

}  // namespace bl::party
