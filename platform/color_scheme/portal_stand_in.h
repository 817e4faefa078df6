#pragma once
// For tests: a settings portal on the session bus that answers the colour
// scheme it holds and announces each change, as the desktop's portal does. It
// answers at a name of this process's own (which DesktopColorScheme is told),
// so tests running at once on one bus never ask another's stand-in.
//
//   platform::test::PortalStandIn portal(2);   // light
//   portal.change(1);                          // dark, announced
#include <gio/gio.h>

#include <cstdint>
#include <stdexcept>

#include <unistd.h>

#include <string>

#include "base/async/run_until.h"
#include "platform/color_scheme/color_scheme.h"

namespace platform::test {

class PortalStandIn {
 public:
  // olderPortal: knows Read only, as portals before ReadOne did.
  explicit PortalStandIn(std::uint32_t scheme, bool olderPortal = false) : _scheme(scheme), _older(olderPortal) {
    // g_bus_get_sync returns the process's shared connection, so the code under test talks over
    // the same one.
    _bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!_bus) throw std::runtime_error("no session bus");
    _info = g_dbus_node_info_new_for_xml(kXml, nullptr);
    static const GDBusInterfaceVTable vtable = {&PortalStandIn::call, nullptr, nullptr, {}};
    // The object is registered before the name is requested, so a caller that sees the name also
    // finds the object. GLib keeps the address of this instance, which therefore has to stay where
    // it is.
    _object = g_dbus_connection_register_object(_bus, "/org/freedesktop/portal/desktop", _info->interfaces[0], &vtable,
                                                this, nullptr, nullptr);
    const std::string name = "org.freedesktop.portal.Desktop.StandIn" + std::to_string(getpid());
    DesktopColorScheme::usePortalNameForTest(name);
    _owner = g_bus_own_name_on_connection(_bus, name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                          &PortalStandIn::acquired, nullptr, this, nullptr);
    // Ownership is reported by a callback from the main loop, so the loop has to run here.
    // Returning earlier would let a test call a name nobody owns yet.
    if (!base::runUntil([this] { return _owned; }, 5000)) throw std::runtime_error("portal name not owned");
  }
  ~PortalStandIn() {
    g_bus_unown_name(_owner);
    g_dbus_connection_unregister_object(_bus, _object);
    g_dbus_node_info_unref(_info);
    // Pushes out what is still queued, such as the last signals, before the reference is dropped.
    g_dbus_connection_flush_sync(_bus, nullptr, nullptr);
    g_object_unref(_bus);
    DesktopColorScheme::usePortalNameForTest({});
  }

  void change(std::uint32_t scheme) {
    // Updated before the signal, so a read prompted by it gets the same value.
    _scheme = scheme;
    announce("org.freedesktop.appearance", "color-scheme", scheme);
  }
  // Sends whatever it is given and leaves _scheme alone, so tests can announce unrelated settings.
  // The null destination makes it a broadcast.
  void announce(const char* ns, const char* key, std::uint32_t value) {
    g_dbus_connection_emit_signal(_bus, nullptr, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                  "SettingChanged", g_variant_new("(ssv)", ns, key, g_variant_new_uint32(value)),
                                  nullptr);
  }
  // Counts answered reads only; a refused ReadOne or an unknown key does not add to it.
  int reads() const { return _reads; }

 private:
  // GDBus checks incoming arguments against this description, so call can unpack two strings
  // without testing the type.
  static constexpr const char* kXml =
      "<node><interface name='org.freedesktop.portal.Settings'>"
      "<method name='ReadOne'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
      "<arg type='v' direction='out'/></method>"
      "<method name='Read'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
      "<arg type='v' direction='out'/></method>"
      "<signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/></signal>"
      "</interface></node>";

  static void acquired(GDBusConnection*, const gchar*, gpointer self) { static_cast<PortalStandIn*>(self)->_owned = true; }
  static void call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                   GVariant* params, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<PortalStandIn*>(data);
    const gchar *ns = nullptr, *key = nullptr;
    g_variant_get(params, "(&s&s)", &ns, &key);
    const bool known = g_str_equal(ns, "org.freedesktop.appearance") && g_str_equal(key, "color-scheme");
    const bool readOne = g_str_equal(method, "ReadOne");
    if (readOne && self->_older) {
      // GLib maps this name to G_DBUS_ERROR_UNKNOWN_METHOD, the one error that makes the reader
      // try Read. Another name would send it to the interface settings.
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", "no ReadOne");
      return;
    }
    if (!known) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound", "not found");
      return;
    }
    ++self->_reads;
    // The new variant is floating and is taken over by the container built around it, so nothing
    // is released here.
    GVariant* value = g_variant_new_uint32(self->_scheme);
    // Read wraps the value once more.
    if (!readOne) value = g_variant_new_variant(value);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
  }

  GDBusConnection* _bus = nullptr;
  GDBusNodeInfo* _info = nullptr;
  unsigned _object = 0, _owner = 0;
  // Set by acquired and polled by the constructor.
  bool _owned = false;
  std::uint32_t _scheme;
  bool _older;
  int _reads = 0;
};

}  // namespace platform::test
