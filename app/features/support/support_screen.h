#pragma once
// The support report screen: a message, the address to reply to (the signed-in
// viewer's, editable), files the viewer attaches and can remove, sent by the
// given sender. A failed send keeps the text and the files and says why.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "base/observe/subscription.h"
#include "features/support/data/support_report.h"
#include "ui/editing/text_editing.h"
#include "ui/view.h"

namespace bl {

using SupportSender = std::function<base::Task<void>(SupportReport)>;

class SupportScreen : public ui::StatefulView {
 public:
  explicit SupportScreen(SupportSender send) : StatefulView(ui::Key("support-screen")), send(std::move(send)) {}
  const SupportSender send;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class SupportScreenState : public ui::State<SupportScreen> {
 public:
  void initState() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;

  bool canSend() const;
  base::Task<> sendReport();
  base::Task<> attach();
  void removeAttachment(std::size_t index);
  const std::vector<SupportAttachment>& attachments() const { return _attachments; }
  std::string message() const { return _message->text(); }

 private:
  ui::Ref form(ui::Context& cx);
  ui::Ref attachmentRow(ui::Context& cx, std::size_t index);
  ui::Ref sentFace(ui::Context& cx);

  std::unique_ptr<ui::TextEditingController> _message, _email;
  std::vector<SupportAttachment> _attachments;
  bool _busy = false;
  bool _sent = false;
  std::optional<std::string> _error;
  base::Subscriptions _changes;
  base::AliveFlag _alive;
};

// Pushes the support screen (sending with sendSupportReport) on the context's navigator; completes when it closes.
base::Task<void> openSupportScreen(ui::Context& cx);

}  // namespace bl
