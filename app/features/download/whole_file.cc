/*
 * Writes bytes to a temporary file, flushes and closes it, and renames it over the target as the
 * last step, so the target is untouched until the rest has succeeded.
 */
#include "features/download/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace bl {

namespace {

// The error code is passed in because unlink may overwrite errno.
[[noreturn]] void fail(const std::string& temporary, int error, const char* step) {
  ::unlink(temporary.c_str());
  throw std::system_error(error, std::generic_category(), std::string(step) + " " + temporary);
}

}  // namespace

void writeWholeFile(const std::string& target, const std::string& temporary, std::string_view bytes) {
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "create " + temporary);
  std::size_t done = 0;
  // write may take fewer bytes than asked, so done moves on by what was taken.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, so EIO stands in.
      int error = n < 0 ? errno : EIO;
      ::close(fd);
      fail(temporary, error, "write");
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    int error = errno;
    ::close(fd);
    fail(temporary, error, "flush");
  }
  if (::close(fd) != 0) fail(temporary, errno, "close");
  if (std::rename(temporary.c_str(), target.c_str()) != 0) fail(temporary, errno, "rename");
}

}  // namespace bl
