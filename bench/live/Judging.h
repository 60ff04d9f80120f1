#pragma once
// How a picture of the form is judged: where it shows the memo's far corner and the button's
// right edge, against where the layout of the window's size puts them, and whether the
// margins and the memo's far corner hold a pixel no drawn form has there (unpainted).
// Pictures are in device pixels at PPI (on Wayland, 96 times the output's scale). An image
// is anything with At(x, y) giving 0xRRGGBB, and a colour no screen shows outside it.
//
// Plain C++20, no header of any platform: the X11 sampler and the Wayland one share it.

#include <cstdint>
#include <set>
#include <string>

#include "shared/Expectations.h"

using expectations::ClientSize;
using expectations::FormLayout;

// The colours a drawn form shows where the checks look, learned from the settled window.
struct Palette {
    std::uint32_t Background = 0, Memo = 0;
    std::set<std::uint32_t> NearFarCorner;  // the memo's interior, its right and bottom borders, the form
};

struct Edges {
    int MemoRight = 0, MemoBottom = 0, ButtonRight = 0;
    bool operator==(const Edges&) const = default;
};

inline Edges ExpectedEdges(const FormLayout& l) {
    return {l.Memo.Left + l.Memo.Width, l.Memo.Top + l.Memo.Height, l.Button.Left + l.Button.Width};
}

// Where the image shows the edges: the first pixel that is not the form's, looking in from
// the window's right or bottom edge along a line through the control.
template <class Image>
Edges FoundEdges(const Image& c, ClientSize size, const FormLayout& l, const Palette& p, int ppi) {
    const int memoRow = l.Memo.Top + expectations::Scale(10, ppi, 96);
    const int memoColumn = l.Memo.Left + expectations::Scale(20, ppi, 96);
    const int buttonRow = l.Button.Top + l.Button.Height / 2;
    auto fromRight = [&](int row) {
        int px = size.Width - 1;
        while (px >= 0 && c.At(px, row) == p.Background) --px;
        return px + 1;
    };
    int py = size.Height - 1;
    while (py >= 0 && c.At(memoColumn, py) == p.Background) --py;
    return {fromRight(memoRow), py + 1, fromRight(buttonRow)};
}

// Pixels no drawn form has there: in the right and bottom margins the size asks for, and in
// the memo's far corner.
template <class Image>
bool Unpainted(const Image& c, ClientSize size, const FormLayout& l, const Palette& p, int ppi) {
    const Edges e = ExpectedEdges(l);
    const int inset = expectations::Scale(8, ppi, 96);
    auto foreign = [&](int left, int top, int right, int bottom) {
        for (int py = std::max(top, 0); py < bottom; ++py)
            for (int px = std::max(left, 0); px < right; ++px)
                if (!p.NearFarCorner.contains(c.At(px, py))) return true;
        return false;
    };
    return foreign(e.MemoRight, l.Memo.Top + inset, size.Width, size.Height) ||
           foreign(l.Memo.Left + inset, e.MemoBottom, size.Width, size.Height) ||
           foreign(e.MemoRight - 2 * inset, e.MemoBottom - 2 * inset, e.MemoRight - inset / 2, e.MemoBottom - inset / 2);
}

template <class Image>
Palette Learn(const Image& c, ClientSize size, const FormLayout& l, int ppi) {
    const Edges e = ExpectedEdges(l);
    const int inset = expectations::Scale(8, ppi, 96);
    Palette p;
    p.Background = c.At(inset / 2, size.Height - inset / 2);
    p.Memo = c.At(e.MemoRight - 2 * inset, e.MemoBottom - 2 * inset);
    auto add = [&](int left, int top, int right, int bottom) {
        for (int py = top; py < bottom; ++py)
            for (int px = left; px < right; ++px) p.NearFarCorner.insert(c.At(px, py));
    };
    add(e.MemoRight - 3 * inset, l.Memo.Top + inset, size.Width, size.Height);
    add(l.Memo.Left + inset, e.MemoBottom - 3 * inset, size.Width, size.Height);
    return p;
}

inline std::string Describe(const Edges& e) {
    return "memo right " + std::to_string(e.MemoRight) + ", memo bottom " + std::to_string(e.MemoBottom) +
           ", button right " + std::to_string(e.ButtonRight);
}

