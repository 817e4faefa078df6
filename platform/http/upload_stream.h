#pragma once
// The body of a multipart upload as one input stream that reads each file from
// disk in chunks (256 KiB ahead) as the socket takes them. A file is opened and measured when the
// stream is made; one that ends early or goes on past that length while it is
// sent fails the read (UploadStream::errorQuark) instead of sending a torn body.
// A read that failed fails again on every later read.

#include <gio/gio.h>

#include <string>
#include <vector>

namespace platform {

struct UploadPiece {
  std::string text;  // sent as it stands when `path` is empty
  std::string path;  // else this file, `size` bytes of it
  goffset size = 0;
};

class UploadStream {
 public:
  // The error domain of a file that changed while it was sent.
  static GQuark errorQuark();
  // Opens the files (throws std::runtime_error naming one that cannot be read) and
  // answers a new stream with its total length.
  static GInputStream* create(std::vector<UploadPiece> pieces, goffset* length);
  // Makes every later read of a stream from create fail with why (the first reason stays):
  // for a sender that took bytes from it and could not pass them on.
  static void fail(GInputStream* stream, const GError* why);
};

}  // namespace platform
