/*
 * Turns rows of the zip-code table into prepared town records and keeps them per zip code for
 * look-up. Rows come from the database query, from a Japan Post CSV read by ForEachPostalCsvRow,
 * or from a list given directly. setRows first rejoins consecutive rows of one zip whose Machi has
 * an unclosed note. PrepareZipTown then folds each row and derives its municipality forms and
 * every spelling of its towns. Each prepared row is packed into the ZipTowns text of its zip, held
 * in a hash keyed by the seven digits read as an int, and townsFor reads it back by the same key.
 */
#include "postal/zip_town_lookup.h"

#include "common/address_folding.h"
#include "data/database.h"

#include <QFile>
#include <QStringDecoder>

namespace {

inline bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads exactly seven half-width digits as a number, so 0600042 gives 600042 and leading zeros
// cost nothing. Any other length or any non-digit gives -1, a key that setRows never stores.
int zipKey(QStringView zip7)
{
    if (zip7.size() != 7)
        return -1;
    int key = 0;
    for (const QChar c : zip7) {
        if (!isAsciiDigit(c))
            return -1;
        key = key * 10 + (c.unicode() - u'0');
    }
    return key;
}

// Removes the notes in brackets: 北六条東(1~7丁目) → 北六条東; an unclosed note runs to the end.
QString withoutNotes(const QString &text)
{
    QString out;
    int depth = 0;
    for (const QChar c : text) {
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            // A stray closing bracket is dropped and never drives the depth below zero, so text
            // after it is still kept.
            depth = qMax(0, depth - 1);
        } else if (depth == 0) {
            out += c;
        }
    }
    return out.trimmed();
}

void chopTrailing(QString &text, bool (*pred)(QChar))
{
    while (!text.isEmpty() && pred(text.back()))
        text.chop(1);
}

// Digits in either writing, so both 15 and a kanji numeral are chopped before 地割 or 丁目.
bool isNumeral(QChar c)
{
    return isAsciiDigit(c) || IsKanjiNumeral(c);
}
bool isLotChar(QChar c)
{
    return isAsciiDigit(c) || c == u'-';
}

// The parts of a listed name that are address numbers of their own and belong to what the
// rules extract: the 地割 of 湯川52地割 or 種市第15地割, the 丁目 of 保原町1丁目, the lot
// number of 大泉町西井出8240-1.
QString withoutNumberedBlock(QString name)
{
    // For 地割 the numeral and an optional 第 are always dropped: 種市第15地割 becomes 種市第15, then 種市第,
    // then 種市, and 第21地割 becomes an empty text that looksLikeTown later rejects.
    if (name.endsWith(u"地割")) {
        name.chop(2);
        chopTrailing(name, isNumeral);
        if (name.endsWith(u'第'))
            name.chop(1);
        return name;
    }
    if (name.endsWith(u"丁目")) {
        QString rest = name.chopped(2);
        const qsizetype before = rest.size();
        chopTrailing(rest, isNumeral);
        // 丁目 is cut only when a numeral precedes it; a name with no numeral before 丁目 is kept
        // whole.
        return rest.size() < before ? rest : name;
    }
    if (name.endsWith(u"番地")) {
        QString rest = name.chopped(2);
        const qsizetype before = rest.size();
        chopTrailing(rest, isLotChar);
        // Same rule for 番地, where the number may hold hyphens: 西井出8240-1番地 gives 西井出.
        return rest.size() < before ? rest : name;
    }
    if (!name.isEmpty() && isAsciiDigit(name.back())) {
        QString rest = name;
        chopTrailing(rest, isLotChar);
        // Only a lot number written with a hyphen; サンシャイン60 and 北1線 are names.
        if (name.sliced(rest.size()).contains(u'-'))
            return rest;
    }
    return name;
}

// Rewrites each run of digits in the other writing. Toward kanji, only runs of one to four digits
// worth 1 to 9999 change: 0012 becomes twelve in kanji, while 0 or 12345 stays as written. Toward
// digits, each run of kanji numerals becomes the decimal of KanjiNumeralValue.
QString replaceNumbers(const QString &text, bool toKanji)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (toKanji ? isAsciiDigit(c) : IsKanjiNumeral(c)) {
            qsizetype j = i + 1;
            while (j < text.size() && (toKanji ? isAsciiDigit(text.at(j)) : IsKanjiNumeral(text.at(j))))
                ++j;
            const QStringView run = QStringView(text).sliced(i, j - i);
            if (toKanji) {
                const qint64 value = run.size() <= 4 ? run.toLongLong() : -1;
                out += value > 0 && value < 10000 ? KanjiNumeralText(value) : run.toString();
            } else {
                out += QString::number(KanjiNumeralValue(run));
            }
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Runs on raw table text, so brackets of both widths count; more openings than closings means the
// note continues on the next row.
bool hasOpenNote(const QString &machi)
{
    return machi.count(u'（') + machi.count(u'(') > machi.count(u'）') + machi.count(u')');
}

// Keeps the first occurrence and skips empty text, so a town with no numbers, whose three
// spellings are identical, is stored once.
void appendUnique(QStringList &list, const QString &text)
{
    if (!text.isEmpty() && !list.contains(text))
        list.append(text);
}

// A fragment of a note that lost its bracket (rows read out of order) must not pass for a
// town: 431-12 or 15番地 would cut real numbers off. Hokkaido's 10号 or 5線 are towns.
bool looksLikeTown(const QString &name)
{
    // Once the unit words are removed, fragments such as 431-12 or 15番地 hold only digits, hyphens
    // and blanks and are rejected; any other character, such as the 号 of 10号, makes the name a
    // town.
    if (name.isEmpty() || name.contains(u'(') || name.contains(u')'))
        return false;
    QString rest = name;
    for (const QStringView word : {u"番地", u"丁目", u"地割"})
        rest.remove(word.toString());
    for (const QChar c : rest)
        if (!isLotChar(c) && c != u' ')
            return true;
    return false;
}

} // namespace

