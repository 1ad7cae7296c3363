// Quorvin.exe's resources as built: dialog templates, string, icon, bitmap, manifest
// and version information, read from the file without running it.
#include <string>
#include <vector>

#include "quorvin_under_test.h"
#include "quorvin_version.h"

namespace {

// One control, either read from a template or expected in one. x, y, cx and cy are in dialog
// units, and a class or text given by ordinal reads as "#n".
struct TemplateItem {
  DWORD style, exStyle;
  short x, y, cx, cy;
  int id;
  std::wstring kind, text;
};

// The zero defaults mean that a template which fails the header test reads as all zeros with no
// items, so CheckTemplate's checks fail on it.
struct DialogTemplate {
  DWORD style = 0, exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  std::wstring caption, face;
  WORD pointSize = 0, weight = 0;
  BYTE italic = 0, charset = 0;
  std::vector<TemplateItem> items;
};

// Reads a DLGTEMPLATEEX. A name or class given by ordinal reads as "#<n>"; the
// predefined classes read by name.
class TemplateReader {
 public:
  // No size is kept, so every read follows the template's own counts and lengths.
  explicit TemplateReader(const BYTE* data) : m_data(data) {}

  DialogTemplate Read() {
    DialogTemplate dialog;
    // A DLGTEMPLATEEX starts with version 1 and then 0xFFFF. `||` stops after a wrong first word,
    // and any mismatch yields the empty template.
    if (Word() != 1 || Word() != 0xFFFF) return dialog;
    Dword();  // help id
    dialog.exStyle = Dword();
    dialog.style = Dword();
    // The item count comes before the rectangle and bounds the item loop below.
    WORD count = Word();
    dialog.x = Short(), dialog.y = Short(), dialog.cx = Short(), dialog.cy = Short();
    NameOrOrdinal();  // menu
    NameOrOrdinal();  // class
    dialog.caption = String();
    // The font fields exist only with DS_SETFONT, in this order: point size, weight, italic byte,
    // charset byte, face name.
    if (dialog.style & DS_SETFONT) {
      dialog.pointSize = Word();
      dialog.weight = Word();
      dialog.italic = m_data[m_at++];
      dialog.charset = m_data[m_at++];
      dialog.face = String();
    }
    for (WORD i = 0; i < count; ++i) {
      // Each item starts on a DWORD boundary, so m_at is rounded up: 42 becomes 44, and 44 stays
      // 44.
      m_at = (m_at + 3) & ~size_t(3);
      TemplateItem item;
      Dword();  // help id
      item.exStyle = Dword();
      item.style = Dword();
      item.x = Short(), item.y = Short(), item.cx = Short(), item.cy = Short();
      // The id is a DWORD. Casting it to int turns 0xFFFFFFFF into -1, matching the -1 of the
      // expected label and pictures.
      item.id = static_cast<int>(Dword());
      item.kind = ClassName(NameOrOrdinal());
      // The bitmap picture's title reads "#134" this way, and the icon's reads "#128".
      item.text = NameOrOrdinal();
      // The word gives the number of creation-data bytes to skip. The next item's alignment step
      // follows it.
      m_at += Word();  // creation data
      dialog.items.push_back(item);
    }
    return dialog;
  }

 private:
  // memcpy reads the bytes without any alignment requirement.
  WORD Word() {
    WORD value;
    memcpy(&value, m_data + m_at, 2);
    m_at += 2;
    return value;
  }
  short Short() { return static_cast<short>(Word()); }
  DWORD Dword() {
    DWORD value;
    memcpy(&value, m_data + m_at, 4);
    m_at += 4;
    return value;
  }
  std::wstring String() {
    std::wstring text;
    // Reads UTF-16 units up to and including the terminating zero.
    for (WORD c = Word(); c; c = Word()) text += static_cast<wchar_t>(c);
    return text;
  }
  std::wstring NameOrOrdinal() {
    WORD first;
    // This peeks without advancing. 0xFFFF means an ordinal follows, for example FFFF 0080 gives
    // "#128"; otherwise String reads the text from this same position.
    memcpy(&first, m_data + m_at, 2);
    if (first != 0xFFFF) return String();
    m_at += 2;
    return L"#" + std::to_wstring(Word());
  }
  static std::wstring ClassName(const std::wstring& kind) {
    for (const wchar_t* name : {L"Button", L"Edit", L"Static"}) {
      // A case-insensitive match returns the canonical spelling, so "BUTTON" compares equal to
      // "Button".
      if (_wcsicmp(kind.c_str(), name) == 0) return name;
    }
    // The ordinals 0x0080, 0x0081 and 0x0082 name the predefined button, edit and static classes.
    if (kind == L"#128") return L"Button";
    if (kind == L"#129") return L"Edit";
    if (kind == L"#130") return L"Static";
    return kind;
  }

