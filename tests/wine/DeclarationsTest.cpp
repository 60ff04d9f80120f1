// What AnchorForm.exe declares to Windows, read back from the built file the way Windows and
// Explorer read it: through the resource and version functions, not through the script that
// wrote it. Wine makes every program aware of per-monitor density with or without a manifest,
// and shows no file properties, so the resources' content is the only proof of what Windows
// will be told.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "ResourceReading.h"
#include "XmlDocument.h"

using namespace resources;
using xml::Element;
using xml::ParseXml;

namespace {

// ---- the program file ----

// The program, mapped as data: nothing of it runs, and its resources are read as Explorer
// reads them.
const Module& Program() {
    // Being local and static, the module is opened at the first call and then shared by every test
    // in the process. A failed open is kept as well and not tried again, so the fixture below
    // checks the result before each test.
    static const Module program = Module::OpenAsData(WinePath(ANCHORFORM_EXE));
    return program;
}

// Base of the fixtures that read the built program. A fatal failure in SetUp keeps GoogleTest from
// running the test's body, so the bodies can use Program() without testing it again. Manifest and
// Version override SetUp and have to call this one first.
class Declarations : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Program()) << "cannot open " << ANCHORFORM_EXE; }
};


// ---- one manifest, and what it says ----

constexpr char kAsmV1[] = "urn:schemas-microsoft-com:asm.v1";
// The tests compare child elements as "{namespace}name", so an element with the right name in the
// wrong one of these namespaces counts as a different element and fails.
constexpr char kAsmV3[] = "urn:schemas-microsoft-com:asm.v3";
constexpr char kCompatibility[] = "urn:schemas-microsoft-com:compatibility.v1";
constexpr char kWindowsSettings2005[] = "http://schemas.microsoft.com/SMI/2005/WindowsSettings";

// The whole list is compared, so a second id fails, and so does the same id in a second language.
TEST_F(Declarations, CarriesExactlyOneManifestAsIdOneInUsEnglish) {
    // A second one (the toolchain's default, say) would leave it to the loader which applies.
    const std::vector<std::pair<ResourceName, WORD>> expected{{ResourceName(1), kUsEnglish}};
    EXPECT_EQ(Program().NamesAndLanguages(RT_MANIFEST), expected);
}

// Parses the manifest afresh for each test and keeps it in two forms: the raw text, for what a
// parser would swallow, such as the XML declaration and the encoding, and the element tree for
// everything else.
class Manifest : public Declarations {
protected:
    void SetUp() override {
        Declarations::SetUp();
        const auto data = Program().Data(RT_MANIFEST, ResourceName(1), kUsEnglish);
        ASSERT_TRUE(data) << "no manifest 1 in US English";
        // Resource data has a length and no promised terminator, so the text is built from pointer
        // and size. Nothing is trimmed: a byte-order mark would stay at the front and fail the
        // test of the declaration.
        text_.assign(reinterpret_cast<const char*>(data->data()), data->size());
        std::string error;
        auto root = ParseXml(text_, error);
        ASSERT_TRUE(root) << "the manifest is not well-formed XML: " << error << "\n" << text_;
        root_ = std::move(*root);
    }

    // The one element at the end of a path of (namespace, name) steps from the root, failing
    // the test when a step is missing or repeated.
    const Element* Path(std::initializer_list<std::pair<const char*, const char*>> steps) {
        // The walk begins at the root itself, so the root is not one of the steps. "assembly"
        // below only begins the failure message, as in "assembly/application/windowsSettings"; the
        // root's real name is checked by a test of its own. The result points into root_ and lives
        // as long as the fixture.
        const Element* at = &root_;
        std::string where = "assembly";
        for (const auto& [ns, name] : steps) {
            where += std::string("/") + name;
            const auto found = at->All(ns, name);
            // ASSERT_ macros can't be used here, since they return nothing and this method returns
            // a pointer. The failure is therefore recorded with EXPECT_, the walk stops with null,
            // and each caller asserts the result before using it.
            EXPECT_EQ(found.size(), 1u) << where << " in {" << ns << "}";
            if (found.size() != 1) return nullptr;
            at = found.front();
        }
        return at;
    }

    std::string text_;
    Element root_;
};

