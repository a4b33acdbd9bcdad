/*
 * Checks ZipCode::fromText against data rows made from one zip code's written forms. Each row
 * gives a written text, the digits expected from it (empty when unreadable) and whether the text
 * counts as blank. Validity, the reading kind and the printed form are all derived from those two
 * columns.
 */
#include "common/zip_code.h"

#include "zip_written_forms.h"

#include <QTest>

class TestZipCode : public QObject
{
    Q_OBJECT

private slots:
    void writtenForms_data() { AddWrittenZipRows(QStringLiteral("0640804")); }
    void writtenForms()
    {
        QFETCH(QString, written);
        QFETCH(QString, digits);
        QFETCH(bool, blank);

        const ZipCode zip = ZipCode::fromText(written);
        QCOMPARE(zip.digits(), digits);
        QCOMPARE(zip.isValid(), !digits.isEmpty());
        QCOMPARE(zip.isBlank(), blank);
        // Blank is tested first, so a blank row expects Blank whatever its digits column holds.
        const ZipCode::Reading expected = blank ? ZipCode::Reading::Blank
            : digits.isEmpty()                  ? ZipCode::Reading::Unreadable
                                                : ZipCode::Reading::Valid;
        QCOMPARE(zip.reading(), expected);
        // The printed form keeps the leading zero and puts the hyphen after the third digit.
        QCOMPARE(zip.printed(), digits.isEmpty() ? QString() : QStringLiteral("064-0804"));
    }
};

QTEST_GUILESS_MAIN(TestZipCode)
#include "tst_zip_code.moc"
