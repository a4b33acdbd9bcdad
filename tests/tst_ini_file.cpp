/*
 * Checks IniFile, which keeps sections and keys in a text file. Japanese names go out as UTF-8
 * with CR LF line endings, colours as one integer, and a new IniFile on the same path reads the
 * values back. Reads fall back to the given default for a missing file, section or key, or for an
 * integer that does not parse. A failed write returns false. While an IniWriteBatch is alive,
 * writes are held and saved once, at commit() or when the batch is destroyed.
 */
#include "common/ini_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestIniFile : public QObject
{
    Q_OBJECT
private slots:
    void japaneseNamesAreWrittenVerbatim()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Lumetta.Ini"));
        IniFile ini(path);
        QVERIFY(ini.writeString(QStringLiteral("最後の印刷設定"), QStringLiteral("様御中"), QStringLiteral("御中")));
        QVERIFY(ini.writeColor(QStringLiteral("カラー"), QStringLiteral("用紙"), QColor(0xEC, 0xF4, 0xEC)));
        QVERIFY(ini.writeInteger(QStringLiteral("MainForm"), QStringLiteral("Width"), 1024));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The section header and its key line end in CR LF; the colour line below carries
        // 0xECF4EC, which is 15529196.
        QVERIFY(text.contains(QStringLiteral("[最後の印刷設定]\r\n様御中=御中\r\n")));
        // 0x00BBGGRR: red in the low byte.
        QVERIFY(text.contains(QStringLiteral("用紙=%1").arg(0xEC | 0xF4 << 8 | 0xEC << 16)));

        // A second object on the same path shows that the values reached the file.
        const IniFile again(path);
        QCOMPARE(again.readString(QStringLiteral("最後の印刷設定"), QStringLiteral("様御中"), QStringLiteral("様")),
            QStringLiteral("御中"));
        QCOMPARE(
            again.readColor(QStringLiteral("カラー"), QStringLiteral("用紙"), Qt::black), QColor(0xEC, 0xF4, 0xEC));
        QCOMPARE(again.readInteger(QStringLiteral("MainForm"), QStringLiteral("Width"), 0), 1024);
    }

    void defaultsForMissingFileSectionAndKey()
    {
        QTemporaryDir dir;
        const IniFile missing(dir.filePath(QStringLiteral("none.ini")));
        QCOMPARE(missing.readInteger(QStringLiteral("MainForm"), QStringLiteral("Top"), 100), 100);
        QCOMPARE(missing.readString(QStringLiteral("最後の印刷設定"), QStringLiteral("様御中"), QStringLiteral("様")),
            QStringLiteral("様"));
        QCOMPARE(missing.readBool(QStringLiteral("StyleSetForm"), QStringLiteral("画面サイズ"), true), true);

        IniFile ini(dir.filePath(QStringLiteral("some.ini")));
        ini.writeString(QStringLiteral("MainForm"), QStringLiteral("Width"), QStringLiteral("not a number"));
        // Text stored where an integer is read gives the default, as does a key absent from an
        // existing section.
        QCOMPARE(ini.readInteger(QStringLiteral("MainForm"), QStringLiteral("Width"), 7), 7);
        QCOMPARE(ini.readInteger(QStringLiteral("MainForm"), QStringLiteral("Height"), 8), 8);
    }

    void rewritingKeepsOtherEntriesAndValueWithEquals()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.ini"));
        IniFile ini(path);
        ini.writeBool(QStringLiteral("最後の印刷設定"), QStringLiteral("トンボ"), true);
        ini.writeString(QStringLiteral("最後の利用履歴"), QStringLiteral("封筒・ラベル"), QStringLiteral("A=B;C\\D"));
        // Rewriting a key changes its value and leaves the other section's value, with its '=',
        // ';' and backslash, intact.
        ini.writeBool(QStringLiteral("最後の印刷設定"), QStringLiteral("トンボ"), false);
        const IniFile again(path);
        QCOMPARE(again.readBool(QStringLiteral("最後の印刷設定"), QStringLiteral("トンボ"), true), false);
        QCOMPARE(again.readString(QStringLiteral("最後の利用履歴"), QStringLiteral("封筒・ラベル")),
            QStringLiteral("A=B;C\\D"));
    }

    void unwritableFileReportsFailure()
    {
        QTemporaryDir dir;
        // The parent folder does not exist, so the save fails and the write reports it.
        IniFile ini(dir.filePath(QStringLiteral("missing-folder/x.ini")));
        QVERIFY(!ini.writeInteger(QStringLiteral("MainForm"), QStringLiteral("Top"), 1));
    }
    void aBatchSavesItsWritesOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Lumetta.Ini"));
        IniFile ini(path);
        {
            IniWriteBatch batch(ini);
            QVERIFY(ini.writeInteger(QStringLiteral("StyleSetForm"), QStringLiteral("Top"), 2));
            QVERIFY(ini.writeBool(QStringLiteral("StyleSetForm"), QStringLiteral("画面サイズ"), false));
            // Writes succeed during the batch, but the file is not created until the batch saves.
            QVERIFY(!QFile::exists(path)); // nothing saved inside the batch
            QVERIFY(batch.commit());
        }
        const IniFile read(path);
        QCOMPARE(read.readInteger(QStringLiteral("StyleSetForm"), QStringLiteral("Top"), 0), 2);
        QVERIFY(!read.readBool(QStringLiteral("StyleSetForm"), QStringLiteral("画面サイズ"), true));
        {
            // A batch that ends without commit() saves as well.
            IniWriteBatch batch(ini);
            ini.writeInteger(QStringLiteral("StyleSetForm"), QStringLiteral("Top"), 5);
        }
        QCOMPARE(IniFile(path).readInteger(QStringLiteral("StyleSetForm"), QStringLiteral("Top"), 0), 5);
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_ini_file.moc"
