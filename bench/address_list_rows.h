#pragma once
// Generated address lists for the import benchmarks: the same rows every run, made a block at a
// time when a long list is written out.

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

inline const QString AddressListHeader
    = QStringLiteral("\"番号\",\"氏名\",\"敬称\",\"郵便番号\",\"住所1\",\"住所2\",\"分類\",\"印刷\"\r\n");

// The generator of a list: one per list, so its rows follow on from block to block.
inline QRandomGenerator AddressListRandom()
{
    return QRandomGenerator(20240611);
}

// Rows first..last of the list, in the layout the import reads.
inline QString AddressListRows(QRandomGenerator &random, int first, int last)
{
    const QStringList families = {QStringLiteral("山田"), QStringLiteral("鈴木"), QStringLiteral("髙橋"),
        QStringLiteral("佐藤"), QStringLiteral("渡邊"), QStringLiteral("伊藤")};
    const QStringList givens = {QStringLiteral("太郎"), QStringLiteral("花子"), QStringLiteral("一郎"),
        QStringLiteral("ﾐﾁｺ"), QStringLiteral("健①")};
    const QStringList places = {QStringLiteral("東京都千代田区千代田"), QStringLiteral("大阪府大阪市北区梅田"),
        QStringLiteral("北海道札幌市中央区北一条西"), QStringLiteral("福岡県福岡市博多区博多駅前")};
    QString text;
    text.reserve((last - first + 1) * 110);
    for (int n = first; n <= last; ++n) {
        text += QStringLiteral("\"") + QString::number(n) + QStringLiteral("\",\"")
            + families[random.bounded(families.size())] + QStringLiteral(" ") + givens[random.bounded(givens.size())]
            + QStringLiteral("\",\"様\",\"") + QString::number(random.bounded(100, 999)) + QStringLiteral("-")
            + QString::number(random.bounded(1000, 9999)) + QStringLiteral("\",\"")
            + places[random.bounded(places.size())] + QString::number(random.bounded(1, 50)) + QStringLiteral("－")
            + QString::number(random.bounded(1, 30)) + QStringLiteral("\",\"第") + QString::number(random.bounded(1, 9))
            + QStringLiteral("ビル ３Ｆ\",\"得意先\",\"Y\"\r\n");
    }
    return text;
}
