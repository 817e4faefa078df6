/*
 * Drives calls between the two ends of a Messenger and checks what the caller gets back. Handlers
 * run on the caller's stack, so most tasks are finished as soon as they are made, and now()
 * insists on that before taking the result. Cases that answer later check that the task is still
 * open, release it, and then read it the same way.
 */
#include "ui/channels/method_channel.h"

#include <gtest/gtest.h>

#include <optional>

#include "base/async/event.h"

namespace ui {
namespace {

// Runs a task that must finish without the loop (the messenger answers on the caller's stack).
template <typename T>
T now(base::Task<T> task) {
  EXPECT_TRUE(task.done());
  // Rethrows what ended the task, which is how the throw expectations see channel errors.
  return task.result();
}

TEST(MethodChannel, AnswersSuccessErrorAndNotImplementedBothWays) {
  Messenger m;
  MethodChannel host(m.host(), "brisalune/window");
  MethodChannel logic(m.logic(), "brisalune/window");
  host.setMethodCallHandler([](const MethodCall& call, MethodResult result) {
    // Returning the void call answers and leaves the handler at once, so the fallthrough to
    // notImplemented below stays unreached.
    if (call.method == "isFullscreen") return result.success(true);
    if (call.method == "dragResize") {
      if (!call.arguments.isString()) return result.error("bad-edge", "no edge", call.arguments);
      return result.success();
    }
    result.notImplemented();
  });
  EXPECT_EQ(now(logic.invokeMethod("isFullscreen")), Encodable(true));
  EXPECT_EQ(now(logic.invokeMethod("dragResize", "top")), Encodable());
  try {
    // 4 is not a string, so the handler refuses it and sends it back as the details.
    now(logic.invokeMethod("dragResize", 4));
    ADD_FAILURE() << "no error";
  } catch (const MethodError& e) {
    EXPECT_EQ(e.code(), "bad-edge");
    EXPECT_EQ(e.message(), "no edge");
    EXPECT_EQ(e.details(), Encodable(4));
  }
  EXPECT_THROW(now(logic.invokeMethod("setPlayerOpen", true)), NotImplementedError);

  // The other direction: the host calls the logic.
  std::optional<Encodable> heard;
  logic.setMethodCallHandler([&](const MethodCall& call, MethodResult result) {
    heard = call.arguments;
    result.success("closing");
  });
  EXPECT_EQ(now(host.invokeMethod("willClose")), Encodable("closing"));
  // willClose was sent without arguments, which reach the handler as a null value; an untouched
  // optional would not compare equal.
  EXPECT_EQ(heard, Encodable());
}

TEST(MethodChannel, MissingHandlerIsItsOwnError) {
  Messenger m;
  MethodChannel logic(m.logic(), "brisalune/pip");
  EXPECT_THROW(now(logic.invokeMethod("enter")), MissingHandlerError);
  // The lower-level call reports the missing handler as nullopt where invokeMethod throws.
  EXPECT_FALSE(now(logic.invokeMethodResponse("enter")).has_value());

  // A handler on the same end does not answer calls sent from that end.
  logic.setMethodCallHandler([](const MethodCall&, MethodResult r) { r.success(); });
  // A message goes to the peer's handlers, and the host end still has none.
  EXPECT_THROW(now(logic.invokeMethod("enter")), MissingHandlerError);

  // Removing a handler makes the channel missing again.
  MethodChannel host(m.host(), "brisalune/pip");
  host.setMethodCallHandler([](const MethodCall&, MethodResult r) { r.success(); });
  EXPECT_NO_THROW(now(logic.invokeMethod("enter")));
  host.setMethodCallHandler({});
  EXPECT_THROW(now(logic.invokeMethod("enter")), MissingHandlerError);
}

TEST(MethodChannel, LaterAnswersThrowsAndDroppedResults) {
  Messenger m;
  MethodChannel host(m.host(), "c");
  MethodChannel logic(m.logic(), "c");
  // Holds the result beyond its handler's return, so that the answer can be given from outside.
  std::optional<MethodResult> kept;
  host.setMethodCallHandler([&](const MethodCall& call, MethodResult result) {
    if (call.method == "later") kept = std::move(result);
    if (call.method == "throw") throw std::runtime_error("boom");
    if (call.method == "drop") return;
    if (call.method == "twice") {
      result.success(1);
      result.success(2);
    }
  });

  auto later = logic.invokeMethod("later");
  EXPECT_FALSE(later.done());
  // Answering resumes the waiting call, so the task is done when this returns.
  kept->success("done");
  EXPECT_EQ(now(std::move(later)), Encodable("done"));

  // Both leave the result unanswered: one by unwinding, the other by plain return. Its destructor
  // then sends the same error.
  for (const char* method : {"throw", "drop"}) {
    try {
      now(logic.invokeMethod(method));
      ADD_FAILURE() << method;
    } catch (const MethodError& e) {
      EXPECT_EQ(e.code(), "unanswered") << method;
    }
  }
  // The first answer uses up the reply, so the 2 is ignored.
  EXPECT_EQ(now(logic.invokeMethod("twice")), Encodable(1));
}

TEST(MethodChannel, MalformedCallsAndAnswersAreErrors) {
  Messenger m;
  MethodChannel host(m.host(), "c");
  bool called = false;
  host.setMethodCallHandler([&](const MethodCall&, MethodResult r) {
    called = true;
    r.success();
  });
  // A text tag that claims 9 bytes with one following: reading it throws in the decoder, so the
  // call is answered "malformed" before the handler is reached.
  std::optional<Bytes> answer = now(m.logic().request("c", Bytes{0x06, 0x09, 'x'}));
  ASSERT_TRUE(answer);
  MethodResponse r = StandardMethodCodec::decodeResponse(*answer);
  EXPECT_EQ(r.kind, MethodResponse::Kind::error);
  EXPECT_EQ(r.code, "malformed");
  EXPECT_FALSE(called);

  // An answer must start with the success or the error byte. 0x07 is neither, so decoding fails on
  // the caller's side.
  m.host().setHandler("raw", [](Bytes, BinaryMessenger::Reply reply) { reply(Bytes{0x07}); });
  EXPECT_THROW(now(MethodChannel(m.logic(), "raw").invokeMethod("x")), CodecError);
}

TEST(MethodChannel, AsyncHandlersAnswerWhenTheirTaskEnds) {
  Messenger m;
  MethodChannel host(m.host(), "c");
  MethodChannel logic(m.logic(), "c");
  // Outlives the handler's suspended task, which waits on it by reference.
  base::Event gate;
  logic.setAsyncMethodCallHandler([&](MethodCall call) -> base::Task<Encodable> {
    if (call.method == "willClose") {
      co_await gate.wait();
      co_return "closed";
    }
    if (call.method == "refuse") throw MethodError("no", "not now");
    if (call.method == "fail") throw std::runtime_error("broken");
    throw NotImplementedError("c", call.method);
  });
  auto close = host.invokeMethod("willClose");
  EXPECT_FALSE(close.done());
  // Resumes the handler, whose value is sent as the answer and finishes the caller's task within
  // this call.
  gate.set();
  EXPECT_EQ(now(std::move(close)), Encodable("closed"));

  try {
    now(host.invokeMethod("refuse"));
    ADD_FAILURE();
  } catch (const MethodError& e) {
    // A MethodError keeps its own code, unlike the plain exception below, which is sent as
    // "error".
    EXPECT_EQ(e.code(), "no");
  }
  try {
    now(host.invokeMethod("fail"));
    ADD_FAILURE();
  } catch (const MethodError& e) {
    EXPECT_EQ(e.code(), "error");
    EXPECT_EQ(e.message(), "broken");
  }
  EXPECT_THROW(now(host.invokeMethod("other")), NotImplementedError);
}

}  // namespace
}  // namespace ui
