#pragma once
// A support report as the support screen sends it: the viewer's message, the
// address to reply to, the app's version and the files the viewer attached,
// which are read from disk as they upload.

#include <string>
#include <vector>

#include "base/async/task.h"

namespace bl {

struct SupportAttachment {
  std::string path;
  std::string name;
};

struct SupportReport {
  std::string message;
  std::string email;
  std::vector<SupportAttachment> attachments;
};

// Posts the report to the service; throws ApiException (or the client's failure) when it was not taken.
base::Task<void> sendSupportReport(SupportReport report);

// A content type by the file name's extension, for the service's preview of the file.
std::string attachmentContentType(const std::string& name);

}  // namespace bl