  const BYTE* m_data;
  size_t m_at = 0;
};

const BYTE* ResourceData(HMODULE module, WORD id, LPCWSTR type, DWORD* size) {
  // Only the Simplified Chinese resource (0x0804) is looked up; a resource in another language
  // gives null.
  HRSRC found = FindResourceExW(module, type, MAKEINTRESOURCEW(id),
                                MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED));
  if (!found) return nullptr;
  if (size) *size = SizeofResource(module, found);
  // The pointer stays valid only while the module is loaded, so every use must come before
  // FreeLibrary.
  return static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
}

void CheckTemplate(HMODULE module, WORD id, DWORD style, DWORD exStyle, short cx, short cy,
                   const wchar_t* caption, const std::vector<TemplateItem>& items) {
  std::string name = "template " + std::to_string(id);
  const BYTE* data = ResourceData(module, id, RT_DIALOG, nullptr);
  if (!Check(data != nullptr, name + " in language 0x0804")) return;
  DialogTemplate dialog = TemplateReader(data).Read();
  CheckNumber(dialog.style, style, name + " style");
  CheckNumber(dialog.exStyle, exStyle, name + " extended style");
  // The position must be 0, 0; the main window scenario finds the window centred at run time.
  Check(dialog.x == 0 && dialog.y == 0 && dialog.cx == cx && dialog.cy == cy,
        name + " at 0, 0 with its size");
  CheckText(dialog.caption, caption, name + " caption");
  Check(dialog.pointSize == 9 && dialog.face == L"MS Shell Dlg" && dialog.weight == 0 &&
            dialog.italic == 0 && dialog.charset == DEFAULT_CHARSET,
        name + " font 9 point MS Shell Dlg, character set 1");
  // A count mismatch stops the per-item comparison, because indexing dialog.items by the expected
  // count could run past its end.
  if (!CheckNumber(static_cast<long long>(dialog.items.size()),
                   static_cast<long long>(items.size()), name + " control count")) {
    return;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    const TemplateItem& want = items[i];
    const TemplateItem& got = dialog.items[i];
    std::string item = name + " control #" + std::to_string(i + 1);
    CheckNumber(got.id, want.id, item + " id");
    CheckText(got.kind, want.kind, item + " kind");
    CheckNumber(got.style, want.style, item + " style");
    CheckNumber(got.exStyle, 0, item + " extended style");
    Check(got.x == want.x && got.y == want.y && got.cx == want.cx && got.cy == want.cy,
          item + " position and size");
    CheckText(got.text, want.text, item + " text");
  }
}

std::wstring VersionString(const std::vector<BYTE>& info, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  // This is the string block for language 0x0804 and code page 1200, the pair that the Translation
  // check expects.
  std::wstring path = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
  if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || !value) return L"<none>";
  return static_cast<const wchar_t*>(value);
}

}  // namespace

