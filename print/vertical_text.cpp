#include "print/vertical_text.h"

#include "print/text_advance.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <utility>

namespace {

// Japanese fonts draw the ideographic em box from 0.88 em above the baseline to 0.12 em below
// it; upright characters stand on that box and turned ones are turned about it.
constexpr qreal EmBoxAscent = 0.88;
constexpr qreal EmBoxDescent = 1.0 - EmBoxAscent;

enum class Kind {
    Upright, // stands in its cell
    Shifted, // stands in its cell, moved to the upper right
    Turned, // Latin and half-width: turned 90°, joined with its neighbours into one run
    TurnedGlyph, // a full-width sign without a vertical form: turned 90° on its own
    Line, // a hyphen: turned and drawn out into a line the full height of its cell
    Paired, // two digits side by side in one upright cell (縦中横)
    Break, // a line break: the next character starts a new column
};

struct VerticalForm
{
    char32_t ch;
    char32_t form; // Unicode presentation form for vertical text
    Kind withoutForm; // what to do when the font lacks that form
};

constexpr VerticalForm VerticalForms[] = {
    {U'、', 0xFE11, Kind::Shifted},
    {U'。', 0xFE12, Kind::Shifted},
    {U'，', 0xFE10, Kind::Shifted},
    {U'—', 0xFE31, Kind::TurnedGlyph},
    {U'―', 0xFE31, Kind::TurnedGlyph},
    {U'–', 0xFE32, Kind::TurnedGlyph},
    {U'…', 0xFE19, Kind::TurnedGlyph},
    {U'‥', 0xFE30, Kind::TurnedGlyph},
    {U'（', 0xFE35, Kind::TurnedGlyph},
    {U'）', 0xFE36, Kind::TurnedGlyph},
    {U'｛', 0xFE37, Kind::TurnedGlyph},
    {U'｝', 0xFE38, Kind::TurnedGlyph},
    {U'〔', 0xFE39, Kind::TurnedGlyph},
    {U'〕', 0xFE3A, Kind::TurnedGlyph},
    {U'【', 0xFE3B, Kind::TurnedGlyph},
    {U'】', 0xFE3C, Kind::TurnedGlyph},
    {U'《', 0xFE3D, Kind::TurnedGlyph},
    {U'》', 0xFE3E, Kind::TurnedGlyph},
    {U'〈', 0xFE3F, Kind::TurnedGlyph},
    {U'〉', 0xFE40, Kind::TurnedGlyph},
    {U'「', 0xFE41, Kind::TurnedGlyph},
    {U'」', 0xFE42, Kind::TurnedGlyph},
    {U'『', 0xFE43, Kind::TurnedGlyph},
    {U'』', 0xFE44, Kind::TurnedGlyph},
    {U'［', 0xFE47, Kind::TurnedGlyph},
    {U'］', 0xFE48, Kind::TurnedGlyph},
    {U'〖', 0xFE17, Kind::TurnedGlyph},
    {U'〗', 0xFE18, Kind::TurnedGlyph},
};

// Signs that have no vertical presentation form at all: the long vowel mark and the waves.
constexpr char32_t AlwaysTurned[] = {U'ー', U'～', U'〜'};

// Hyphens: in a vertical address "一－三" the hyphen is a line down the middle of its cell, as
// long as the cell. The ASCII hyphen-minus is one only between characters that stand upright;
// inside a turned Latin run ("A-1") it stays part of the run.
constexpr char32_t Hyphens[] = {U'－', U'‐', U'‑', U'‒', U'−'};

constexpr char32_t SmallKana[] = {
    U'ぁ',
    U'ぃ',
    U'ぅ',
    U'ぇ',
    U'ぉ',
    U'っ',
    U'ゃ',
    U'ゅ',
    U'ょ',
    U'ゎ',
    U'ゕ',
    U'ゖ',
    U'ァ',
    U'ィ',
    U'ゥ',
    U'ェ',
    U'ォ',
    U'ッ',
    U'ャ',
    U'ュ',
    U'ョ',
    U'ヮ',
    U'ヵ',
    U'ヶ',
};

// Line-start and line-end rules of Japanese typesetting (kinsoku).
constexpr char32_t NoColumnStart[] = {
    U'、',
    U'。',
    U'，',
    U'．',
    U'・',
    U'：',
    U'；',
    U'！',
    U'？',
    U'ー',
    U'）',
    U'｝',
    U'〕',
    U'】',
    U'》',
    U'〉',
    U'」',
    U'』',
    U'］',
    U'〗',
    U'ゝ',
    U'ゞ',
    U'ヽ',
    U'ヾ',
    U'々',
};
constexpr char32_t NoColumnEnd[] = {U'（', U'｛', U'〔', U'【', U'《', U'〈', U'「', U'『', U'［', U'〖'};

template <std::size_t N> bool isOneOf(char32_t ch, const char32_t (&set)[N])
{
    return std::find(std::begin(set), std::end(set), ch) != std::end(set);
}

const VerticalForm *verticalFormOf(char32_t ch)
{
    for (const auto &entry : VerticalForms) {
        if (entry.ch == ch)
            return &entry;
    }
    return nullptr;
}

bool isSmallKana(char32_t ch)
{
    return isOneOf(ch, SmallKana) || (ch >= 0x31F0 && ch <= 0x31FF); // ㇰ … ㇿ, small Ainu katakana
}

// Characters set sideways in vertical Japanese: Latin, Greek and Cyrillic letters, digits and
// ASCII signs (everything before the Hangul Jamo block) and the half-width forms.
bool isTurnedText(char32_t ch)
{
    return ch < 0x1100 || (ch >= 0xFF61 && ch <= 0xFFDC) || (ch >= 0xFFE8 && ch <= 0xFFEE);
}

bool isLineBreak(char32_t ch)
{
    return ch == U'\n' || ch == U'\r' || ch == 0x2028 || ch == 0x2029;
}

bool isFullWidthDigit(QChar ch)
{
    return ch.unicode() >= 0xFF10 && ch.unicode() <= 0xFF19;
}

// An ASCII hyphen-minus with no turned character on either side.
bool isUprightHyphen(const QString &text, int start, int end)
{
    const bool before = start > 0 && isTurnedText(text.at(start - 1).unicode());
    const bool after = end < text.size() && isTurnedText(text.at(end).unicode());
    return !before && !after;
}

// Two full-width digits standing alone ("１２" but not "１２３"), from start.
bool isDigitPair(const QString &text, int start)
{
    return start + 1 < text.size() && isFullWidthDigit(text.at(start)) && isFullWidthDigit(text.at(start + 1))
        && (start == 0 || !isFullWidthDigit(text.at(start - 1)))
        && (start + 2 == text.size() || !isFullWidthDigit(text.at(start + 2)));
}

// The full-width digits as ASCII, which are half as wide.
QString halfWidthDigits(const QString &digits)
{
    QString out = digits;
    for (QChar &ch : out)
        ch = QChar(u'0' + (ch.unicode() - 0xFF10));
    return out;
}

struct Piece
{
    QString text; // what is drawn
    int start = 0;
    int length = 0;
    char32_t ch = 0; // first character of the source grapheme
    Kind kind = Kind::Upright;
    qreal advance = 0; // along the column
    QPointF shift;
    int run = -1; // turned pieces of one run share a number
    QRectF ink; // the ink of a hyphen or a shifted sign, set horizontally on its baseline
};

char32_t firstCodePoint(const QString &s)
{
    if (s.isEmpty())
        return 0;
    if (s.size() > 1 && QChar::isHighSurrogate(s.at(0).unicode()) && QChar::isLowSurrogate(s.at(1).unicode()))
        return QChar::surrogateToUcs4(s.at(0), s.at(1));
    return s.at(0).unicode();
}

// Reflects the ink of a horizontally placed glyph through the centre of its cell: what sits at
// the lower left in horizontal text (、。，．) comes to the upper right, which is where vertical
// typesetting puts it. The move never goes down or left.
QPointF shiftToUpperRight(VerticalTextFont &font, const QRectF &ink, const QString &text, qreal em)
{
    if (ink.isEmpty())
        return {};
    const qreal inkLeft = (em - font.advance(text)) / 2 + ink.left();
    const qreal inkTop = EmBoxAscent * em + ink.top();
    const qreal dx = (em - inkLeft - ink.width()) - inkLeft;
    const qreal dy = (em - inkTop - ink.height()) - inkTop;
    return {std::max<qreal>(dx, 0), std::min<qreal>(dy, 0)};
}

// Small kana stand in the upper right of their cell: set horizontally they sit on the foot of
// the em box, centred across; set vertically they keep to the head and to the right side, as far
// from each as they stood from the foot. The move never goes down or left.
QPointF shiftSmallKana(VerticalTextFont &font, const QRectF &ink, const QString &text, qreal em)
{
    if (ink.isEmpty())
        return {};
    const qreal inkLeft = (em - font.advance(text)) / 2 + ink.left();
    const qreal inkTop = EmBoxAscent * em + ink.top();
    const qreal gap = std::max<qreal>(em - (inkTop + ink.height()), 0);
    const qreal dx = (em - gap - ink.width()) - inkLeft;
    const qreal dy = gap - inkTop;
    return {std::max<qreal>(dx, 0), std::min<qreal>(dy, 0)};
}

// The outline box of text set horizontally on its baseline at the origin, in the device units
// of em. (QFontMetricsF::tightBoundingRect stretches a box down to the baseline when the ink
// stays above it, as a hyphen's does.)
QRectF inkOf(const QFont &font, const QString &text, qreal em, qreal emWithoutDevice)
{
    QPainterPath path;
    path.addText(QPointF(0, 0), font, text);
    const QRectF box = path.boundingRect();
    const qreal scale = emWithoutDevice > 0 ? em / emWithoutDevice : 1.0;
    return {box.topLeft() * scale, box.size() * scale};
}

// One em on the device: the pixel size the font engine really uses there, so that a full-width
// glyph advances by exactly one cell.
qreal emOf(const QFont &font, const QPaintDevice *device)
{
    const QFont onDevice = device ? QFont(font, device) : font;
    const QRawFont raw = QRawFont::fromFont(onDevice);
    if (raw.isValid() && raw.pixelSize() > 0)
        return raw.pixelSize();
    if (font.pixelSize() > 0)
        return font.pixelSize();
    const qreal dpi = device ? device->logicalDpiY() : 96.0;
    return font.pointSizeF() * dpi / 72.0;
}

// The graphemes of text and how each is set; a run of turned pieces shares one number.
// Vertical forms count only when primary, the chosen face itself, has them, not a fallback face.
QList<Piece> piecesOf(const QString &text, const QRawFont &primary)
{
    QList<Piece> pieces;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    int runCount = 0;
    for (int end = graphemes.toNextBoundary(); end != -1 && start < text.size();
         start = end, end = graphemes.toNextBoundary()) {
        Piece p;
        p.start = start;
        p.length = end - start;
        p.text = text.mid(start, p.length);
        p.ch = firstCodePoint(p.text);
        const bool singleCodePoint = p.text.size() == (QChar::requiresSurrogates(p.ch) ? 2 : 1);
        if (isLineBreak(p.ch)) {
            p.kind = Kind::Break;
        } else if (isOneOf(p.ch, Hyphens) || (p.ch == U'-' && isUprightHyphen(text, start, end))) {
            p.kind = Kind::Line;
        } else if (isDigitPair(text, start)) {
            // Both digits make one piece (a mark on the second stays with it).
            p.kind = Kind::Paired;
            end = graphemes.toNextBoundary();
            p.length = end - start;
            p.text = halfWidthDigits(text.mid(start, 2)) + text.mid(start + 2, p.length - 2);
        } else if (const VerticalForm *vf = verticalFormOf(p.ch)) {
            if (singleCodePoint && primary.supportsCharacter(vf->form)) {
                p.kind = Kind::Upright;
                p.text = QString::fromUcs4(&vf->form, 1);
            } else {
                p.kind = vf->withoutForm;
            }
        } else if (isOneOf(p.ch, AlwaysTurned)) {
            p.kind = Kind::TurnedGlyph;
        } else if (isSmallKana(p.ch) || p.ch == U'．') {
            p.kind = Kind::Shifted;
        } else if (isTurnedText(p.ch)) {
            p.kind = Kind::Turned;
        }
        if (p.kind == Kind::Turned) {
            const bool continues = !pieces.isEmpty() && pieces.last().kind == Kind::Turned;
            p.run = continues ? pieces.last().run : runCount++;
        }
        pieces.append(p);
    }
    return pieces;
}

// Each piece's advance along the column. A turned run is measured as a whole (kerning), each
// grapheme taking its share.
void measureAdvances(QList<Piece> &pieces, const QString &text, VerticalTextFont &font, qreal em)
{
    for (int i = 0; i < pieces.size();) {
        Piece &p = pieces[i];
        switch (p.kind) {
        case Kind::Break:
            p.advance = 0;
            break;
        case Kind::Upright:
            p.advance = em;
            break;
        case Kind::Shifted:
            p.advance = em;
            p.ink = font.ink(p.text);
            p.shift = isSmallKana(p.ch) ? shiftSmallKana(font, p.ink, p.text, em)
                                        : shiftToUpperRight(font, p.ink, p.text, em);
            break;
        case Kind::Line:
            p.advance = em;
            p.ink = font.ink(p.text);
            break;
        case Kind::Paired:
            p.advance = em;
            break;
        case Kind::TurnedGlyph:
            p.advance = font.advance(p.text);
            break;
        case Kind::Turned: {
            int last = i;
            while (last + 1 < pieces.size() && pieces[last + 1].run == p.run)
                ++last;
            const int runStart = p.start;
            qreal before = 0;
            for (int k = i; k <= last; ++k) {
                const qreal upTo = font.advance(text.mid(runStart, pieces[k].start + pieces[k].length - runStart));
                pieces[k].advance = upTo - before;
                before = upTo;
            }
            i = last + 1;
            continue;
        }
        }
        ++i;
    }
}

struct Columns
{
    QList<int> of; // the column of each piece
    int count = 0; // a line break at the end leaves an empty last column
};

// The column of each piece: a line break starts a new one, and with maxLength above 0 so does a
// piece that would make the column longer, moved back by the line-start and line-end rules
// where the column has room to give way.
Columns columnsOf(const QList<Piece> &pieces, qreal maxLength)
{
    constexpr qreal Slack = 1e-6;
    QList<int> column(pieces.size(), 0);
    int col = 0;
    int colStart = 0;
    qreal y = 0;
    for (int i = 0; i < pieces.size(); ++i) {
        if (pieces[i].kind == Kind::Break) {
            column[i] = col++;
            colStart = i + 1;
            y = 0;
            continue;
        }
        if (maxLength > 0 && i > colStart && y + pieces[i].advance > maxLength + Slack) {
            int b = i;
            if (isOneOf(pieces[b].ch, NoColumnStart) || isSmallKana(pieces[b].ch))
                --b;
            while (b - 1 > colStart && isOneOf(pieces[b - 1].ch, NoColumnEnd))
                --b;
            qreal carried = 0;
            for (int k = b; k <= i; ++k)
                carried += pieces[k].advance;
            // Give way only when the column keeps something and the carried pieces fit.
            if (b <= colStart || carried > maxLength + Slack)
                b = i;
            ++col;
            colStart = b;
            y = 0;
            for (int k = b; k < i; ++k) {
                column[k] = col;
                y += pieces[k].advance;
            }
        }
        column[i] = col;
        y += pieces[i].advance;
    }
    return {column, pieces.isEmpty() ? 0 : col + 1};
}

struct Placement
{
    QList<VerticalGlyphRun> runs;
    qreal length = 0; // the longest column
};

// The pieces as runs in their columns, top to bottom; the columns are columnPitch apart,
// right to left. A turned run stays one piece as far as it keeps to its column.
Placement placeRuns(const QList<Piece> &pieces, const QList<int> &column, const QString &text, VerticalTextFont &font,
    qreal em, qreal columnPitch)
{
    Placement placed;
    qreal y = 0;
    for (int i = 0; i < pieces.size(); ++i) {
        const Piece &p = pieces[i];
        if (i > 0 && column[i] != column[i - 1])
            y = 0;
        if (p.kind == Kind::Break)
            continue;
        const qreal right = -column[i] * columnPitch;
        const qreal left = right - em;
        VerticalGlyphRun run;
        run.column = column[i];
        run.sourceStart = p.start;
        run.sourceLength = p.length;
        run.text = p.text;
        qreal advance = p.advance;
        if (p.kind == Kind::Turned) {
            // Join the rest of the run that stays in this column.
            int last = i;
            while (last + 1 < pieces.size() && pieces[last + 1].run == p.run && column[last + 1] == column[i]) {
                ++last;
                advance += pieces[last].advance;
            }
            run.sourceLength = pieces[last].start + pieces[last].length - p.start;
            run.text = text.mid(p.start, run.sourceLength);
            i = last;
        }
        run.cell = QRectF(left, y, em, advance);
        if (p.kind == Kind::Line && p.ink.width() > 0) {
            // Turned clockwise, the glyph's ink runs down from y + stretch × ink.left; drawn out
            // to the cell's length and centred across the column.
            run.rotated = true;
            run.stretch = em / p.ink.width();
            run.origin = QPointF(left + em / 2 + p.ink.center().y(), y - p.ink.left() * run.stretch);
        } else if (p.kind == Kind::Turned || p.kind == Kind::TurnedGlyph || p.kind == Kind::Line) {
            run.rotated = true;
            run.origin = QPointF(left + EmBoxDescent * em, y);
        } else if (p.kind == Kind::Paired) {
            // Narrowed where the two digits are wider than the column.
            const qreal pairAdvance = font.advance(run.text);
            run.stretch = pairAdvance > em ? em / pairAdvance : 1.0;
            run.origin = QPointF(left + (em - pairAdvance * run.stretch) / 2, y + EmBoxAscent * em);
        } else {
            const qreal glyphAdvance = font.advance(run.text);
            run.origin = QPointF(left + (em - glyphAdvance) / 2, y + EmBoxAscent * em) + p.shift;
        }
        placed.runs.append(run);
        y += advance;
        placed.length = std::max(placed.length, y);
    }
    return placed;
}

} // namespace

