#include "support/created_names.h"

#include "base/path.h"
#include "base/utf.h"
#include "support/fixtures.h"

namespace testing_support {

using namespace setup;

CreatedNames::CreatedNames(const std::string& folder)
    : dir_(CreateFileW(utf16_from_utf8(folder).c_str(), FILE_LIST_DIRECTORY,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr)),
      event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      folder_(folder) {
  overlapped_.hEvent = event_.get();
  arm();
}

CreatedNames::~CreatedNames() {
  // The system writes into the buffer until the read is cancelled and done.
  if (armed_) {
    CancelIoEx(dir_.get(), &overlapped_);
    DWORD ignored = 0;
    GetOverlappedResult(dir_.get(), &overlapped_, &ignored, TRUE);
  }
}

bool CreatedNames::saw(const std::string& path) {
  for (;;) {
    if (seen(path)) return true;
    if (!armed_ || WaitForSingleObject(event_.get(), 200) != WAIT_OBJECT_0) return false;
    collect();
  }
}

void CreatedNames::arm() {
  if (!dir_ || !event_) return;
  ResetEvent(event_.get());
  armed_ = ReadDirectoryChangesW(dir_.get(), buffer_, sizeof buffer_, TRUE,
                                 FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME, nullptr, &overlapped_,
                                 nullptr);
}

void CreatedNames::collect() {
  DWORD bytes = 0;
  armed_ = false;
  if (!GetOverlappedResult(dir_.get(), &overlapped_, &bytes, FALSE)) return;
  overflowed_ = overflowed_ || bytes == 0;
  for (DWORD at = 0; bytes != 0 && at < bytes;) {
    const auto* entry = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer_ + at);
    if (entry->Action == FILE_ACTION_ADDED || entry->Action == FILE_ACTION_RENAMED_NEW_NAME) {
      const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      created_.push_back(join_path(folder_, utf8_from_utf16(name)));
    }
    if (entry->NextEntryOffset == 0) break;
    at += entry->NextEntryOffset;
  }
  arm();
}

bool CreatedNames::seen(const std::string& path) const {
  if (overflowed_) return true;
  for (const auto& name : created_) {
    if (same_path(name, path)) return true;
  }
  return false;
}

std::string nearest_existing_folder(std::string_view path) {
  for (auto parent = parent_folder(path); parent; parent = parent_folder(*parent)) {
    if (exists(*parent)) return std::string(*parent);
  }
  return std::string(path);
}

}  // namespace testing_support