TEST_F(Manifest, IsAStandaloneUtf8DocumentOfTheAssemblySchema) {
    // The loader reads the declaration itself: no byte-order mark, UTF-8, standalone.
    EXPECT_TRUE(text_.starts_with(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"))
        << text_.substr(0, 80);
    // With no output buffer the call only counts the characters needed. MB_ERR_INVALID_CHARS makes
    // it return 0 at the first malformed sequence; without that flag, bad bytes would be replaced
    // and the check would pass.
    EXPECT_GT(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text_.data(), static_cast<int>(text_.size()),
                                  nullptr, 0),
              0)
        << "not valid UTF-8";
    EXPECT_EQ(root_.Namespace, kAsmV1);
    EXPECT_EQ(root_.Name, "assembly");
    // Comparing the complete map also rejects any attribute beyond the expected one.
    EXPECT_EQ(root_.Attributes, (std::map<std::string, std::string>{{"manifestVersion", "1.0"}}));
}

TEST_F(Manifest, SaysNothingButItsFourDeclarations) {
    auto names = root_.ChildNames();
    // The order of these elements is of no concern, so they are sorted, and the expected list has
    // to stay in sorted order too. Sorting keeps duplicates, so a repeated declaration still
    // fails.
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "{urn:schemas-microsoft-com:asm.v1}dependency",
                         "{urn:schemas-microsoft-com:asm.v3}application",
                         "{urn:schemas-microsoft-com:asm.v3}trustInfo",
                         "{urn:schemas-microsoft-com:compatibility.v1}compatibility",
                     }));
}

TEST_F(Manifest, DeclaresPerMonitorDensityAwareness) {
    // Only this namespace makes Windows read dpiAware; "True/PM" is per-monitor awareness
    // that Windows 8.1 and later honour, while older ones read plain "True".
    const Element* settings = Path({{kAsmV3, "application"}, {kAsmV3, "windowsSettings"}});
    ASSERT_TRUE(settings);
    // The list of children is checked before the element is fetched, so another setting beside
    // dpiAware fails here, even one from a different namespace.
    EXPECT_EQ(settings->ChildNames(), (std::vector<std::string>{std::string("{") + kWindowsSettings2005 + "}dpiAware"}));
    const auto aware = settings->All(kWindowsSettings2005, "dpiAware");
    ASSERT_EQ(aware.size(), 1u);
    EXPECT_EQ(aware.front()->Text, "True/PM");
    EXPECT_TRUE(aware.front()->Attributes.empty());
    EXPECT_TRUE(aware.front()->Children.empty());
}

TEST_F(Manifest, DependsOnCommonControlsSix) {
    // Two walks: this one stops at the parent to prove that it has a single child, the next goes
    // on to that child for its attributes.
    const Element* dependent = Path({{kAsmV1, "dependency"}, {kAsmV1, "dependentAssembly"}});
    ASSERT_TRUE(dependent);
    EXPECT_EQ(dependent->ChildNames(), (std::vector<std::string>{std::string("{") + kAsmV1 + "}assemblyIdentity"}));
    const Element* identity = Path({{kAsmV1, "dependency"}, {kAsmV1, "dependentAssembly"}, {kAsmV1, "assemblyIdentity"}});
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->Attributes, (std::map<std::string, std::string>{
                                        {"type", "win32"},
                                        {"name", "Microsoft.Windows.Common-Controls"},
                                        {"version", "6.0.0.0"},
                                        {"processorArchitecture", "*"},
                                        {"publicKeyToken", "6595b64144ccf1df"},
                                        {"language", "*"},
                                    }));
}

TEST_F(Manifest, RunsAsTheUserWhoStartsIt) {
    const Element* privileges = Path({{kAsmV3, "trustInfo"}, {kAsmV3, "security"}, {kAsmV3, "requestedPrivileges"}});
    ASSERT_TRUE(privileges);
    EXPECT_EQ(privileges->ChildNames(),
              (std::vector<std::string>{std::string("{") + kAsmV3 + "}requestedExecutionLevel"}));
    const auto level = privileges->All(kAsmV3, "requestedExecutionLevel");
    ASSERT_EQ(level.size(), 1u);
    EXPECT_EQ(level.front()->Attributes,
              (std::map<std::string, std::string>{{"level", "asInvoker"}, {"uiAccess", "false"}}));
}

