#pragma once
// The desktop's light or dark preference: read from the settings portal
// (org.freedesktop.appearance color-scheme), else from the desktop's interface
// settings, and followed while the program runs.
//
//   auto& scheme = platform::DesktopColorScheme::instance();
//   base::spawn(scheme.follow());                      // once; later calls return at once
//   sub = scheme.listen([&] { if (scheme.prefersLight()) ...; });

#include <gio/gio.h>

#include <string>

#include "base/async/task.h"
#include "base/observe/notifier.h"

namespace platform {

enum class ColorScheme { noPreference, dark, light };

class DesktopColorScheme : public base::Notifier {
 public:
  static DesktopColorScheme& instance();

  ColorScheme current() const { return _scheme; }
  bool prefersLight() const { return _scheme == ColorScheme::light; }

  // Reads the preference and keeps following its changes (listeners hear each change). Never fails:
  // a desktop that says nothing leaves noPreference.
  base::Task<> follow();

  // Back to noPreference and not following (tests).
  static void resetForTest();
  // The bus name the portal is asked at; empty for the desktop's own. Test processes share one
  // session bus, so each test's stand-in portal answers at a name of its own.
  static void usePortalNameForTest(std::string name);

 private:
  DesktopColorScheme() = default;
  ~DesktopColorScheme() override;
  void set(ColorScheme s);
  base::Task<bool> followPortal();
  void followSettings();
  void stop();
  static void portalChanged(GDBusConnection*, const char*, const char*, const char*, const char*,
                            GVariant* params, void* self);
  static void settingsChanged(GSettings*, const char* key, void* self);
  void readSettings();

  const char* portalName() const;

  ColorScheme _scheme = ColorScheme::noPreference;
  std::string _portalName;
  bool _started = false;
  GDBusConnection* _bus = nullptr;
  unsigned _signal = 0;
  GSettings* _settings = nullptr;
  unsigned long _settingsHandler = 0;
};

// The portal's value (0 no preference, 1 dark, 2 light) and the interface
// settings' names ("default", "prefer-dark", "prefer-light").
ColorScheme colorSchemeFromPortal(unsigned value);
ColorScheme colorSchemeFromSettings(const char* name);

}  // namespace platform
