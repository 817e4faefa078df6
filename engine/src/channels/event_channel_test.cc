/*
 * Runs both ends of an event channel inside one Messenger, which delivers on the caller's stack,
 * so each expectation can follow its call directly. Heard records what reaches a listener. The
 * cases cover a normal stream, replacement and cancelling, refused listens, and a subscription
 * that outlives its messenger.
 */
#include "ui/channels/event_channel.h"

#include <gtest/gtest.h>

#include <vector>

namespace ui {
namespace {

struct Heard {
  std::vector<Encodable> events;
  std::vector<std::string> errors;
  int done = 0;

  // The callbacks hold a pointer to this object, so a Heard must be declared before the
  // subscription that uses it and must not move.
  EventChannel::Listener listener() {
    return {.onEvent = [this](const Encodable& e) { events.push_back(e); },
            .onError = [this](const ChannelError& e) { errors.push_back(e.what()); },
            .onDone = [this] { ++done; }};
  }
};

TEST(EventChannel, StreamsEventsErrorsAndTheEnd) {
  Messenger m;
  std::shared_ptr<EventSink> sink;
  std::vector<Encodable> listens;
  int cancels = 0;
  EventChannel(m.host(), "brisalune/native_video/events")
      .setStreamHandler({.onListen =
                             [&](const Encodable& args, std::shared_ptr<EventSink> s) {
                               listens.push_back(args);
                               sink = std::move(s);
                             },
                         .onCancel = [&](const Encodable&) { ++cancels; }});

  Heard heard;
  base::Subscription sub = EventChannel(m.logic(), "brisalune/native_video/events").listen(heard.listener(), 7);
  // listen has already run onListen by the time it returns, so the sink is there without any
  // waiting.
  ASSERT_TRUE(sink);
  EXPECT_EQ(listens, std::vector<Encodable>{Encodable(7)});
  sink->success(EncodableMap{{"position", 1.5}});
  // Arrives as a MethodError, whose text joins code and message: "decoder: lost frame".
  sink->error("decoder", "lost frame");
  sink->success(2);
  // Reaches onDone once and makes the sink inactive.
  sink->endOfStream();
  sink->success(3);  // after the end: not delivered
  EXPECT_EQ(heard.events, (std::vector<Encodable>{EncodableMap{{"position", 1.5}}, 2}));
  ASSERT_EQ(heard.errors.size(), 1u);
  EXPECT_EQ(heard.errors[0], "decoder: lost frame");
  EXPECT_EQ(heard.done, 1);
}

TEST(EventChannel, CancelStopsTheStreamAndANewListenReplacesTheOld) {
  Messenger m;
  std::shared_ptr<EventSink> sink;
  int cancels = 0;
  EventChannel(m.host(), "e")
      .setStreamHandler({.onListen = [&](const Encodable&, std::shared_ptr<EventSink> s) { sink = s; },
                         .onCancel = [&](const Encodable&) { ++cancels; }});
  Heard first, second;
  base::Subscription a = EventChannel(m.logic(), "e").listen(first.listener());
  // Keeps the first sink reachable, because the second listen overwrites the variable.
  auto firstSink = sink;
  base::Subscription b = EventChannel(m.logic(), "e").listen(second.listener());
  EXPECT_EQ(cancels, 1);  // the host restarted its stream for the new listener
  EXPECT_FALSE(firstSink->active());
  sink->success("x");
  // The handler of the second listen replaced the first on the logic end, so the event has one
  // receiver.
  EXPECT_TRUE(first.events.empty());
  EXPECT_EQ(second.events, std::vector<Encodable>{"x"});

  a.reset();  // the stale subscription leaves the newer listener alone
  sink->success("y");
  EXPECT_EQ(second.events.size(), 2u);
  // Still 1: the stale subscription has an older id and returns before sending "cancel".
  EXPECT_EQ(cancels, 1);

  b.reset();
  // This subscription owns the channel, so dropping it sends "cancel" and the host runs onCancel a
  // second time.
  EXPECT_EQ(cancels, 2);
  EXPECT_FALSE(sink->active());
  sink->success("z");
  EXPECT_EQ(second.events.size(), 2u);
}

TEST(EventChannel, RefusedOrUnhandledListensReachOnError) {
  Messenger m;
  Heard nobody;
  base::Subscription s1 = EventChannel(m.logic(), "brisalune/native_video/events").listen(nobody.listener());
  // No host handler is set, so the "listen" call fails with a MissingHandlerError, handed to
  // onError before listen returns.
  ASSERT_EQ(nobody.errors.size(), 1u);
  EXPECT_NE(nobody.errors[0].find("no handler"), std::string::npos);

  EventChannel(m.host(), "r").setStreamHandler({.onListen = [](const Encodable&, std::shared_ptr<EventSink>) {
    // Thrown inside onListen, this turns into an error answer to the "listen" call rather than an
    // event.
    throw MethodError("denied", "no stream");
  }});
  Heard refused;
  base::Subscription s2 = EventChannel(m.logic(), "r").listen(refused.listener());
  EXPECT_EQ(refused.errors, std::vector<std::string>{"denied: no stream"});
}

TEST(EventChannel, ASubscriptionMayBeDroppedAfterItsMessengerWent) {
  // As statics do at exit, in whatever order they were made.
  Heard heard;
  base::Subscription sub;
  {
    Messenger m;
    // With no host handler this reports an error to the listener, but the subscription still holds
    // its cleanup, which is what the case needs.
    sub = EventChannel(m.logic(), "late").listen(heard.listener());
  }
  // The messenger's lifetime has expired, so the cleanup returns before it uses the pointer.
  sub.reset();
  // Dropping a subscription is not the end of a stream, so onDone stays silent.
  EXPECT_EQ(heard.done, 0);
}

}  // namespace
}  // namespace ui