// Measures are kept for pieces up to this long (characters, digit pairs, short turned runs), and
// forgotten once this many are kept, so that no list of lines makes them grow without end.
constexpr qsizetype KeptPieceLength = 8;
constexpr qsizetype KeptPieceCount = 4096;

VerticalTextFont::VerticalTextFont(const QFont &font, const QPaintDevice *device)
    : m_font(font)
    , m_metrics(font)
{
    // "@name" is the vertical-writing name of a font; the face is the same.
    if (m_font.family().startsWith(u'@'))
        m_font.setFamily(m_font.family().mid(1));
    m_metrics = device ? QFontMetricsF(m_font, device) : QFontMetricsF(m_font);
    m_em = emOf(m_font, device);
    m_emWithoutDevice = emOf(m_font, nullptr);
    m_primary = QRawFont::fromFont(device ? QFont(m_font, device) : m_font);
}

qreal VerticalTextFont::advance(const QString &text)
{
    if (text.size() > KeptPieceLength)
        return TextAdvance(m_metrics, text);
    const auto kept = m_advances.constFind(text);
    if (kept != m_advances.cend())
        return *kept;
    if (m_advances.size() >= KeptPieceCount)
        m_advances.clear();
    const qreal measured = m_metrics.horizontalAdvance(text);
    m_advances.insert(text, measured);
    return measured;
}

