/*
 * Finds the desktop's colour scheme in two stages and keeps it current. follow asks the settings
 * portal over D-Bus first and turns to GSettings only when the portal gives no usable value. Both
 * sources end in set, which stores the value and notifies listeners only on a change. The
 * coroutines can be overtaken by a reset while they wait, so after each wait they check _started
 * or _bus before touching the object again.
 */
#include "platform/color_scheme/color_scheme.h"

#include <cstring>
#include <string>
#include <utility>

#include "platform/glib/gio_call.h"

namespace platform {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";
constexpr const char* kInterfaceSchema = "org.gnome.desktop.interface";
constexpr int kCallTimeoutMs = 5000;

// ReadOne answers (v); the older Read answers (v) holding another v.
std::optional<ColorScheme> schemeOfAnswer(GVariant* answer) {
  // Unwraps until a plain value is left, so one loop serves both answer shapes. Each step takes a
  // new reference to the inner value before dropping the outer one. A value that is not a uint32
  // gives nullopt, the same as no answer.
  GVariant* value = nullptr;
  g_variant_get(answer, "(v)", &value);
  while (value && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(value);
    g_variant_unref(value);
    value = inner;
  }
  std::optional<ColorScheme> out;
  if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) out = colorSchemeFromPortal(g_variant_get_uint32(value));
  if (value) g_variant_unref(value);
  return out;
}

// g_settings_new aborts on an unknown schema, so this must be asked before the settings are
// opened.
bool hasKey(const char* schemaId, const char* key) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return false;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
  if (!schema) return false;
  const bool has = g_settings_schema_has_key(schema, key);
  g_settings_schema_unref(schema);
  return has;
}

// The portal's answer to method; unknownMethod tells a portal that lacks it.
base::Task<std::optional<ColorScheme>> readSetting(GDBusConnection* bus, std::string portal, const char* method,
                                                  bool* unknownMethod) {
  // portal is a by-value parameter and so lives in the coroutine frame, which makes the capture by
  // reference hold across the wait. method and unknownMethod are plain pointers and must outlive
  // the call.
  GRef<GAsyncResult> answered = co_await GioCall([bus, &portal, method](GAsyncReadyCallback cb, gpointer data) {
    g_dbus_connection_call(bus, portal.c_str(), kPortalPath, kSettingsInterface, method,
                           g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
                           kCallTimeoutMs, nullptr, cb, data);
  });
  GError* error = nullptr;
  GVariant* answer = g_dbus_connection_call_finish(bus, answered.get(), &error);
  *unknownMethod = error && g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
  g_clear_error(&error);
  // A refusal, a timeout and an absent portal all end here; only unknownMethod tells them apart.
  if (!answer) co_return std::nullopt;
  std::optional<ColorScheme> out = schemeOfAnswer(answer);
  g_variant_unref(answer);
  co_return out;
}

}  // namespace

// Values other than 1 and 2, such as 0 or 7, count as no preference.
ColorScheme colorSchemeFromPortal(unsigned value) {
  return value == 1 ? ColorScheme::dark : value == 2 ? ColorScheme::light : ColorScheme::noPreference;
}

ColorScheme colorSchemeFromSettings(const char* name) {
  if (!name) return ColorScheme::noPreference;
  if (std::strcmp(name, "prefer-dark") == 0) return ColorScheme::dark;
  if (std::strcmp(name, "prefer-light") == 0) return ColorScheme::light;
  return ColorScheme::noPreference;
}

DesktopColorScheme& DesktopColorScheme::instance() {
  // Allocated once and not deleted, so no destructor runs at program exit while GLib may still
  // hold callbacks to it.
  static auto* scheme = new DesktopColorScheme();
  return *scheme;
}

DesktopColorScheme::~DesktopColorScheme() { stop(); }

// Writes _scheme directly and not through set, so listeners are not told of the reset. Clearing
// _started lets follow run again and tells a waiting followPortal to give up.
void DesktopColorScheme::resetForTest() {
  DesktopColorScheme& s = instance();
  s.stop();
  s._started = false;
  s._scheme = ColorScheme::noPreference;
}

// Takes effect at the next follow; a subscription already made keeps its old name.
void DesktopColorScheme::usePortalNameForTest(std::string name) { instance()._portalName = std::move(name); }

const char* DesktopColorScheme::portalName() const { return _portalName.empty() ? kPortal : _portalName.c_str(); }