DRIVER_SCENARIO(Resources, "resources") {
  const std::wstring app = Option("app");
  // As a data file, the resources can be read without running any of the program's code.
  HMODULE module = LoadLibraryExW(app.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!Check(module != nullptr, "Quorvin.exe loads as data")) return;

  const DWORD child = WS_CHILD | WS_VISIBLE;
  // Items are listed in template order. The notes and the label hold "Static" in the template; the
  // texts the main window scenario sees come only after the window opens.
  CheckTemplate(module, 102, 0x90C800C8, WS_EX_APPWINDOW, 292, 179, L"Corvane Vandrel 2.0",
                {
                    {child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 17, 122, 241, 14, 1000,
                     L"Edit", L""},
                    {child | WS_TABSTOP, 0, 124, 144, 43, 17, 1002, L"Button", L"生成文件"},
                    {child | WS_GROUP | SS_LEFT, 0, 17, 46, 259, 17, 1003, L"Static", L"Static"},
                    {child | WS_TABSTOP, 0, 258, 122, 17, 14, 1004, L"Button", L"..."},
                    {child | WS_GROUP | SS_LEFT, 0, 17, 72, 259, 17, 1005, L"Static", L"Static"},
                    {child | WS_GROUP | SS_LEFT, 0, 17, 109, 101, 12, -1, L"Static", L"Static"},
                    {child | SS_BITMAP, 0, 205, 0, 86, 27, -1, L"Static", L"#134"},
                });
  CheckTemplate(module, 100, 0x80C800C8, 0, 170, 62, L"关于 Quorvin",
                {
                    {child | SS_ICON, 0, 14, 14, 21, 20, -1, L"Static", L"#128"},
                    {child | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 113, 41, 50, 14, IDOK,
                     L"Button", L"确定"},
                });

  wchar_t text[64] = {};
  // LoadStringW truncates at 64 characters, which is room enough for the expected text.
  LoadStringW(module, 101, text, 64);
  CheckText(text, L"关于 Quorvin(&A)...", "string 101");

  // Icon 128: one image, 32 x 32, 32 bits per pixel.
  const BYTE* group = ResourceData(module, 128, RT_GROUP_ICON, nullptr);
  if (Check(group != nullptr, "icon 128")) {
    // A group icon directory has its image count at offset 4 and entries from offset 6. In each
    // entry, byte 0 is the width, byte 1 the height, and the word at offset 6 the bit count.
    WORD count = *reinterpret_cast<const WORD*>(group + 4);
    const BYTE* entry = group + 6;
    CheckNumber(count, 1, "icon 128 holds one image");
    Check(entry[0] == 32 && entry[1] == 32, "icon 128 is 32 x 32");
    CheckNumber(*reinterpret_cast<const WORD*>(entry + 6), 32, "icon 128 bits per pixel");
  }
  // Bitmap 134: 150 x 47, 24 bits per pixel.
  const BYTE* bitmap = ResourceData(module, 134, RT_BITMAP, nullptr);
  if (Check(bitmap != nullptr, "bitmap 134")) {
    BITMAPINFOHEADER header;
    // RT_BITMAP data begins with the BITMAPINFOHEADER, with no file header before it.
    memcpy(&header, bitmap, sizeof(header));
    Check(header.biWidth == 150 && header.biHeight == 47 && header.biBitCount == 24,
          "bitmap 134 is 150 x 47, 24 bits per pixel");
  }

  DWORD size = 0;
  const BYTE* manifestData = ResourceData(module, 1, RT_MANIFEST, &size);
  if (Check(manifestData != nullptr, "manifest")) {
    // The manifest bytes are not terminated, so the string takes the resource's size.
    std::string manifest(reinterpret_cast<const char*>(manifestData), size);
    // These are plain substring searches, so attribute order and spacing must match exactly.
    for (const char* part : {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                             "processorArchitecture=\"amd64\" publicKeyToken=\"6595b64144ccf1df\"",
                             "level=\"asInvoker\" uiAccess=\"false\"", ">true</dpiAware>"}) {
      Check(manifest.find(part) != std::string::npos, std::string("manifest has ") + part);
    }
  }
  // This comes after the last use of a resource pointer. The version information is read from the
  // file through a separate API.
  FreeLibrary(module);

  DWORD ignored = 0;
  // A size of 0 on failure leaves `info` empty, and that case fails the check before
  // GetFileVersionInfoW runs.
  std::vector<BYTE> info(GetFileVersionInfoSizeW(app.c_str(), &ignored));
  if (!Check(!info.empty() &&
                 GetFileVersionInfoW(app.c_str(), 0, static_cast<DWORD>(info.size()), info.data()),
             "version information")) {
    return;
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length);
  // The configured project version, as the build gave it to the resource.
  constexpr DWORD kVersion[] = {QUORVIN_VERSION_COMMAS};
  // Four parts a, b, c, d pack as a<<16|b and c<<16|d: parts 1, 2, 3, 4 give 0x00010002 and
  // 0x00030004.
  const DWORD versionMS = kVersion[0] << 16 | kVersion[1];
  const DWORD versionLS = kVersion[2] << 16 | kVersion[3];
  const std::string versionText = QUORVIN_VERSION_TEXT;
  // Each char becomes one wchar_t, which holds only for plain ASCII text.
  const std::wstring wideVersion(versionText.begin(), versionText.end());
  if (Check(fixed != nullptr, "fixed version part")) {
    Check(fixed->dwFileVersionMS == versionMS && fixed->dwFileVersionLS == versionLS &&
              fixed->dwProductVersionMS == versionMS && fixed->dwProductVersionLS == versionLS,
          "file and product version " + versionText);
    CheckNumber(fixed->dwFileFlags, 0, "no flags");
    CheckNumber(fixed->dwFileOS, 0x40004, "operating system 0x40004");
    CheckNumber(fixed->dwFileType, VFT_APP, "file type application");
  }
  DWORD* translation = nullptr;
  VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                 &length);
  // Translation holds DWORD pairs, with the language in the low word and the code page in the high
  // word; `length >= 4` ensures at least one pair was read.
  Check(
      translation && length >= 4 && LOWORD(*translation) == 0x0804 && HIWORD(*translation) == 1200,
      "strings for language 0x0804, code page 1200");
  struct {
    const wchar_t* name;
    const wchar_t* value;
  } const strings[] = {{L"FileDescription", L"Quorvin"},
                       {L"FileVersion", wideVersion.c_str()},
                       {L"ProductVersion", wideVersion.c_str()},
                       {L"InternalName", L"Quorvin.exe"},
                       {L"OriginalFilename", L"Quorvin.exe"}};
  // The entries point into wideVersion, which outlives this loop.
  for (const auto& string : strings) {
    CheckText(VersionString(info, string.name), string.value, "version " + Utf8(string.name));
  }
}
