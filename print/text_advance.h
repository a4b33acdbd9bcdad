#pragma once
// The width of a line of any length. Qt adds up a line's advances in 26.6 fixed point, which
// wraps past about 33 million pixels (a 170,000-character line at the report's 1200 dpi), so a
// long line would measure short or even negative.

#include <QFontMetricsF>
#include <QString>

// The advance of text in metrics' font, added up in double over pieces short enough never to wrap.
qreal TextAdvance(const QFontMetricsF &metrics, const QString &text);
