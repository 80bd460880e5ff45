// What the window tests share: colours as the screen holds them, and the list's lines.
#pragma once

#include "TColor.h"
#include "TMemo.h"

#include <QColor>

#include <string>
#include <vector>

inline QRgb ToQRgb(TColor color) { return qRgb(GetRValue(color), GetGValue(color), GetBValue(color)); }

// The lines of a memo, as its Lines count them.
inline std::vector<std::string> LinesOf(TMemo& memo)
{
    std::vector<std::string> lines;
    lines.reserve(memo.Lines()->Count());
    for (int i = 0; i < memo.Lines()->Count(); ++i)
        lines.push_back(memo.Lines()->Strings(i));
    return lines;
}
