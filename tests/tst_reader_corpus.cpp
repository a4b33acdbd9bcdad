// Replays every kept input (tests/data/fuzz, the import fixtures and the zip-code fixtures)
// through all readers of outside files, and a fixed set of mutations of each: truncations and
// byte changes. Under the sanitizer build a read past a buffer or undefined behaviour stops the
// test; everywhere the readers' promises are checked on each input.
#include "reader_fuzz.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {

QStringList keptInputFiles()
{
    QStringList files;
    for (const char *folder : {"fuzz", "import", "postal", "startup"}) {
        QDirIterator it(
            QStringLiteral(LUMETTA_TEST_DATA "/") + QLatin1String(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(256 * 1024) : QByteArray();
}

// What each reader promises for any input, whatever its bytes.
void checkPromises(const QByteArray &bytes)
{
    const AddressText text = DecodeAddressBytes(bytes);
    QVERIFY(text.codePage != CodePageUndecided);
    QVERIFY(text.badChars >= 0 && text.unreadableLineCount >= 0);
    QVERIFY(text.firstUnreadableLines.size() <= text.unreadableLineCount);
    qsizetype lines = 0;
    const QStringList records = AddressRecords(text.text, &lines);
    QVERIFY2(records.size() <= qMax<qsizetype>(lines, 1), "more records than lines");
    for (const QString &record : records)
        QVERIFY(SplitAddressRecord(record, 16).size() <= 16);

    // A list that cannot be loaded leaves the rows that were there.
    MemTable list(QStringLiteral("CustDataMT"));
    list.setFields(CustDataMTFields());
    QVERIFY(list.open());
    QVERIFY(list.appendRecord({{QStringLiteral("Name1"), QStringLiteral("前のリスト")}}));
    if (!list.fromJson(bytes))
        QCOMPARE(list.recordCount(), 1);

    const CsvRows rows = ParsePostalCsv(bytes);
    if (rows.result)
        QVERIFY(ZipTownRowsFromCsv(rows.rows).size() <= rows.rows.size());
    FeedReaders(bytes);
}

} // namespace

class TestReaderCorpus : public QObject
{
    Q_OBJECT
private slots:
    void keptInputs_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString &path : keptInputFiles())
            QTest::newRow(qPrintable(QDir(QStringLiteral(LUMETTA_TEST_DATA)).relativeFilePath(path))) << path;
    }
    void keptInputs()
    {
        QFETCH(QString, path);
        const QByteArray bytes = readAll(path);
        checkPromises(bytes);
        if (QTest::currentTestFailed())
            return;
        // Cut anywhere: inside a multi-byte character, a quote or a JSON string.
        for (qsizetype n = 1; n < bytes.size() && n < 600; n += 7) {
            checkPromises(bytes.left(n));
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("truncated to %1 bytes").arg(n)));
        }
        // Bytes changed at fixed places: quotes, line breaks, lead bytes and zeros.
        QRandomGenerator random(quint32(qHash(path)));
        static const char replacements[] = {'"', '\n', '\r', ',', '\0', '\x81', '\x8e', '\xe3', '\xff', '{', '}'};
        for (int round = 0; round < 40 && !bytes.isEmpty(); ++round) {
            QByteArray mutated = bytes.left(4096);
            for (int k = 0; k < 3; ++k)
                mutated[random.bounded(int(mutated.size()))] = replacements[random.bounded(int(sizeof replacements))];
            checkPromises(mutated);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("mutation round %1").arg(round)));
        }
    }
};

QTEST_GUILESS_MAIN(TestReaderCorpus)
#include "tst_reader_corpus.moc"
