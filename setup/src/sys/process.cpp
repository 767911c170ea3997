#include "sys/process.h"

#include <windows.h>

#include "base/argv.h"
#include "base/utf.h"
#include "sys/handles.h"
#include "sys/os_error.h"

namespace setup {

Status start_detached(std::string_view program, const std::vector<std::string>& args, std::string_view working_dir) {
  const std::wstring application = utf16_from_utf8(program);
  std::wstring command_line = utf16_from_utf8(build_command_line(program, args));
  const std::wstring dir = utf16_from_utf8(working_dir);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                      nullptr, dir.empty() ? nullptr : dir.c_str(), &startup, &info)) {
    return Status::failure(path_error(program, GetLastError()));
  }
  const UniqueHandle process(info.hProcess);
  const UniqueHandle thread(info.hThread);
  return Status::success();
}

}  // namespace setup
