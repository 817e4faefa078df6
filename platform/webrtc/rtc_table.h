#pragma once
// The one C table between the program and libblwebrtc.so, the late-opened
// library that holds the voice room's signalling, WebRTC and audio (it links
// GStreamer and libprotobuf, which the program never maps before voice is used).
// Every callback runs on the GLib main loop; the library's media threads never
// call out directly.

#ifdef __cplusplus
extern "C" {
#endif

#define BL_RTC_TABLE_VERSION 2

typedef struct bl_rtc_room bl_rtc_room;

typedef struct {
  void* user;
  // Joined (error null) or failed (error names why; never the token).
  void (*connected)(void* user, const char* error);
  // Participants, tracks or mutes changed.
  void (*changed)(void* user);
  // A remote audio track reached this client; it stays silent until allowed
  // with room_subscribe(sid, 1).
  void (*track_arrived)(void* user, const char* identity, const char* track_sid);
  void (*reconnecting)(void* user, int on);
  // This participant's connection quality: 0 poor, 1 good, 2 excellent, 3 lost.
  void (*quality)(void* user, int quality);
  // The room ended; reason is the service's disconnect reason.
  void (*ended)(void* user, int reason);
  // A microphone switch finished: on is the state now, error null when the
  // room took it.
  void (*mic_done)(void* user, int on, const char* error);
  // The room's timers, on the program's clock (which tests drive): fire(data)
  // runs once after ms unless cancelled first; a timer that fired is gone.
  void* (*timer_add)(int ms, void (*fire)(void* data), void* data);
  void (*timer_cancel)(void* timer);
} bl_rtc_callbacks;

typedef struct {
  const char* identity;
  const char* audio_sid;  // empty without a microphone track
  int muted;
} bl_rtc_participant;

typedef struct {
  int version;
  // GStreamer up and every element the room needs present; on a worker.
  // Answers 0, or fills error with what is missing and its Debian package.
  int (*start)(char* error, int size);
  bl_rtc_room* (*room_new)(const bl_rtc_callbacks* callbacks);
  void (*room_connect)(bl_rtc_room* room, const char* url, const char* token);
  void (*room_set_mic)(bl_rtc_room* room, int on);
  int (*room_mic_on)(bl_rtc_room* room);
  // Fills up to max entries; answers how many there are. Texts stay valid until
  // the next call.
  int (*room_participants)(bl_rtc_room* room, bl_rtc_participant* out, int max);
  // Hears (on) or drops a remote track, and asks the room to match.
  void (*room_subscribe)(bl_rtc_room* room, const char* track_sid, int on);
  // Leaves; ended(CLIENT_INITIATED) follows on the loop.
  void (*room_leave)(bl_rtc_room* room);
  // Tears the pipelines down; no callback runs afterwards.
  void (*room_free)(bl_rtc_room* room);
} bl_rtc_table;

const bl_rtc_table* bl_rtc_get_table(void);

#ifdef __cplusplus
}
#endif
