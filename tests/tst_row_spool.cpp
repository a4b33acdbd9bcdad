#include "data/row_spool.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTest>

#include <future>

class TestRowSpool : public QObject
{
    Q_OBJECT
private slots:
    // Rows read back in any order are the rows appended, values and their kinds (null, empty
    // text, numbers, yes/no, date-times) as they were, across the blocks the file is read in.
    void rowsReadBackInAnyOrder()
    {
        const auto rowOf = [](int i) {
            return QVariantList {i, QStringLiteral("宛名%1").arg(i), i % 3 == 0 ? QVariant() : QVariant(QString()),
                i % 2 == 0, QDateTime(QDate(2026, 12, 14), QTime(1, 2, 3, i % 1000)), double(i) / 4};
        };
        RowSpool spool;
        constexpr int Rows = 1300;
        for (int i = 0; i < Rows; ++i)
            QVERIFY(spool.append(rowOf(i)));
        QCOMPARE(spool.count(), Rows);

        const std::unique_ptr<RowSpool::Reader> reader = spool.reader();
        QRandomGenerator random(5);
        QList<int> order;
        for (int i = 0; i < 200; ++i)
            order << random.bounded(Rows);
        order << 0 << Rows - 1 << 511 << 512 << 1023 << 1024;
        for (const int i : std::as_const(order)) {
            const QVariantList row = reader->at(i);
            QCOMPARE(row, rowOf(i));
            QCOMPARE(row.at(2).isNull(), i % 3 == 0);
        }
        QVERIFY(reader->at(Rows).isEmpty());
        QVERIFY(reader->at(-1).isEmpty());
        // Once read, the spool takes no more rows (they would land after the blocks read).
        QVERIFY(!spool.append(rowOf(Rows)));
        QCOMPARE(spool.count(), Rows);

        spool.clear();
        QCOMPARE(spool.count(), 0);
        QVERIFY(spool.append(rowOf(7)));
        QCOMPARE(spool.reader()->at(0), rowOf(7));
    }

    // The check reads the print rows in one thread while the report reads them in another: each
    // reader reads at its own place in the file.
    void readersInTwoThreadsAtOnce()
    {
        RowSpool spool;
        constexpr int Rows = 3000;
        for (int i = 0; i < Rows; ++i)
            QVERIFY(spool.append({i, QStringLiteral("行%1").arg(i)}));
        const auto readAll = [](RowSpool::Reader &reader, bool backwards) {
            int wrong = 0;
            for (int k = 0; k < Rows; ++k) {
                const int i = backwards ? Rows - 1 - k : k;
                wrong += reader.at(i) == QVariantList {i, QStringLiteral("行%1").arg(i)} ? 0 : 1;
            }
            return wrong;
        };
        const std::unique_ptr<RowSpool::Reader> first = spool.reader();
        const std::unique_ptr<RowSpool::Reader> second = spool.reader();
        std::future<int> other = std::async(std::launch::async, [&] { return readAll(*first, false); });
        QCOMPARE(readAll(*second, true), 0);
        QCOMPARE(other.get(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRowSpool)
#include "tst_row_spool.moc"
