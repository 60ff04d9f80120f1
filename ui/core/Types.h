#pragma once
// Plain value types shared by the core, the bindings and the form description.

#include <compare>
#include <cstdint>
#include <initializer_list>

namespace ui {

struct Size {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

// A control's place relative to its parent's client area; right and bottom are exclusive.
struct Rect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    constexpr std::int32_t Right() const { return Left + Width; }
    constexpr std::int32_t Bottom() const { return Top + Height; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

enum class TAnchorKind : std::uint8_t { akLeft = 0, akTop = 1, akRight = 2, akBottom = 3 };

// A set of anchor kinds in one byte, bit n for kind n.
class TAnchors {
public:
    constexpr TAnchors() = default;
    constexpr TAnchors(std::initializer_list<TAnchorKind> kinds) {
        for (TAnchorKind k : kinds) bits_ |= Bit(k);
    }
    constexpr void Include(TAnchorKind k) { bits_ |= Bit(k); }
    constexpr bool Contains(TAnchorKind k) const { return (bits_ & Bit(k)) != 0; }
    friend constexpr bool operator==(TAnchors, TAnchors) = default;

private:
    static constexpr std::uint8_t Bit(TAnchorKind k) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(k)); }
    std::uint8_t bits_ = 0;
};

using enum TAnchorKind;

// A control's anchors until they are set: it keeps its place and size, and takes no part in
// anchoring.
inline constexpr TAnchors DefaultAnchors = {akLeft, akTop};

// Colours: an RGB value, or a system colour (high byte 0xFF, low byte the system colour index).
using TColor = std::int32_t;
inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;

// A colour taken apart, as every window system takes it: a system colour by its index, or an
// RGB value (stored as 0x00BBGGRR).
struct ColorParts {
    bool System = false;
    std::uint8_t SystemIndex = 0;
    std::uint8_t Red = 0, Green = 0, Blue = 0;
};
constexpr ColorParts Decode(TColor color) {
    const auto value = static_cast<std::uint32_t>(color);
    if ((value & 0xFF000000u) == 0xFF000000u) return {true, static_cast<std::uint8_t>(value & 0xFF)};
    return {false, 0, static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
            static_cast<std::uint8_t>((value >> 16) & 0xFF)};
}

inline constexpr std::int32_t DefaultCharset = 1;

// Density at which a form description's numbers are given, unless it names another
// (PixelsPerInch).
inline constexpr int DesignDensity = 96;

}  // namespace ui