QRectF VerticalTextFont::ink(const QString &text)
{
    if (text.size() > KeptPieceLength)
        return inkOf(m_font, text, m_em, m_emWithoutDevice);
    const auto kept = m_inks.constFind(text);
    if (kept != m_inks.cend())
        return *kept;
    if (m_inks.size() >= KeptPieceCount)
        m_inks.clear();
    const QRectF measured = inkOf(m_font, text, m_em, m_emWithoutDevice);
    m_inks.insert(text, measured);
    return measured;
}

VerticalTextLayout::VerticalTextLayout(
    const QString &text, const QFont &font, qreal maxLength, const QPaintDevice *device)
{
    layout(text, font, maxLength, device);
}

VerticalTextLayout::VerticalTextLayout(const QString &text, VerticalTextFont &font, qreal maxLength)
{
    layout(text, font, maxLength);
}

qreal VerticalTextLayout::width() const
{
    return m_columnCount > 0 ? m_em + (m_columnCount - 1) * m_columnPitch : 0;
}

void VerticalTextLayout::layout(const QString &text, const QFont &font, qreal maxLength, const QPaintDevice *device)
{
    VerticalTextFont measured(font, device);
    layout(text, measured, maxLength);
}

void VerticalTextLayout::layout(const QString &text, VerticalTextFont &font, qreal maxLength)
{
    m_text = text;
    m_font = font.font();
    m_em = font.em();
    m_columnPitch = std::max(m_em, font.metrics().lineSpacing());

    QList<Piece> pieces = piecesOf(text, font.primary());
    measureAdvances(pieces, text, font, m_em);
    const Columns columns = columnsOf(pieces, maxLength);
    m_columnCount = columns.count;
    Placement placed = placeRuns(pieces, columns.of, text, font, m_em, m_columnPitch);
    m_runs = std::move(placed.runs);
    m_length = placed.length;
}

void VerticalTextLayout::draw(QPainter &painter, const QPointF &topRight) const
{
    painter.save();
    painter.setFont(m_font);
    for (const VerticalGlyphRun &run : m_runs) {
        if (run.rotated || run.stretch != 1.0) {
            painter.save();
            painter.translate(topRight + run.origin);
            if (run.rotated)
                painter.rotate(90);
            painter.scale(run.stretch, 1);
            painter.drawText(QPointF(0, 0), run.text);
            painter.restore();
        } else {
            painter.drawText(topRight + run.origin, run.text);
        }
    }
    painter.restore();
}

qreal VerticalTextLength(const QString &text, const QFont &font, const QPaintDevice *device)
{
    return VerticalTextLayout(text, font, 0, device).length();
}
