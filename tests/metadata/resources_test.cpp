// The setup executable's resources as Windows' own icon and version
// functions read them. The built file is opened as data, the way Explorer
// reads it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/utf.h"
#include "sys/product.h"

namespace {

const std::wstring setup_exe = setup::utf16_from_utf8(SETUP_EXE_PATH);

struct DataModule {
  HMODULE module = LoadLibraryExW(setup_exe.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  DataModule() = default;
  DataModule(const DataModule&) = delete;
  DataModule& operator=(const DataModule&) = delete;
  ~DataModule() {
    if (module) FreeLibrary(module);
  }
};

struct Resource {
  const std::uint8_t* data = nullptr;
  DWORD size = 0;
};

Resource find(HMODULE module, LPCWSTR type, LPCWSTR name) {
  HRSRC info = FindResourceW(module, name, type);
  if (!info) return {};
  HGLOBAL loaded = LoadResource(module, info);
  return {static_cast<const std::uint8_t*>(LockResource(loaded)), SizeofResource(module, info)};
}

// For every size Windows asks for, it finds the image of exactly that size in
// the group, and it reads that image as a 32-bit icon.
TEST(Resources, WindowsFindsEachIconSizeInTheGroup) {
  DataModule exe;
  ASSERT_NE(exe.module, nullptr);
  const Resource group = find(exe.module, RT_GROUP_ICON, MAKEINTRESOURCEW(1));
  ASSERT_NE(group.data, nullptr);
  const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
  int expected_id = 1;
  for (int size : sizes) {
    SCOPED_TRACE(size);
    const int id = LookupIconIdFromDirectoryEx(const_cast<PBYTE>(group.data), TRUE, size, size, LR_DEFAULTCOLOR);
    EXPECT_EQ(id, expected_id++);
    const Resource image = find(exe.module, RT_ICON, MAKEINTRESOURCEW(id));
    ASSERT_NE(image.data, nullptr);
    HICON icon = CreateIconFromResourceEx(const_cast<PBYTE>(image.data), image.size, TRUE, 0x00030000, size, size,
                                          LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr);
    ICONINFO parts{};
    ASSERT_TRUE(GetIconInfo(icon, &parts));
    BITMAP colour{};
    GetObjectW(parts.hbmColor, sizeof(colour), &colour);
    EXPECT_EQ(colour.bmWidth, size);
    EXPECT_EQ(colour.bmBitsPixel, 32);
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
    DestroyIcon(icon);
  }
}

// The version block through the version API, as Explorer's properties show
// it: the Cyrillic description arrives as the same UTF-16 text.
TEST(Resources, VersionBlockReadsBackThroughTheVersionApi) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(setup_exe.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::string block(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoW(setup_exe.c_str(), 0, size, block.data()));

  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  // The binary version is the text one, PAYLOAD_VERSION ("2.9.1" gives
  // 0x00020009 0x00010000), with a fourth part of 0.
  unsigned parts[3] = {};
  ASSERT_EQ(std::sscanf(std::string(setup::PAYLOAD_VERSION).c_str(), "%u.%u.%u", &parts[0], &parts[1], &parts[2]), 3);
  EXPECT_EQ(fixed->dwFileVersionMS, parts[0] << 16 | parts[1]);
  EXPECT_EQ(fixed->dwFileVersionLS, parts[2] << 16);
  EXPECT_EQ(fixed->dwProductVersionMS, parts[0] << 16 | parts[1]);
  EXPECT_EQ(fixed->dwProductVersionLS, parts[2] << 16);

  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  const auto* translation = static_cast<const WORD*>(value);
  EXPECT_EQ(translation[0], 0x0000);
  EXPECT_EQ(translation[1], 0x04B0);

  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\000004B0\\FileDescription", &value, &length));
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)),
            L"Velmora DPS Meter by Orvik \u2014 \u0443\u0441\u0442\u0430\u043d\u043e\u0432\u043a\u0430");
}

}  // namespace
