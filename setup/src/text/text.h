// The window's texts and the choice of their language.
//
// All texts live in one constant table, one record per message, one UTF-8
// text per language; lookups return views into it and never allocate. The
// language follows the Windows user-interface language and is chosen once per
// run. Four messages carry one "{}" placeholder: HeadingUpdate,
// InstalledVersionNote, InstallFinished and Failed. Everything but
// detect_language is platform-free.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace setup {

// Numeric order is the column order of the message table. Values from ZhHans
// on are the CJK languages, which need a system font of their own.
enum class Lang : std::uint8_t { Ru, En, De, Fr, Es, Pl, It, Pt, Uk, ZhHans, ZhHant, Ko, Ja };
inline constexpr std::size_t LANG_COUNT = 13;

inline bool is_cjk(Lang lang) { return static_cast<std::uint8_t>(lang) >= static_cast<std::uint8_t>(Lang::ZhHans); }

enum class Msg : std::uint8_t {
  TitleSetup,
  TitleUninstall,
  HeadingInstall,
  HeadingUpdate,
  Intro,
  InstalledVersionNote,
  InstallFolder,
  Browse,
  DesktopShortcut,
  LaunchAfterInstall,
  InstallButton,
  UpdateButton,
  Cancel,
  AppRunning,
  CloseProgram,
  Installing,
  StepCopyingFiles,
  StepCreatingShortcuts,
  StepRegistering,
  Done,
  InstallFinished,
  Launch,
  Failed,
  Close,
  UninstallConfirm,
  UninstallFrom,
  DeleteUserData,
  UninstallButton,
  Uninstalling,
  UninstallFinished,
  NotInstalled,
  // Why a folder cannot be the install folder (jobs/folder_check.h), shown
  // under the folder field.
  FolderNotFullPath,
  FolderBadCharacter,
  FolderTooLong,
  FolderNeverInstall,
  FolderOthersFiles,
};
inline constexpr std::size_t MESSAGE_COUNT = 36;

inline bool is_folder_reason(Msg msg) {
  return static_cast<std::uint8_t>(msg) >= static_cast<std::uint8_t>(Msg::FolderNotFullPath);
}

struct MessageRecord {
  Msg key;  // always the record's position in the table
  std::string_view texts[LANG_COUNT];
};

extern const MessageRecord MESSAGE_TABLE[MESSAGE_COUNT];

// The text of one message in one language: a view into MESSAGE_TABLE.
inline std::string_view message_text(Msg msg, Lang lang) {
  return MESSAGE_TABLE[static_cast<std::size_t>(msg)].texts[static_cast<std::size_t>(lang)];
}

// The text with its first "{}" replaced by value; the value is inserted as is.
std::string format_message(Msg msg, Lang lang, std::string_view value);
std::string fill_placeholder(std::string_view text, std::string_view value);

// The language for a LANGID: by its primary language, Chinese by the whole
// LANGID (Taiwan, Hong Kong, Macao and "traditional" give ZhHant); English
// for everything the table does not cover.
Lang lang_from_langid(std::uint16_t langid);
// lang_from_langid(GetUserDefaultUILanguage()).
Lang detect_language();

}  // namespace setup