// Both early returns below leave towns empty, so matching rests on the prefecture and municipality
// alone.
ZipTown PrepareZipTown(const ZipTownRow &row)
{
    ZipTown town;
    town.prefecture = FoldAddressText(row.prefectures).trimmed();

    const QString municipality = FoldAddressText(row.municipalities).trimmed();
    if (!municipality.isEmpty()) {
        // A folded name whose parts are separated by a blank, such as 札幌市 中央区, gives 札幌市中央区, then
        // 中央区 and 札幌市; a single-part name gives only itself.
        QString joined = municipality;
        joined.remove(u' ');
        appendUnique(town.municipalities, joined);
        const qsizetype first = municipality.indexOf(u' ');
        if (first > 0) {
            appendUnique(town.municipalities, municipality.sliced(municipality.lastIndexOf(u' ') + 1));
            appendUnique(town.municipalities, municipality.first(first));
        }
    }

    const QString machi = FoldAddressText(row.machi);
    // The representative row only carries the flag; its text names no town.
    if (machi.startsWith(u"以下に掲載がない場合")) {
        town.representative = true;
        return town;
    }
    // 境町の次に番地がくる場合, 利島村一円: the number follows the municipality.
    if (machi.contains(u"の次に") && machi.endsWith(u"がくる場合"))
        return town;
    const QString name = withoutNotes(machi);
    // 一円 is dropped when it stands alone or follows one of the municipality forms, as in 利島村一円;
    // otherwise the text is read as town names.
    if (name.endsWith(u"一円") && (name.size() == 2 || town.municipalities.contains(name.chopped(2))))
        return town;

    // Lists of names: 甲、乙 or 種市第15地割~第21地割.
    const QString names = QString(name).replace(u'~', u'、');
    for (const QStringView part : qTokenize(names, u'、', Qt::SkipEmptyParts)) {
        const QString piece = withoutNumberedBlock(part.trimmed().toString()).trimmed();
        if (!looksLikeTown(piece))
            continue;
        // Each piece is stored as listed, with its digits as kanji, and with its kanji numerals as
        // digits.
        appendUnique(town.towns, piece);
        appendUnique(town.towns, replaceNumbers(piece, true));
        appendUnique(town.towns, replaceNumbers(piece, false));
    }
    return town;
}

// Every row is written with four fields; the fourth is R or empty, and the separator before it
// always comes, so visitRows finds the flag in the fourth field.
void ZipTowns::append(const ZipTown &row)
{
    if (!m_packed.isEmpty())
        m_packed += QChar(RowSeparator);
    m_packed += row.prefecture;
    m_packed += QChar(FieldSeparator);
    m_packed += row.municipalities.join(QChar(ListSeparator));
    m_packed += QChar(FieldSeparator);
    m_packed += row.towns.join(QChar(ListSeparator));
    m_packed += QChar(FieldSeparator);
    if (row.representative)
        m_packed += u'R';
}

bool ZipTowns::isRepresentative() const
{
    bool representative = false;
    // Every row is visited even after a hit, since visitRows cannot be stopped early.
    visitRows([&](QStringView, QStringView, QStringView, bool r) { representative = representative || r; });
    return representative;
}

QList<ZipTown> ZipTowns::rows() const
{
    QList<ZipTown> rows;
    auto list = [](QStringView joined) {
        QStringList forms;
        // Empty forms are dropped, so a row with no towns unpacks to an empty list.
        for (const QStringView form : qTokenize(joined, QChar(ListSeparator), Qt::SkipEmptyParts))
            forms.append(form.toString());
        return forms;
    };
    visitRows([&](QStringView prefecture, QStringView municipalities, QStringView towns, bool representative) {
        rows.append({prefecture.toString(), list(municipalities), list(towns), representative});
    });
    return rows;
}

ZipTowns MemoryZipTownLookup::townsFor(const QString &zip7) const
{
    // An ill-formed zip gives key -1, so value returns an empty ZipTowns.
    return m_towns.value(zipKey(zip7));
}

