// libblwebrtc.so's entry: the one table the program binds.

#include <cstdio>
#include <cstring>

#include <gst/gst.h>

#include "platform/webrtc/rtc_room.h"
#include "platform/webrtc/rtc_table.h"

namespace blrtc {

// Returns a message for the first element without a factory, or an empty string when the whole
// list is there. Without opusenc, for example, it names "opusenc" and gstreamer1.0-plugins-base.
// The registry must be ready, so start() calls this only after gst_init_check has succeeded.
std::string missingElement() {
  static const struct {
    const char* element;
    const char* package;
  } kNeeded[] = {
      {"webrtcbin", "gstreamer1.0-plugins-bad"},  {"dtlssrtpenc", "gstreamer1.0-plugins-bad"},
      {"srtpenc", "gstreamer1.0-plugins-bad"},    {"nicesrc", "gstreamer1.0-nice"},
      {"opusenc", "gstreamer1.0-plugins-base"},   {"opusdec", "gstreamer1.0-plugins-base"},
      {"audioconvert", "gstreamer1.0-plugins-base"}, {"audioresample", "gstreamer1.0-plugins-base"},
      {"audiotestsrc", "gstreamer1.0-plugins-base"}, {"volume", "gstreamer1.0-plugins-base"},
      {"audiomixer", "gstreamer1.0-plugins-base"}, {"rtpopuspay", "gstreamer1.0-plugins-good"},
      {"rtpopusdepay", "gstreamer1.0-plugins-good"}, {"rtpbin", "gstreamer1.0-plugins-good"},
      {"pulsesrc", "gstreamer1.0-pulseaudio"},    {"pulsesink", "gstreamer1.0-pulseaudio"},
      {"appsrc", "gstreamer1.0-plugins-base"},     {"appsink", "gstreamer1.0-plugins-base"},
      {"valve", "libgstreamer1.0-0"}, {"taginject", "gstreamer1.0-plugins-good"},             {"queue", "libgstreamer1.0-0"},
  };
  for (const auto& need : kNeeded) {
    GstElementFactory* factory = gst_element_factory_find(need.element);
    if (!factory) return std::string("GStreamer has no element \"") + need.element + "\" (Debian package " + need.package + ")";
    gst_object_unref(factory);
  }
  return "";
}

namespace {

// A monitor source replays what an output plays, so it is no microphone although it is listed as
// an audio source. Either sign is enough: the device.class property, or an internal name such as
// "speakers.monitor".
bool isMonitor(GstDevice* device) {
  GstStructure* props = gst_device_get_properties(device);
  bool monitor = false;
  if (props) {
    const gchar* kind = gst_structure_get_string(props, "device.class");
    monitor = kind && std::strcmp(kind, "monitor") == 0;
    gst_structure_free(props);
  }
  gchar* name = nullptr;
  // Not every device class has this property, and g_object_get warns about an unknown one, so it
  // is looked up first.
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(device), "internal-name")) {
    g_object_get(device, "internal-name", &name, nullptr);
    if (name && g_str_has_suffix(name, ".monitor")) monitor = true;
    g_free(name);
  }
  return monitor;
}

}  // namespace

// Only the default input counts: a real microphone that is not the default still gives false. why
// is written on false alone, and its text depends on whether any source was listed at all.
bool microphoneAvailable(std::string& why) {
  GstDeviceMonitor* monitor = gst_device_monitor_new();
  gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
  // Started, the sound server's device provider also knows which is the default.
  const bool started = gst_device_monitor_start(monitor);
  GList* devices = gst_device_monitor_get_devices(monitor);
  if (started) gst_device_monitor_stop(monitor);
  bool found = false, anyServer = devices != nullptr;
  for (GList* d = devices; d; d = d->next) {
    GstDevice* device = GST_DEVICE(d->data);
    GstStructure* props = gst_device_get_properties(device);
    gboolean isDefault = FALSE;
    if (props) {
      gst_structure_get_boolean(props, "is-default", &isDefault);
      gst_structure_free(props);
    }
    if (isDefault && !isMonitor(device)) found = true;
  }
  // The list owns a reference to each device, so both the nodes and the devices are released here.
  g_list_free_full(devices, gst_object_unref);
  gst_object_unref(monitor);
  if (!found) why = anyServer ? "the sound server's default input is no microphone" : "the sound server has no microphone";
  return found;
}

}  // namespace blrtc

namespace {

// Returns 0 when GStreamer runs and has its elements, otherwise 1 with the reason in error.
// snprintf cuts a long reason to size - 1 characters and still ends it with a zero.
int start(char* error, int size) {
  GError* failure = nullptr;
  std::string why;
  if (!gst_init_check(nullptr, nullptr, &failure)) {
    why = std::string("GStreamer would not start: ") + (failure ? failure->message : "");
    if (failure) g_error_free(failure);
  } else {
    why = blrtc::missingElement();
  }
  if (why.empty()) return 0;
  std::snprintf(error, static_cast<size_t>(size), "%s", why.c_str());
  return 1;
}

// The caller gets an opaque handle and owns the room until it passes it to the table's last entry,
// which deletes it. callbacks is dereferenced, so it must not be null.
bl_rtc_room* roomNew(const bl_rtc_callbacks* callbacks) {
  return reinterpret_cast<bl_rtc_room*>(new blrtc::RoomClient(*callbacks));
}
blrtc::RoomClient* R(bl_rtc_room* room) { return reinterpret_cast<blrtc::RoomClient*>(room); }

// The entries are matched by position, so their order must follow the struct's. The lambdas
// capture nothing and so convert to plain function pointers; they turn C ints into bools and back.
const bl_rtc_table kTable = {
    BL_RTC_TABLE_VERSION,
    start,
    roomNew,
    [](bl_rtc_room* r, const char* url, const char* token) { R(r)->connect(url, token); },
    [](bl_rtc_room* r, int on) { R(r)->setMic(on != 0); },
    [](bl_rtc_room* r) { return R(r)->micOn() ? 1 : 0; },
    [](bl_rtc_room* r, bl_rtc_participant* out, int max) { return R(r)->participants(out, max); },
    [](bl_rtc_room* r, const char* sid, int on) { R(r)->subscribe(sid, on != 0); },
    [](bl_rtc_room* r) { R(r)->leave(); },
    [](bl_rtc_room* r) { delete R(r); },
};

}  // namespace

// The default visibility exports this symbol even if the library is built with hidden ones. The
// table is static, so the pointer holds as long as the library stays loaded.
extern "C" __attribute__((visibility("default"))) const bl_rtc_table* bl_rtc_get_table(void) { return &kTable; }
