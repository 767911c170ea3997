#include "entry.h"

#include <windows.h>
#include <shellapi.h>

#include "command_line.h"
#include "sys/folders.h"
#include "sys/handles.h"

namespace setup {

std::vector<std::wstring> process_arguments() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  const UniqueLocalMemory owner(argv);
  std::vector<std::wstring> args;
  for (int i = 0; argv && i < count; ++i) args.emplace_back(argv[i]);
  return args;
}

std::uint32_t run_setup(std::span<const std::wstring> args) {
  const CommandLine cmd = parse_command_line(args.empty() ? args : args.subspan(1));
  const SetupMode mode = choose_mode(cmd, !cmd.cleanup_dir && running_as_uninstaller());
  if (std::holds_alternative<mode::Cleanup>(mode)) return EXIT_OK;
  return EXIT_FAILED;
}

}  // namespace setup