TEST_F(Manifest, NamesEverySupportedWindowsFromVistaToTenInOrder) {
    const Element* application = Path({{kCompatibility, "compatibility"}, {kCompatibility, "application"}});
    ASSERT_TRUE(application);
    std::vector<std::string> ids;
    for (const Element& child : application->Children) {
        // Each child is checked by full name, so a foreign element is reported here instead of
        // being passed over. The ids are collected in document order and, unlike the root's
        // children, not sorted, so a changed order fails.
        EXPECT_EQ("{" + child.Namespace + "}" + child.Name, std::string("{") + kCompatibility + "}supportedOS");
        EXPECT_EQ(child.Attributes.size(), 1u) << child.Name;
        // A missing Id becomes an empty string, which shows up as a mismatch in the list below;
        // at() alone would throw and end the test early.
        ids.push_back(child.Attributes.contains("Id") ? child.Attributes.at("Id") : "");
    }
    EXPECT_EQ(ids, (std::vector<std::string>{
                       "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
                       "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
                       "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
                       "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
                       "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
                   }));
}

// ---- the version record ----

// The build's one version number, "major.minor.patch.tweak", as four numbers.
std::vector<WORD> ProjectVersion() {
    std::vector<WORD> parts;
    std::string_view rest = ANCHORFORM_VERSION;
    while (!rest.empty()) {
        const auto dot = rest.find('.');
        // At the last part `dot` is npos, and substr(0, npos) then takes all that remains.
        parts.push_back(static_cast<WORD>(std::stoi(std::string(rest.substr(0, dot)))));
        rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    }
    return parts;
}

TEST_F(Declarations, CarriesOneVersionRecordAsIdOneInUsEnglish) {
    const std::vector<std::pair<ResourceName, WORD>> expected{{ResourceName(1), kUsEnglish}};
    EXPECT_EQ(Program().NamesAndLanguages(RT_VERSION), expected);
}

// Reads the version record through the version functions, from the file's path and not from the
// module that Program() maps. The spans Query returns point into info_, so they hold only while
// the fixture lives and info_ is not resized.
class Version : public Declarations {
protected:
    void SetUp() override {
        Declarations::SetUp();
        const std::wstring path = WinePath(ANCHORFORM_EXE);
        DWORD unused = 0;
        // The usual pair of calls: the first gives the size of the buffer, the second fills it.
        // The second argument is an output that Windows sets to zero and that has no further use.
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &unused);
        ASSERT_GT(size, 0u) << "no version information, error " << GetLastError();
        info_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info_.data()));
    }

    template <class T>
    std::span<const T> Query(const wchar_t* subBlock) {
        void* value = nullptr;
        UINT length = 0;
        // A block that isn't there gives an empty span. Callers see it as a wrong count or an
        // empty string, never as a null pointer to follow.
        if (!VerQueryValueW(info_.data(), subBlock, &value, &length) || !value) return {};
        // Lengths are in characters for text and in bytes for everything else.
        const std::size_t count = std::is_same_v<T, wchar_t> ? length : length / sizeof(T);
        // For example, the 52 bytes of a VS_FIXEDFILEINFO make one element, and the 4 bytes of a
        // translation make two WORDs.
        return {static_cast<const T*>(value), count};
    }
    std::wstring String(const wchar_t* subBlock) {
        // The length reported for a string includes its terminator, which would make it differ
        // from the expected text, so trailing nulls are removed. A missing string comes out empty
        // and fails the comparison.
        const auto chars = Query<wchar_t>(subBlock);
        std::wstring s(chars.begin(), chars.end());
        while (!s.empty() && s.back() == L'\0') s.pop_back();
        return s;
    }

    std::vector<std::byte> info_;
};

TEST_F(Version, FixedPartHoldsTheProjectVersionOfAnApplication) {
    const auto version = ProjectVersion();
    ASSERT_EQ(version.size(), 4u) << "the project version is " << ANCHORFORM_VERSION;
    const DWORD ms = MAKELONG(version[1], version[0]);
    const DWORD ls = MAKELONG(version[3], version[2]);

    const auto fixed = Query<VS_FIXEDFILEINFO>(L"\\");
    ASSERT_EQ(fixed.size(), 1u);
    const VS_FIXEDFILEINFO& f = fixed.front();
    // Each row holds the value found and then the value expected, so that one loop can check them
    // all and name the field that differs.
    const std::pair<const char*, std::pair<DWORD, DWORD>> fields[] = {
        {"dwSignature", {f.dwSignature, 0xFEEF04BDu}},
        {"dwStrucVersion", {f.dwStrucVersion, 0x00010000u}},
        {"dwFileVersionMS", {f.dwFileVersionMS, ms}},
        {"dwFileVersionLS", {f.dwFileVersionLS, ls}},
        {"dwProductVersionMS", {f.dwProductVersionMS, ms}},
        {"dwProductVersionLS", {f.dwProductVersionLS, ls}},
        {"dwFileFlagsMask", {f.dwFileFlagsMask, 0x3Fu}},
        {"dwFileFlags", {f.dwFileFlags, 0u}},           // not debug, not pre-release, not patched
        {"dwFileOS", {f.dwFileOS, VOS__WINDOWS32}},
        {"dwFileType", {f.dwFileType, VFT_APP}},
        {"dwFileSubtype", {f.dwFileSubtype, VFT2_UNKNOWN}},
        {"dwFileDateMS", {f.dwFileDateMS, 0u}},
        {"dwFileDateLS", {f.dwFileDateLS, 0u}},
    };
    for (const auto& [name, values] : fields)
        EXPECT_EQ(values.first, values.second) << name << std::hex << std::showbase;
}

