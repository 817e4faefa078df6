#include "platform/http/upload_stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace platform {

namespace {

struct Piece {
  UploadPiece what;
  GInputStream* file = nullptr;
};

struct Cursor {
  std::vector<Piece> pieces;
  std::size_t index = 0;
  goffset done = 0;          // bytes of the current text piece given out, or of the current file read
  std::string buffer;        // a file's bytes read ahead
  std::size_t at = 0;        // of them given out
  GError* failed = nullptr;  // once a read failed, every later read fails the same way

  ~Cursor() {
    for (auto& p : pieces) {
      if (p.file) g_object_unref(p.file);
    }
    g_clear_error(&failed);
  }
};

// Files are read this much at a time; a smaller read takes slices of it, a read this
// large goes straight from the file into the reader's buffer.
constexpr goffset kReadAhead = 256 << 10;

std::string baseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void changed(GError** error, const Piece& p, const char* how) {
  g_set_error(error, UploadStream::errorQuark(), 1, "%s %s while it was being sent", baseName(p.what.path).c_str(),
              how);
}

// Once a file has given its measured length it must be at its end.
bool endsThere(Piece& p, GCancellable* cancellable, GError** error) {
  char extra = 0;
  gssize more = g_input_stream_read(p.file, &extra, 1, cancellable, error);
  if (more < 0) return false;
  if (more > 0) {
    changed(error, p, "grew");
    return false;
  }
  g_input_stream_close(p.file, nullptr, nullptr);
  return true;
}

// Reads ahead in the current file; false with the error set when it failed or ended early.
bool refill(Cursor& c, Piece& p, GCancellable* cancellable, GError** error) {
  const auto want = static_cast<gsize>(std::min(kReadAhead, p.what.size - c.done));
  c.buffer.resize(want);
  gssize n = g_input_stream_read(p.file, c.buffer.data(), want, cancellable, error);
  if (n < 0) return false;
  if (n == 0) {
    changed(error, p, "got shorter");
    return false;
  }
  c.buffer.resize(static_cast<std::size_t>(n));
  c.at = 0;
  c.done += n;
  return true;
}

// A large read of the current file into out, with nothing read ahead.
gssize readDirect(Cursor& c, Piece& p, char* out, gsize count, GCancellable* cancellable, GError** error) {
  const auto want = static_cast<gsize>(std::min(static_cast<goffset>(count), p.what.size - c.done));
  gssize n = g_input_stream_read(p.file, out, want, cancellable, error);
  if (n == 0) changed(error, p, "got shorter");
  if (n <= 0) return -1;
  c.done += n;
  return n;
}

// One read of the whole body: a slice of text, or of the current file's read-ahead.
gssize readSome(Cursor& c, char* out, gsize count, GCancellable* cancellable, GError** error) {
  while (c.index < c.pieces.size()) {
    Piece& p = c.pieces[c.index];
    if (p.what.path.empty()) {
      const auto left = static_cast<goffset>(p.what.text.size()) - c.done;
      const auto n = static_cast<gsize>(std::min<goffset>(left, static_cast<goffset>(count)));
      if (n > 0) {
        std::memcpy(out, p.what.text.data() + c.done, n);
        c.done += static_cast<goffset>(n);
        return static_cast<gssize>(n);
      }
    } else {
      if (c.at == c.buffer.size() && c.done < p.what.size && count >= static_cast<gsize>(kReadAhead)) {
        return readDirect(c, p, out, count, cancellable, error);
      }
      if (c.at == c.buffer.size() && c.done < p.what.size && !refill(c, p, cancellable, error)) return -1;
      if (c.at < c.buffer.size()) {
        const gsize n = std::min(count, c.buffer.size() - c.at);
        std::memcpy(out, c.buffer.data() + c.at, n);
        c.at += n;
        return static_cast<gssize>(n);
      }
      if (!endsThere(p, cancellable, error)) return -1;
      c.buffer.clear();
      c.at = 0;
    }
    ++c.index;
    c.done = 0;
  }
  return 0;
}

gssize readOrFail(Cursor& c, char* out, gsize count, GCancellable* cancellable, GError** error) {
  if (c.failed) {
    g_propagate_error(error, g_error_copy(c.failed));
    return -1;
  }
  GError* err = nullptr;
  gssize n = readSome(c, out, count, cancellable, &err);
  if (n < 0) {
    c.failed = g_error_copy(err);
    g_propagate_error(error, err);
  }
  return n;
}

}  // namespace

}  // namespace platform

