/*
 * Reads resources out of a loaded module and decodes icon groups, PNG headers, version records and
 * the pixels of an icon handle. Module supplies names, languages and bytes, while the format
 * parsers take plain byte spans and need no module. The bytes are not copied: the spans from
 * Module::Data and the values inside a VersionBlock point into the original data, so the owning
 * Module has to outlive them. Malformed input to a parser comes back as nullopt, and a lookup that
 * finds nothing gives nullopt or an empty list.
 */
#include "ResourceReading.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace resources {

// ---- ResourceName ----

const wchar_t* ResourceName::Get() const {
    // A number travels inside the pointer itself and needs no storage; a string's pointer belongs
    // to this object and is valid only while the name lives unchanged.
    if (const WORD* id = std::get_if<WORD>(&name_)) return MAKEINTRESOURCEW(*id);
    return std::get<std::wstring>(name_).c_str();
}

std::ostream& operator<<(std::ostream& out, const ResourceName& name) {
    if (const WORD* id = std::get_if<WORD>(&name.name_)) return out << *id;
    const std::wstring& s = std::get<std::wstring>(name.name_);
    return out << '"' << std::string(s.begin(), s.end()) << '"';  // resource names here are ASCII
}

namespace {

ResourceName NameOf(const wchar_t* name) {
    // The test comes first because a numeric name is no address to read from. A string is copied,
    // since the enumeration lends it only for the length of the callback.
    if (IS_INTRESOURCE(name)) return ResourceName(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
    return ResourceName(std::wstring(name));
}

}  // namespace

// ---- Module ----

Module Module::OpenAsData(const std::wstring& path) {
    // A failed load leaves a null handle, which callers see through operator bool.
    return Module(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), true);
}

// GetModuleHandleW adds no reference to the module, so the destructor must not free it.
Module Module::Current() { return Module(GetModuleHandleW(nullptr), false); }

// The source is left with a null handle, so FreeLibrary runs once however often the module is
// moved.
Module::Module(Module&& other) noexcept
    : module_(std::exchange(other.module_, nullptr)), owned_(std::exchange(other.owned_, false)) {}

Module::~Module() {
    if (module_ && owned_) FreeLibrary(module_);
}

std::vector<ResourceName> Module::Names(const wchar_t* type) const {
    std::vector<ResourceName> names;
    // The callback cannot capture, so the vector's address goes through the LONG_PTR parameter.
    // The result is ignored: a type the module lacks simply gives an empty list.
    EnumResourceNamesW(
        module_, type,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
            reinterpret_cast<std::vector<ResourceName>*>(param)->push_back(NameOf(name));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&names));
    return names;
}

std::vector<WORD> Module::Languages(const wchar_t* type, const ResourceName& name) const {
    std::vector<WORD> languages;
    EnumResourceLanguagesW(
        module_, type, name.Get(),
        [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) -> BOOL {
            reinterpret_cast<std::vector<WORD>*>(param)->push_back(language);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&languages));
    return languages;
}

std::vector<std::pair<ResourceName, WORD>> Module::NamesAndLanguages(const wchar_t* type) const {
    std::vector<std::pair<ResourceName, WORD>> found;
    // A name with two languages gives two pairs, next to each other.
    for (const ResourceName& name : Names(type))
        for (WORD language : Languages(type, name)) found.emplace_back(name, language);
    return found;
}

bool Module::Has(const wchar_t* type, const ResourceName& name) const {
    return FindResourceW(module_, name.Get(), type) != nullptr;
}

std::optional<std::span<const std::byte>> Module::Data(const wchar_t* type, const ResourceName& name,
                                                       WORD language) const {
    // The list is also empty for an unknown type or name, so this one check covers all three kinds
    // of absence.
    const auto languages = Languages(type, name);
    if (std::ranges::find(languages, language) == languages.end()) return std::nullopt;
    HRSRC info = FindResourceExW(module_, type, name.Get(), language);
    if (!info) return std::nullopt;
    // The handle and pointer refer to the mapped module, so there is nothing to release here.
    HGLOBAL loaded = LoadResource(module_, info);
    const auto* data = static_cast<const std::byte*>(loaded ? LockResource(loaded) : nullptr);
    if (!data) return std::nullopt;
    return std::span<const std::byte>(data, SizeofResource(module_, info));
}

// ---- formats ----

namespace {

// Copies the bytes because an offset need not be aligned for T. There is no bounds check; callers
// compare sizes first.
template <class T>
T Read(std::span<const std::byte> data, std::size_t offset) {
    T value;
    std::memcpy(&value, data.data() + offset, sizeof value);
    return value;
}

// PNG stores its numbers with the high byte first: 00 00 01 00 gives 256.
std::uint32_t BigEndian32(std::span<const std::byte> data, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | std::to_integer<std::uint32_t>(data[offset + i]);
    return value;
}

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
constexpr std::size_t Align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

}  // namespace

std::optional<std::vector<GroupEntry>> ParseIconGroup(std::span<const std::byte> data) {
    // GRPICONDIR: reserved, type (1 for icons), count; then 14-byte entries.
    constexpr std::size_t kHeader = 6, kEntry = 14;
    if (data.size() < kHeader || Read<WORD>(data, 0) != 0 || Read<WORD>(data, 2) != 1) return std::nullopt;
    const std::size_t count = Read<WORD>(data, 4);
    // The size must match exactly, so two entries need 6 + 2 * 14 = 34 bytes. This also keeps
    // every read in the loop within the data.
    if (data.size() != kHeader + count * kEntry) return std::nullopt;
    std::vector<GroupEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kHeader + i * kEntry;
        GroupEntry e;
        // Width and height stay as stored; the format writes 256 as 0.
        e.Width = Read<BYTE>(data, at);
        e.Height = Read<BYTE>(data, at + 1);
        e.ColorCount = Read<BYTE>(data, at + 2);
        e.Reserved = Read<BYTE>(data, at + 3);
        e.Planes = Read<WORD>(data, at + 4);
        e.BitCount = Read<WORD>(data, at + 6);
        e.BytesInRes = Read<DWORD>(data, at + 8);
        e.Id = Read<WORD>(data, at + 12);
        entries.push_back(e);
    }
    return entries;
}

