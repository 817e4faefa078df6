/*
 * Reads one downloadable file from JSON, filling gaps from the resolution and language groups it
 * was listed under.
 */
#include "core/api/api_file.h"

#include "core/api/api_json.h"

namespace bl {

ApiFile ApiFile::fromJson(const base::Json& j, const std::string& resolutionGroup, const std::string& languageGroup) {
  ApiFile f;
  f.id = numericAt(j, "id").value_or(0);
  f.fileName = textAt(j, "file_name").value_or("");
  // The file's own label wins; the group's name is only the fallback.
  f.resolutionLabel = textAt(j, "resolution_label").value_or(resolutionGroup);
  f.fileSizeBytes = numericAt(j, "file_size_bytes").value_or(0);
  // Taken from the group alone; the file's own "languages" list is kept separately.
  f.language = languageGroup;
  f.channelId = numericAt(j, "channel_id");
  f.messageId = numericAt(j, "message_id");
  f.source = textAt(j, "source");
  f.encoderName = textAt(j, "encoder_name");
  f.isHdr = flagAt(j, "is_hdr").value_or(false);
  f.engSubtitle = flagAt(j, "eng_subtitle").value_or(false);
  f.forTv = flagAt(j, "for_tv").value_or(false);
  f.languages = textListAt(j, "languages");
  f.downloadUrl = textAt(j, "download_url");
  f.duration = numericAt(j, "duration");
  // A duration of 0 or less counts as unknown, so callers see no value.
  if (f.duration && *f.duration < 1) f.duration.reset();
  f.customLabel = trimmedTextAt(j, "custom_label");
  f.position = numericAt(j, "position").value_or(0);
  return f;
}

}  // namespace bl
