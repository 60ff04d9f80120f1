#pragma once
// Reading a program's resources back as Windows reads them: through the module's resource
// directory, and by the formats Windows defines for icon groups and version records. The one
// way the Wine tests look into a program's resources: its declarations, the icon it shows,
// the form description it starts from, the icon group the installed copy offers the shell.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "shared/Utf16.h"
#include "shared/WinePath.h"

namespace resources {

using winepath::WinePath;
using utf16::Widen;

inline constexpr WORD kUsEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// A resource's name: a number or a string, as the resource directory keeps it.
class ResourceName {
public:
    explicit ResourceName(WORD id) : name_(id) {}
    explicit ResourceName(std::wstring name) : name_(std::move(name)) {}
    // What the resource functions take: MAKEINTRESOURCE for numbers.
    const wchar_t* Get() const;
    friend auto operator<=>(const ResourceName&, const ResourceName&) = default;
    friend bool operator==(const ResourceName&, const ResourceName&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ResourceName& name);

private:
    std::variant<WORD, std::wstring> name_;
};

// A program file mapped as data, so that nothing of it runs.
class Module {
public:
    static Module OpenAsData(const std::wstring& path);
    // The program this code runs in.
    static Module Current();
    Module(Module&& other) noexcept;
    Module& operator=(Module&&) = delete;
    ~Module();

    explicit operator bool() const { return module_ != nullptr; }
    HMODULE Get() const { return module_; }

    // In the directory's order, which is the order the shell takes them in. Types are the
    // wide MAKEINTRESOURCEW forms, whether or not the caller is built for UNICODE.
    std::vector<ResourceName> Names(const wchar_t* type) const;
    std::vector<WORD> Languages(const wchar_t* type, const ResourceName& name) const;
    // Every name of the type with each of its languages.
    std::vector<std::pair<ResourceName, WORD>> NamesAndLanguages(const wchar_t* type) const;
    // Whether a lookup by name finds it in some language, as the program's own FindResourceW
    // does (string names regardless of case).
    bool Has(const wchar_t* type, const ResourceName& name) const;
    // The resource's bytes in exactly that language: FindResourceExW would otherwise fall
    // back to another language without saying so.
    std::optional<std::span<const std::byte>> Data(const wchar_t* type, const ResourceName& name, WORD language) const;

private:
    Module(HMODULE module, bool owned) : module_(module), owned_(owned) {}
    HMODULE module_ = nullptr;
    bool owned_ = false;
};

// One image of an icon group (GRPICONDIRENTRY).
struct GroupEntry {
    BYTE Width = 0, Height = 0, ColorCount = 0, Reserved = 0;
    WORD Planes = 0, BitCount = 0;
    DWORD BytesInRes = 0;
    WORD Id = 0;
};
// The entries of an RT_GROUP_ICON resource, in order; nothing if it is not an icon group.
std::optional<std::vector<GroupEntry>> ParseIconGroup(std::span<const std::byte> data);

struct PngHeader {
    std::uint32_t Width = 0, Height = 0;
    int BitDepth = 0, ColourType = 0;
};
// The PNG signature and IHDR chunk, if the data starts with them.
std::optional<PngHeader> ParsePngHeader(std::span<const std::byte> data);

// One block of a version record (VS_VERSIONINFO, StringFileInfo, a string table, a String,
// VarFileInfo, a Var): a key, a value and child blocks, each aligned to four bytes.
struct VersionBlock {
    std::wstring Key;
    WORD ValueLength = 0;  // characters for text, bytes otherwise
    WORD Type = 0;         // 1: text, 0: binary
    std::span<const std::byte> Value;
    std::vector<VersionBlock> Children;

    // Nothing if a block's length does not fit in its parent's or its key is not terminated.
    static std::optional<VersionBlock> Parse(std::span<const std::byte> data);
    std::vector<std::wstring> ChildKeys() const;
    const VersionBlock* Child(std::wstring_view key) const;
    // A text value without its terminating null.
    std::wstring Text() const;
};

// An icon's pixels as Windows draws them: 32-bit BGRA rows top-down, and the AND mask.
struct IconImage {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Colour;
    std::vector<std::uint8_t> Mask;
    friend bool operator==(const IconImage&, const IconImage&) = default;
};
IconImage IconPixels(HICON icon);

}  // namespace resources
