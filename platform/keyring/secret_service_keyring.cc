#include "platform/keyring/secret_service_keyring.h"

#include <libsecret/secret.h>

#include "platform/glib/gio_call.h"

namespace platform {

namespace {

const SecretSchema* schema() {
  static const SecretSchema s = {"app.brisalune.Secret",
                                 SECRET_SCHEMA_NONE,
                                 {
                                     {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                 },
                                 0,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};
  return &s;
}

[[noreturn]] void fail(const char* what, const std::string& key, const GError* error) {
  throw KeyringError(std::string(what) + " " + key + ": " + (error ? error->message : "unknown error"));
}

gpointer warmUpOnWorker(gpointer) {
  g_autoptr(GError) error = nullptr;
  auto service = GRef<SecretService>::adopt(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
  if (!service) return nullptr;
  // A key the program never stores: nothing matches, so nothing is unlocked or read.
  gchar* none = secret_password_lookup_sync(schema(), nullptr, &error, "key", "", nullptr);
  if (none) secret_password_free(none);
  return nullptr;
}

}  // namespace

void SecretServiceKeyring::warmUp() {
  // The classes the worker builds on are set up here, on the calling thread: a worker setting up
  // a class (under GLib's class-init lock) that asks for a type another thread is registering
  // (GDBusConnection, say, which waits for that lock to add its interfaces) deadlocks GObject.
  for (GType t : {G_TYPE_DBUS_CONNECTION, G_TYPE_DBUS_PROXY, G_TYPE_TASK, G_TYPE_CANCELLABLE, SECRET_TYPE_SERVICE,
                  SECRET_TYPE_COLLECTION, SECRET_TYPE_ITEM, SECRET_TYPE_PROMPT}) {
    g_type_class_unref(g_type_class_ref(t));
  }
  if (GThread* t = g_thread_try_new("bl-keyring", warmUpOnWorker, nullptr, nullptr)) g_thread_unref(t);
}

base::Task<std::optional<std::string>> SecretServiceKeyring::_lookup(std::string key) {
  GRef<GAsyncResult> result = co_await GioCall([&](GAsyncReadyCallback cb, gpointer data) {
    secret_password_lookup(schema(), nullptr, cb, data, "key", key.c_str(), nullptr);
  });
  g_autoptr(GError) error = nullptr;
  gchar* secret = secret_password_lookup_finish(result.get(), &error);
  if (error) fail("cannot read the keyring entry", key, error);
  if (!secret) co_return std::nullopt;
  std::string out(secret);
  secret_password_free(secret);
  co_return out;
}

base::Task<void> SecretServiceKeyring::_store(std::string key, std::string value) {
  const std::string label = "Brisalune: " + key;
  GRef<GAsyncResult> result = co_await GioCall([&](GAsyncReadyCallback cb, gpointer data) {
    secret_password_store(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr, cb, data, "key",
                          key.c_str(), nullptr);
  });
  g_autoptr(GError) error = nullptr;
  gboolean ok = secret_password_store_finish(result.get(), &error);
  if (!ok || error) fail("cannot write the keyring entry", key, error);
}

base::Task<void> SecretServiceKeyring::_clear(std::string key) {
  GRef<GAsyncResult> result = co_await GioCall([&](GAsyncReadyCallback cb, gpointer data) {
    secret_password_clear(schema(), nullptr, cb, data, "key", key.c_str(), nullptr);
  });
  g_autoptr(GError) error = nullptr;
  secret_password_clear_finish(result.get(), &error);  // false without error: there was no entry
  if (error) fail("cannot delete the keyring entry", key, error);
}

// Jobs are named before they are awaited: a capturing lambda made inside a
// co_await expression is destroyed twice by GCC 12.
base::Task<std::optional<std::string>> SecretServiceKeyring::read(std::string key) {
  auto job = [key] { return _lookup(key); };
  co_return co_await _chain.run(job);
}

base::Task<void> SecretServiceKeyring::write(std::string key, std::string value) {
  auto job = [key, value] { return _store(key, value); };
  co_await _chain.run(job);
}

base::Task<void> SecretServiceKeyring::remove(std::string key) {
  auto job = [key] { return _clear(key); };
  co_await _chain.run(job);
}

}  // namespace platform
