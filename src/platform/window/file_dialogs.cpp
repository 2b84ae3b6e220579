#include "platform/window/file_dialogs.h"

#include <algorithm>

#include "platform/window/backend.h"
#include "platform/window/dialog.h"

namespace platform {
namespace {

std::vector<FileFilter> pairUp(const std::vector<std::u16string>& texts) {
  std::vector<FileFilter> filters;
  for (std::size_t i = 0; i + 1 < texts.size(); i += 2) filters.push_back({texts[i], texts[i + 1]});
  return filters;
}

DialogPeer* peerOf(Dialog* dialog) { return dialog ? dialog->peer() : nullptr; }

}  // namespace

std::vector<FileFilter> filtersFromZeroSeparated(const char16_t* filter) {
  std::vector<std::u16string> texts;
  if (filter) {
    for (const char16_t* text = filter; *text; text += texts.back().size() + 1) texts.emplace_back(text);
  }
  return pairUp(texts);
}

std::vector<FileFilter> filtersFromBarSeparated(const char16_t* filter) {
  std::vector<std::u16string> texts;
  if (filter) {
    std::u16string all(filter);
    std::size_t start = 0;
    for (std::size_t bar = all.find(u'|'); bar != std::u16string::npos; bar = all.find(u'|', start)) {
      texts.push_back(all.substr(start, bar - start));
      start = bar + 1;
    }
  }
  while (!texts.empty() && texts.back().empty()) texts.pop_back();
  return pairUp(texts);
}

int GetOpenFileName(OpenFileName& record) {
  WindowSystem* system = windowSystem();
  if (!system || !record.file || record.maxFile == 0) return 0;
  FileChooserRequest request;
  request.owner = peerOf(record.owner);
  request.title = record.title ? record.title : u"";
  request.filters = filtersFromZeroSeparated(record.filter);
  request.maxPathLength = record.maxFile - 1;
  const auto path = system->chooseFile(request);
  if (!path || path->size() > request.maxPathLength) return 0;
  std::copy(path->begin(), path->end(), record.file);
  record.file[path->size()] = u'\0';
  return 1;
}

FileDialog::FileDialog(bool openFile, const char16_t* defaultExtension, const char16_t* fileName, std::uint32_t flags,
                       const char16_t* filter, Dialog* parent) {
  request_.save = !openFile;
  request_.owner = peerOf(parent);
  request_.filters = filtersFromBarSeparated(filter);
  request_.defaultExtension = defaultExtension ? defaultExtension : u"";
  request_.initialName = fileName ? fileName : u"";
  request_.overwritePrompt = (flags & OFN_OVERWRITEPROMPT) != 0;
  request_.hideReadOnly = (flags & OFN_HIDEREADONLY) != 0;
}

int FileDialog::DoModal() {
  WindowSystem* system = windowSystem();
  const auto path = system ? system->chooseFile(request_) : std::nullopt;
  if (!path) return IDCANCEL;
  pathName_ = *path;
  return IDOK;
}

}  // namespace platform
