#pragma once
// The fonts the report tests print with: the program's defaults for the style ("ラベルデフォルト
// セット"), turned upright for a style written vertically, as the designer turns them.

#include "style/style_fonts.h"
#include "style/style_record.h"

#include <optional>

inline ItemFonts ReportTestFonts(const EnvelopeStyleRecord &style)
{
    ItemFonts fonts = LoadItemFonts(std::nullopt, style.HoriVerti, {}).fonts;
    ApplyDefaultFonts(fonts, style);
    if (IsVerticalWriting(style.HoriVerti)) {
        for (ItemFont &font : fonts)
            font.orientation = VerticalOrientation;
    }
    return fonts;
}