TEST_F(Version, TranslationIsUsEnglishInTheWesternCodePage) {
    // The value is a pair of words, language and code page. Written in hexadecimal, 0x0409 and
    // 1252 (0x04E4) form the key 040904E4 under which the next tests look for the strings, so the
    // two have to change together.
    const auto translation = Query<WORD>(L"\\VarFileInfo\\Translation");
    EXPECT_EQ(std::vector<WORD>(translation.begin(), translation.end()), (std::vector<WORD>{0x0409, 1252}));
}

TEST_F(Version, StringsStateTheProjectVersion) {
    const std::wstring expected = Widen(ANCHORFORM_VERSION);
    EXPECT_EQ(String(L"\\StringFileInfo\\040904E4\\FileVersion"), expected);
    EXPECT_EQ(String(L"\\StringFileInfo\\040904E4\\ProductVersion"), expected);
}

// VerQueryValueW answers what is asked; only walking the record shows what else it holds.
TEST_F(Version, RecordHoldsOnlyTheTwoVersionStrings) {
    const auto data = Program().Data(RT_VERSION, ResourceName(1), kUsEnglish);
    ASSERT_TRUE(data);
    // Parses the raw resource into a tree of blocks. At each level the complete list of child keys
    // is compared, in order, before a child is entered, so an added string, table or block fails
    // at the level where it sits.
    const auto root = VersionBlock::Parse(*data);
    ASSERT_TRUE(root) << "the version record's blocks do not nest within their lengths";
    EXPECT_EQ(root->Key, L"VS_VERSION_INFO");
    EXPECT_EQ(root->ValueLength, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(root->ChildKeys(), (std::vector<std::wstring>{L"StringFileInfo", L"VarFileInfo"}));

    const VersionBlock* strings = root->Child(L"StringFileInfo");
    ASSERT_TRUE(strings);
    EXPECT_EQ(strings->ChildKeys(), (std::vector<std::wstring>{L"040904E4"}));
    const VersionBlock* table = strings->Child(L"040904E4");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->ChildKeys(), (std::vector<std::wstring>{L"FileVersion", L"ProductVersion"}));
    for (const VersionBlock& value : table->Children) {
        EXPECT_EQ(value.Type, 1) << "text";
        EXPECT_TRUE(value.Children.empty());
        // The key is narrowed character by character for the message only, which suits the plain
        // ASCII names expected here.
        EXPECT_EQ(value.Text(), Widen(ANCHORFORM_VERSION)) << std::string(value.Key.begin(), value.Key.end());
    }

    const VersionBlock* variables = root->Child(L"VarFileInfo");
    ASSERT_TRUE(variables);
    EXPECT_EQ(variables->ChildKeys(), (std::vector<std::wstring>{L"Translation"}));
}

// ---- the icon ----

TEST_F(Declarations, CarriesOneIconGroupNamedMainIconInUsEnglish) {
    const std::vector<std::pair<ResourceName, WORD>> expected{{ResourceName(L"MAINICON"), kUsEnglish}};
    EXPECT_EQ(Program().NamesAndLanguages(RT_GROUP_ICON), expected);
}

// What one image of the icon must be: its width and height in pixels, and whether it is stored as
// a PNG or as a bitmap.
struct IconEntry {
    int Size;
    bool Png;
};
// Small sizes as bitmaps, which every Windows draws; the large one compressed, as Vista and
// later read it.
constexpr IconEntry kIconEntries[] = {{16, false}, {24, false}, {32, false}, {48, false}, {256, true}};

