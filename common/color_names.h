#pragma once
// Colours as text, the way fonts keep them in the database: a colour constant name such as
// "clBlack", or a number (decimal, or "$00BBGGRR" hex with red in the low byte).

#include <QColor>
#include <QString>

#include <optional>

// The colour a text names; letter case and surrounding blanks (the padding of a fixed-width
// column) do not matter, and an empty text is clBlack. System colour names (clBtnFace,
// clWindow, …) give the Windows default colours; clNone is a transparent colour and clDefault
// black. Any other text gives no colour.
std::optional<QColor> ColorFromName(const QString &text);
// The constant name where one of the named colours matches (clNone for a transparent or
// invalid colour), otherwise "$00BBGGRR"; ColorFromName reads either back.
QString ColorToName(const QColor &color);
