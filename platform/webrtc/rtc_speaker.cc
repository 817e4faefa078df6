#include "platform/webrtc/rtc_speaker.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>

namespace blrtc {

namespace {

// The mixer, inside the listening pipeline, with silence keeping it going. It
// mixes at the rate Opus decodes to, so no voice is resampled on its way.
constexpr const char* kMix =
    "audiotestsrc wave=silence is-live=true ! " BL_VOICE_CAPS
    " ! audiomixer name=mix latency=20000000 ! " BL_VOICE_CAPS " ! appsink name=out sync=false async=false";

// The sound server's stream for the others' voices: named by its title tag, and
// without the "phone" role, which would make the sound server pause the film.
// A full queue drops its oldest audio, so the listening pipeline never waits.
constexpr const char* kStream =
    "appsrc name=feed is-live=true format=time leaky-type=downstream max-time=200000000 caps=" BL_VOICE_CAPS
    " ! audioconvert ! taginject tags=\"title=(string)\\\"Party voice\\\"\" ! "
    "pulsesink name=speaker sync=false provide-clock=false async=false client-name=\"Brisalune\"";

GstFlowReturn handOn(GstAppSink* out, gpointer feed) {
  if (GstSample* sample = gst_app_sink_pull_sample(out)) {
    // The stream's own troubles (the sound server gone) stay out of the listening pipeline.
    gst_app_src_push_sample(GST_APP_SRC(feed), sample);
    gst_sample_unref(sample);
  }
  return GST_FLOW_OK;
}

GstElement* parse(const char* description, std::string& error) {
  GError* failure = nullptr;
  GstElement* made = gst_parse_launch(description, &failure);
  if (failure) {
    error = std::string("the speaker stream could not be made: ") + failure->message;
    g_error_free(failure);
    if (made) gst_object_unref(made);
    return nullptr;
  }
  return made;
}

}  // namespace

bool Speaker::start(GstElement* pipeline, std::string& error) {
  _output = parse(kStream, error);
  if (!_output) return false;
  gst_pipeline_use_clock(GST_PIPELINE(_output), nullptr);
  // Nobody reads this pipeline's messages: drop them rather than let them pile up.
  GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(_output));
  gst_bus_set_flushing(bus, TRUE);
  gst_object_unref(bus);

  GError* failure = nullptr;
  GstElement* mix = gst_parse_bin_from_description(kMix, FALSE, &failure);
  if (!mix) {
    error = std::string("the speaker mixer could not be made: ") + (failure ? failure->message : "");
    if (failure) g_error_free(failure);
    return false;
  }
  gst_bin_add(GST_BIN(pipeline), mix);
  _mixer = gst_bin_get_by_name(GST_BIN(mix), "mix");
  gst_object_unref(_mixer);  // the pipeline holds it
  GstElement* out = gst_bin_get_by_name(GST_BIN(mix), "out");
  GstElement* feed = gst_bin_get_by_name(GST_BIN(_output), "feed");
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = &handOn;
  gst_app_sink_set_callbacks(GST_APP_SINK(out), &callbacks, feed, gst_object_unref);
  gst_object_unref(out);
  if (gst_element_set_state(_output, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    error = "the speaker stream would not start";
    return false;
  }
  return true;
}

void Speaker::stop() {
  _mixer = nullptr;
  if (!_output) return;
  gst_element_set_state(_output, GST_STATE_NULL);
  gst_object_unref(_output);
  _output = nullptr;
}

}  // namespace blrtc