// Callbacks are removed before the references are dropped, since both carry this object's address.
// Each field is cleared, so a second call does nothing. A null _bus is also how followPortal
// notices a reset during a read.
void DesktopColorScheme::stop() {
  if (_bus && _signal) g_dbus_connection_signal_unsubscribe(_bus, _signal);
  _signal = 0;
  if (_bus) g_object_unref(_bus);
  _bus = nullptr;
  if (_settings && _settingsHandler) g_signal_handler_disconnect(_settings, _settingsHandler);
  _settingsHandler = 0;
  if (_settings) g_object_unref(_settings);
  _settings = nullptr;
}

void DesktopColorScheme::set(ColorScheme s) {
  if (s == _scheme) return;
  // Stored before notifying, so a listener that asks for current() sees the new value.
  _scheme = s;
  notify();
}

base::Task<> DesktopColorScheme::follow() {
  if (_started) co_return;
  // Set before the first wait, so a second call made while the first is still waiting returns
  // without subscribing twice.
  _started = true;
  auto portal = followPortal();
  const bool following = co_await portal;
  if (!following) followSettings();
}

// True means the caller has nothing left to do, either because the portal is being followed or
// because a reset came in between. False sends follow on to the interface settings.
base::Task<bool> DesktopColorScheme::followPortal() {
  GRef<GAsyncResult> got = co_await GioCall([](GAsyncReadyCallback cb, gpointer data) {
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, cb, data);
  });
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(got.get(), &error);
  if (!bus) {
    g_clear_error(&error);
    co_return false;
  }
  if (!_started) {  // reset while waiting
    g_object_unref(bus);
    co_return true;
  }
  // Takes over the reference from g_bus_get_finish; stop gives it back.
  _bus = bus;
  // Listening before reading, so a change between the two is not missed.
  _signal = g_dbus_connection_signal_subscribe(_bus, portalName(), kSettingsInterface, "SettingChanged", kPortalPath,
                                               kNamespace, G_DBUS_SIGNAL_FLAGS_NONE,
                                               &DesktopColorScheme::portalChanged, this, nullptr);
  // Only an older portal without ReadOne is worth asking again, through Read.
  bool older = false;
  auto first = readSetting(bus, portalName(), "ReadOne", &older);
  std::optional<ColorScheme> read = co_await first;
  if (_bus != bus) co_return true;  // reset while waiting
  if (!read && older) {
    auto second = readSetting(bus, portalName(), "Read", &older);
    read = co_await second;
    if (_bus != bus) co_return true;
  }
  if (!read) {
    // The subscription was made before the reads, so it has to be undone; otherwise portal signals
    // would compete with the interface settings.
    stop();
    co_return false;
  }
  set(*read);
  co_return true;
}

void DesktopColorScheme::portalChanged(GDBusConnection*, const char*, const char*, const char*, const char*,
                                       GVariant* params, void* self) {
  const char* ns = nullptr;
  const char* key = nullptr;
  GVariant* value = nullptr;
  // The type is tested first because g_variant_get requires a matching format.
  if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(ssv)"))) return;
  // ns and key point into params and are not freed; only value is a reference of its own.
  g_variant_get(params, "(&s&sv)", &ns, &key, &value);
  if (std::strcmp(ns, kNamespace) == 0 && std::strcmp(key, kKey) == 0 &&
      g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32))
    static_cast<DesktopColorScheme*>(self)->set(colorSchemeFromPortal(g_variant_get_uint32(value)));
  g_variant_unref(value);
}

// _started is tested again because a reset may have come while the portal was being tried, and
// then nothing may be attached.
void DesktopColorScheme::followSettings() {
  // A desktop without the interface settings installed says nothing (looked up first: never aborts).
  if (!_started || !hasKey(kInterfaceSchema, kKey)) return;
  _settings = g_settings_new(kInterfaceSchema);
  // Connected before the first read: GSettings promises "changed" only for keys read while a
  // handler is connected.
  _settingsHandler = g_signal_connect(_settings, "changed", G_CALLBACK(&DesktopColorScheme::settingsChanged), this);
  readSettings();
}

// The signal is connected without a key name, so it fires for other keys of the schema too.
void DesktopColorScheme::settingsChanged(GSettings*, const char* key, void* self) {
  if (std::strcmp(key, kKey) == 0) static_cast<DesktopColorScheme*>(self)->readSettings();
}

void DesktopColorScheme::readSettings() {
  gchar* name = g_settings_get_string(_settings, kKey);
  set(colorSchemeFromSettings(name));
  g_free(name);
}

}  // namespace platform