// Each image is checked at three levels that must agree: its entry in the group's directory, the
// header of the image that entry points to, and the icon Windows makes from it. The entries are
// matched to kIconEntries by position, so their order counts.
TEST_F(Declarations, MainIconHoldsFiveTrueColourImagesFromSmallToLarge) {
    const auto group = Program().Data(RT_GROUP_ICON, ResourceName(L"MAINICON"), kUsEnglish);
    ASSERT_TRUE(group);
    const auto entries = ParseIconGroup(*group);
    ASSERT_TRUE(entries) << "malformed icon group of " << group->size() << " bytes";
    // This must stop the test, since the loop below uses the same index for both lists.
    ASSERT_EQ(entries->size(), std::size(kIconEntries));

    std::vector<ResourceName> images;
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const GroupEntry& entry = (*entries)[i];
        const auto [size, png] = kIconEntries[i];
        SCOPED_TRACE(testing::Message() << "entry " << i << ", " << size << " px");
        // In the directory, 0 stands for 256.
        EXPECT_EQ(entry.Width == 0 ? 256 : entry.Width, size);
        EXPECT_EQ(entry.Height == 0 ? 256 : entry.Height, size);
        EXPECT_EQ(entry.ColorCount, 0) << "true colour has no palette";
        EXPECT_EQ(entry.Planes, 1);
        EXPECT_EQ(entry.BitCount, 32);
        // Kept for the comparison after the loop, where the module's images have to be exactly
        // these.
        images.emplace_back(entry.Id);

        const auto image = Program().Data(RT_ICON, ResourceName(entry.Id), kUsEnglish);
        ASSERT_TRUE(image) << "no icon image " << entry.Id << " in US English";
        // The directory repeats the length of the image, and the two must not drift apart.
        EXPECT_EQ(image->size(), entry.BytesInRes);
        if (png) {
            const auto header = ParsePngHeader(*image);
            ASSERT_TRUE(header) << "not a PNG";
            EXPECT_EQ(header->Width, static_cast<std::uint32_t>(size));
            EXPECT_EQ(header->Height, static_cast<std::uint32_t>(size));
            EXPECT_EQ(header->BitDepth, 8);
            EXPECT_EQ(header->ColourType, 6) << "RGBA";
        } else {
            // Guards the copy below, which would otherwise read past the end of a short image.
            ASSERT_GE(image->size(), sizeof(BITMAPINFOHEADER));
            BITMAPINFOHEADER header;
            // Copied out and not cast in place, as the resource bytes carry no promise of
            // alignment.
            std::memcpy(&header, image->data(), sizeof header);
            EXPECT_EQ(header.biSize, sizeof(BITMAPINFOHEADER));
            EXPECT_EQ(header.biWidth, size);
            // An icon's bitmap stacks the colour rows and the mask rows, so its header states
            // twice the visible height: 32 for the 16 px image.
            EXPECT_EQ(header.biHeight, 2 * size) << "colour and mask";
            EXPECT_EQ(header.biPlanes, 1);
            EXPECT_EQ(header.biBitCount, 32);
            EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
            // The mask has one bit a pixel, with rows padded to whole 32-bit units. A width of 16,
            // 24 or 32 gives 4 bytes a row, and 48 gives (48 + 31) / 32 = 2 units, so 8 bytes.
            const std::size_t maskStride = static_cast<std::size_t>((size + 31) / 32 * 4);
            // Header, four bytes a pixel, then the mask. At 16 px that is 40 + 1024 + 64 = 1128
            // bytes; at 48 px it is 40 + 9216 + 384 = 9640. Missing or trailing bytes both fail.
            EXPECT_EQ(image->size(), sizeof header + static_cast<std::size_t>(size * size * 4) + maskStride * size);
        }
        // Windows must be able to make an icon of it at its own size.
        HICON icon = CreateIconFromResourceEx(reinterpret_cast<BYTE*>(const_cast<std::byte*>(image->data())),
                                              static_cast<DWORD>(image->size()), TRUE, 0x00030000, size, size,
                                              LR_DEFAULTCOLOR);
        ASSERT_TRUE(icon) << "Windows cannot read the image";
        // The pixels are read before the icon is destroyed. The test owns the handle and has to
        // release it at each turn, ahead of the checks that follow.
        const auto pixels = IconPixels(icon);
        DestroyIcon(icon);
        EXPECT_EQ(pixels.Width, size);
        EXPECT_EQ(pixels.Height, size);
    }
    // No images beyond the group's: a stray one would be a leftover of another icon.
    auto all = Program().Names(RT_ICON);
    // The module lists its images in its own order and the group in order of size, so both are
    // sorted first. Two entries that shared one image would fail here too, since its id would
    // stand twice in `images`.
    std::ranges::sort(all);
    std::ranges::sort(images);
    EXPECT_EQ(all, images);
}

}  // namespace