std::optional<PngHeader> ParsePngHeader(std::span<const std::byte> data) {
    static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Signature, then the first chunk must be IHDR with 13 bytes of data.
    if (data.size() < 8 + 8 + 13 || std::memcmp(data.data(), kSignature, sizeof kSignature) != 0) return std::nullopt;
    // The chunk's length is at 8, its type at 12 and its data from 16 on. The 29 bytes checked
    // above cover the last read, at 25.
    if (BigEndian32(data, 8) != 13 || std::memcmp(data.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    PngHeader h;
    h.Width = BigEndian32(data, 16);
    h.Height = BigEndian32(data, 20);
    h.BitDepth = std::to_integer<int>(data[24]);
    h.ColourType = std::to_integer<int>(data[25]);
    return h;
}

namespace {

// Parses the block at `offset` within `limit` bytes of `data`.
std::optional<VersionBlock> ParseBlock(std::span<const std::byte> data, std::size_t offset, std::size_t limit) {
    // Offsets count from the start of the whole record, also in nested calls, because the
    // four-byte alignment is measured from there.
    constexpr std::size_t kHeader = 6;
    if (offset + kHeader > limit) return std::nullopt;
    const std::size_t length = Read<WORD>(data, offset);
    const std::size_t end = offset + length;
    // The length includes the header, so anything under 6 is invalid. Refusing it also guarantees
    // that the child loop below moves forward.
    if (length < kHeader || end > limit) return std::nullopt;

    VersionBlock block;
    block.ValueLength = Read<WORD>(data, offset + 2);
    block.Type = Read<WORD>(data, offset + 4);
    std::size_t at = offset + kHeader;
    for (;;) {
        if (at + 2 > end) return std::nullopt;
        const auto c = Read<wchar_t>(data, at);
        at += 2;
        if (c == L'\0') break;
        block.Key += c;
    }
    // A three-letter key ends at 6 + 4 * 2 = 14 in a block at offset 0, so its value starts at 16.
    at = Align4(at);
    const std::size_t valueBytes = block.Type == 1 ? block.ValueLength * sizeof(wchar_t) : block.ValueLength;
    if (at + valueBytes > end) return std::nullopt;
    block.Value = data.subspan(at, valueBytes);
    // Padding may carry this past the end after the last value; the loop then does not run.
    at = Align4(at + valueBytes);
    while (at < end) {
        auto child = ParseBlock(data, at, end);
        if (!child) return std::nullopt;
        // The child does not keep its total length, so it is read again from its header. A child
        // at 40 with length 30 puts the next one at 72.
        at = Align4(at + Read<WORD>(data, at));
        block.Children.push_back(std::move(*child));
    }
    return block;
}

}  // namespace

std::optional<VersionBlock> VersionBlock::Parse(std::span<const std::byte> data) {
    // Bytes after the root block are ignored.
    return ParseBlock(data, 0, data.size());
}

std::vector<std::wstring> VersionBlock::ChildKeys() const {
    std::vector<std::wstring> keys;
    for (const VersionBlock& child : Children) keys.push_back(child.Key);
    return keys;
}

// Compares case-sensitively and returns the first match. The pointer leads into Children and is
// good only while that vector is unchanged.
const VersionBlock* VersionBlock::Child(std::wstring_view key) const {
    for (const VersionBlock& child : Children)
        if (child.Key == key) return &child;
    return nullptr;
}

std::wstring VersionBlock::Text() const {
    // The length comes from the value's bytes, which may include several nulls at the end; all of
    // them are dropped below.
    std::wstring text(Value.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), Value.data(), text.size() * sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

// ---- icons ----

namespace {

// A bitmap's pixels as 32-bit rows, top-down.
std::vector<std::uint8_t> Pixels(HDC dc, HBITMAP bitmap, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height asks for the top row first; a positive one would give the bottom row
    // first.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Rows of 32-bit pixels need no padding, so a 16 by 16 bitmap takes exactly 1024 bytes.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS) != height)
        pixels.clear();
    return pixels;
}

}  // namespace

IconImage IconPixels(HICON icon) {
    IconImage image;
    ICONINFO info{};
    // A null or unreadable icon gives an image of size 0 by 0 with no pixels.
    if (!icon || !GetIconInfo(icon, &info)) return image;
    BITMAP mask{};
    GetObjectW(info.hbmMask, sizeof mask, &mask);
    image.Width = mask.bmWidth;
    // Without a colour bitmap the mask holds both halves, one above the other.
    image.Height = info.hbmColor ? mask.bmHeight : mask.bmHeight / 2;
    HDC dc = GetDC(nullptr);
    if (info.hbmColor) image.Colour = Pixels(dc, info.hbmColor, image.Width, image.Height);
    // Uses the bitmap's own height: a 32 by 32 icon without colour has a mask of 64 rows, and both
    // halves are kept.
    image.Mask = Pixels(dc, info.hbmMask, mask.bmWidth, mask.bmHeight);
    ReleaseDC(nullptr, dc);
    // GetIconInfo made these bitmaps for the caller, who must delete them or leak GDI objects.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return image;
}

}  // namespace resources