// A row is held as pending until the next row shows whether it continues it. Continuations append
// only their Machi; the other columns of the first row are kept.
void MemoryZipTownLookup::setRows(const QList<ZipTownRow> &rows)
{
    m_towns.clear();
    ZipTownRow pending;
    bool havePending = false;
    auto flush = [&] {
        if (!havePending)
            return;
        // Rows whose zip is not seven digits after trimming are dropped.
        const int key = zipKey(pending.zipCode.trimmed());
        if (key >= 0)
            m_towns[key].append(PrepareZipTown(pending));
        havePending = false;
    };
    for (const ZipTownRow &row : rows) {
        if (havePending && row.zipCode == pending.zipCode && hasOpenNote(pending.machi)) {
            pending.machi += row.machi;
            continue;
        }
        flush();
        pending = row;
        havePending = true;
    }
    // The last pending row has no successor to flush it.
    flush();
}

LoadResult MemoryZipTownLookup::loadCsv(const QString &path)
{
    const CsvRows csv = ReadPostalCsv(path);
    // On a read or decode error the held rows are left as they were.
    if (!csv.result)
        return csv.result;
    setRows(ZipTownRowsFromCsv(csv.rows));
    LoadResult result;
    result.ok = true;
    // Counts CSV lines, not stored zips: joined, short and rejected lines are included.
    result.rows = int(csv.rows.size());
    return result;
}

MemoryZipTownLookup ZipTownLookupFromRows(const QList<ZipTownRow> &rows)
{
    MemoryZipTownLookup lookup;
    lookup.setRows(rows);
    return lookup;
}

CsvRows ReadPostalCsv(const QString &path)
{
    CsvRows csv;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The result stays not ok, carrying the file's error text.
        csv.result.error = file.errorString();
        return csv;
    }
    return ParsePostalCsv(file.readAll());
}

CsvRows ParsePostalCsv(QByteArray bytes)
{
    CsvRows csv;
    csv.result = ForEachPostalCsvRow(std::move(bytes), [&csv](const QStringList &fields) {
        csv.rows.append(fields);
        return true;
    });
    return csv;
}

LoadResult ForEachPostalCsvRow(QByteArray bytes, const std::function<bool(const QStringList &)> &visit)
{
    LoadResult result;
    // A UTF-8 byte-order mark is stripped before decoding.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QString text;
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Strict UTF-8 is tried first; any invalid sequence switches the whole text to CP932.
        text = utf8.decode(bytes);
        if (utf8.hasError()) {
            // Japan Post publishes its lists in CP932.
            QStringDecoder cp932("windows-31j");
            if (!cp932.isValid()) {
                result.error = QStringLiteral("no CP932 decoder");
                return result;
            }
            text = cp932.decode(bytes);
        }
    }
    // The bytes are no longer needed once decoded, so they are freed before the field lists are
    // built.
    bytes.clear();

    QStringList fields;
    QString field;
    bool quoted = false;
    bool any = false;
    bool stopped = false;
    // A line counts only when something was seen on it: an empty line is skipped, while a line of
    // one comma gives two empty fields.
    auto endLine = [&] {
        if (any) {
            fields.append(field);
            ++result.rows;
            stopped = !visit(fields);
        }
        fields.clear();
        field.clear();
        any = false;
    };
    for (qsizetype i = 0; i < text.size() && !stopped; ++i) {
        const QChar c = text.at(i);
        // Inside quotes, commas and line breaks belong to the field, and a doubled quote is one
        // literal quote.
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == u',') {
            fields.append(field);
            field.clear();
            any = true;
        } else if (c == u'\n') {
            endLine();
        } else if (c != u'\r') {
            field += c;
            any = true;
        }
    }
    // A last line without a newline still counts; once visit returns false nothing more is handed
    // over, yet the result is still ok.
    if (!stopped)
        endLine();
    result.ok = true;
    return result;
}

QList<ZipTownRow> ZipTownRowsFromCsv(const QList<QStringList> &rows)
{
    QList<ZipTownRow> out;
    out.reserve(rows.size());
    for (const QStringList &r : rows) {
        // A row of nine or more fields whose third field is a seven-digit zip and whose first is
        // not is read as KEN_ALL; any other row of four or more fields is read from its first
        // four; shorter rows are dropped.
        if (r.size() >= 9 && zipKey(r.at(2)) >= 0 && zipKey(r.at(0)) < 0)
            out.append({r.at(2), r.at(6), r.at(7), r.at(8)});
        else if (r.size() >= 4)
            out.append({r.at(0), r.at(1), r.at(2), r.at(3)});
    }
    return out;
}

LoadResult LoadZipTownsFromDatabase(Database &db, MemoryZipTownLookup &towns)
{
    LoadResult result;
    // Table order: a long town name is split over consecutive rows.
    QSqlQuery query = db.select(QStringLiteral("Select ZipCode, Prefectures, Municipalities, Machi From PostZipCode"));
    // On a failed query towns is left untouched; otherwise its contents are replaced.
    if (!query.isActive()) {
        result.error = db.lastError();
        return result;
    }
    QList<ZipTownRow> rows;
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
            query.value(3).toString()});
    // setRows rejoins split names only when they arrive as consecutive rows.
    towns.setRows(rows);
    result.ok = true;
    result.rows = int(rows.size());
    return result;
}