// The stream type. Its reads come from the loop (pollable) or from a caller's own thread, one at a time.
struct BlUploadStream {
  GInputStream parent;
  platform::Cursor* cursor;
};
struct BlUploadStreamClass {
  GInputStreamClass parent;
};

static void bl_upload_stream_pollable_init(GPollableInputStreamInterface* iface);

// Pollable like a memory stream (always readable), so the socket's splice reads it on the
// loop rather than handing every small read to a worker thread.
G_DEFINE_TYPE_WITH_CODE(BlUploadStream, bl_upload_stream, G_TYPE_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM, bl_upload_stream_pollable_init))

static gssize bl_upload_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable,
                                    GError** error) {
  auto* self = reinterpret_cast<BlUploadStream*>(stream);
  return platform::readOrFail(*self->cursor, static_cast<char*>(buffer), count, cancellable, error);
}

static gboolean bl_upload_stream_can_poll(GPollableInputStream*) { return TRUE; }
static gboolean bl_upload_stream_is_readable(GPollableInputStream*) { return TRUE; }

static GSource* bl_upload_stream_create_source(GPollableInputStream* stream, GCancellable* cancellable) {
  GSource* ready = g_timeout_source_new(0);
  GSource* source = g_pollable_source_new_full(stream, ready, cancellable);
  g_source_unref(ready);
  return source;
}

static gssize bl_upload_stream_read_nonblocking(GPollableInputStream* stream, void* buffer, gsize count,
                                                GError** error) {
  auto* self = reinterpret_cast<BlUploadStream*>(stream);
  return platform::readOrFail(*self->cursor, static_cast<char*>(buffer), count, nullptr, error);
}

static void bl_upload_stream_pollable_init(GPollableInputStreamInterface* iface) {
  iface->can_poll = bl_upload_stream_can_poll;
  iface->is_readable = bl_upload_stream_is_readable;
  iface->create_source = bl_upload_stream_create_source;
  iface->read_nonblocking = bl_upload_stream_read_nonblocking;
}

static gboolean bl_upload_stream_close(GInputStream*, GCancellable*, GError**) { return TRUE; }

static void bl_upload_stream_finalize(GObject* object) {
  delete reinterpret_cast<BlUploadStream*>(object)->cursor;
  G_OBJECT_CLASS(bl_upload_stream_parent_class)->finalize(object);
}

static void bl_upload_stream_class_init(BlUploadStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = bl_upload_stream_finalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = bl_upload_stream_read;
  G_INPUT_STREAM_CLASS(klass)->close_fn = bl_upload_stream_close;
}

static void bl_upload_stream_init(BlUploadStream* self) { self->cursor = new platform::Cursor(); }

namespace platform {

GQuark UploadStream::errorQuark() { return g_quark_from_static_string("bl-upload-source"); }

void UploadStream::fail(GInputStream* stream, const GError* why) {
  platform::Cursor& c = *reinterpret_cast<BlUploadStream*>(stream)->cursor;
  if (!c.failed) c.failed = g_error_copy(why);
}

GInputStream* UploadStream::create(std::vector<UploadPiece> pieces, goffset* length) {
  auto cursor = std::make_unique<Cursor>();
  goffset total = 0;
  for (auto& what : pieces) {
    Piece p{.what = std::move(what)};
    if (!p.what.path.empty()) {
      GFile* file = g_file_new_for_path(p.what.path.c_str());
      GError* err = nullptr;
      GFileInputStream* in = g_file_read(file, nullptr, &err);
      GFileInfo* info =
          in ? g_file_input_stream_query_info(in, G_FILE_ATTRIBUTE_STANDARD_SIZE, nullptr, &err) : nullptr;
      g_object_unref(file);
      if (!info) {
        std::string msg = err && err->message ? err->message : "unknown error";
        g_clear_error(&err);
        if (in) g_object_unref(in);
        throw std::runtime_error("cannot read " + p.what.path + ": " + msg);
      }
      p.what.size = g_file_info_get_size(info);
      g_object_unref(info);
      p.file = G_INPUT_STREAM(in);
      total += p.what.size;
    } else {
      total += static_cast<goffset>(p.what.text.size());
    }
    cursor->pieces.push_back(std::move(p));
  }
  auto* stream = static_cast<BlUploadStream*>(g_object_new(bl_upload_stream_get_type(), nullptr));
  delete stream->cursor;
  stream->cursor = cursor.release();
  *length = total;
  return G_INPUT_STREAM(stream);
}

}  // namespace platform
