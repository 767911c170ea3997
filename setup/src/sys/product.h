// The product's names: files, folders, registry key and kernel objects that
// the installer, the uninstaller, its clean-up copy and the installed
// application all agree on. Every module takes its names from here.
#pragma once

#include <string_view>

#include "velmora_version.h"  // generated from the build's VELMORA_VERSION

namespace setup {

inline constexpr std::string_view PRODUCT_NAME = "Velmora DPS Meter";
inline constexpr std::string_view DISPLAY_NAME = "Velmora DPS Meter by Orvik";
inline constexpr std::string_view PUBLISHER = "Orvik";
inline constexpr std::string_view SHORTCUT_FILE = "Velmora DPS Meter by Orvik.lnk";
inline constexpr std::string_view APP_EXE = "velmora-dps-meter.exe";
inline constexpr std::string_view UNINSTALLER_EXE = "uninstall.exe";
inline constexpr std::string_view SETTINGS_FILE = "options.ini";
inline constexpr std::string_view NEW_FILE_EXTENSION = "exe.new";
inline constexpr std::string_view PAYLOAD_VERSION = VELMORA_VERSION_TEXT;
inline constexpr std::string_view UNINSTALL_KEY =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VelmoraDpsMeter";
inline constexpr std::string_view QUIT_EVENT = "Local\\VelmoraDpsMeterByOrvik.Quit";
inline constexpr std::string_view INSTANCE_MUTEX = "Local\\VelmoraDpsMeterByOrvik.SingleInstance";
// The setup program's own kernel objects, never the application's: one
// install or uninstall at a time, and one window at a time, per logon.
inline constexpr std::string_view SETUP_TRANSACTION_MUTEX = "Local\\VelmoraDpsMeterByOrvik.Setup.Transaction";
inline constexpr std::string_view SETUP_WINDOW_MUTEX = "Local\\VelmoraDpsMeterByOrvik.Setup.Window";
inline constexpr std::string_view TEMP_COPY_PREFIX = "VelmoraDpsMeter-uninstall-";
inline constexpr std::string_view PROGRAMS_SUBDIR = "Programs";
inline constexpr std::string_view PRODUCT_URL = "https://velmora.orvik.games/velmora-dps-meter/";

// Wide forms for the stand-in application, which is built without the
// setup program's text helpers.
inline constexpr const wchar_t* QUIT_EVENT_W = L"Local\\VelmoraDpsMeterByOrvik.Quit";
inline constexpr const wchar_t* INSTANCE_MUTEX_W = L"Local\\VelmoraDpsMeterByOrvik.SingleInstance";

}  // namespace setup
