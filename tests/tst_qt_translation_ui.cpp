// Qt's own dialogs speak Japanese once the program has installed Qt's translation.
#include "common/qt_translation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

class TestQtTranslation : public QObject
{
    Q_OBJECT
private slots:
    void standardButtonsAreJapanese()
    {
        QDialogButtonBox english(QDialogButtonBox::Cancel);
        QCOMPARE(english.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));

        QVERIFY(InstallQtJapaneseTranslation(*QCoreApplication::instance()));
        QDialogButtonBox box(
            QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel | QDialogButtonBox::Close);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
        QVERIFY2(box.button(QDialogButtonBox::Yes)->text().startsWith(QStringLiteral("はい")),
            qPrintable(box.button(QDialogButtonBox::Yes)->text()));
        QVERIFY2(box.button(QDialogButtonBox::No)->text().startsWith(QStringLiteral("いいえ")),
            qPrintable(box.button(QDialogButtonBox::No)->text()));
        QVERIFY2(box.button(QDialogButtonBox::Close)->text().startsWith(QStringLiteral("閉じる")),
            qPrintable(box.button(QDialogButtonBox::Close)->text()));
    }
};

QTEST_MAIN(TestQtTranslation)
#include "tst_qt_translation_ui.moc"
