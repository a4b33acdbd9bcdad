// Qt's own dialogs speak Japanese once the program has installed Qt's translation.
#include "common/qt_translation.h"

#include "common/font_substitution.h"
#include "widgets/dialogs_widget.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

// The installed translation stays for the rest of the process. The English caption is therefore
// checked first, before any install.
class TestQtTranslation : public QObject
{
    Q_OBJECT
private slots:
    void standardButtonsAreJapanese()
    {
        QDialogButtonBox english(QDialogButtonBox::Cancel);
        QCOMPARE(english.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));

        // Returns true only when the translation loaded. Boxes made after it take the translated
        // captions.
        QVERIFY(InstallQtJapaneseTranslation(*QCoreApplication::instance()));
        QDialogButtonBox box(
            QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel | QDialogButtonBox::Close);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
        // startsWith, because the translated caption may carry more than the word, such as an
        // accelerator. The message shows the actual caption.
        QVERIFY2(box.button(QDialogButtonBox::Yes)->text().startsWith(QStringLiteral("はい")),
            qPrintable(box.button(QDialogButtonBox::Yes)->text()));
        QVERIFY2(box.button(QDialogButtonBox::No)->text().startsWith(QStringLiteral("いいえ")),
            qPrintable(box.button(QDialogButtonBox::No)->text()));
        QVERIFY2(box.button(QDialogButtonBox::Close)->text().startsWith(QStringLiteral("閉じる")),
            qPrintable(box.button(QDialogButtonBox::Close)->text()));
    }

    // The font dialog opens on the current font, in Japanese, with a Japanese sample.
    void fontDialogOpensOnTheCurrentFontWithAJapaneseSample()
    {
        QVERIFY(InstallQtJapaneseTranslation(*QCoreApplication::instance()));
        // Installed before the font is made, so the requested family resolves through the
        // program's substitutions.
        InstallFontSubstitutions();
        QFont current(QStringLiteral("ＭＳ Ｐ明朝"));
        current.setPointSize(13);
        std::unique_ptr<QFontDialog> dialog(MakeFontDialog(current, QStringLiteral("フォントの指定"), nullptr));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("フォントの指定"));
        // QFontInfo gives the family the requested face actually resolves to, which is the family
        // the dialog can show.
        QCOMPARE(dialog->currentFont().family(), QFontInfo(current).family());
        QCOMPARE(dialog->currentFont().pointSize(), 13);
        // Qt names its sample field qt_fontDialog_sampleEdit. When the field is not found the
        // sample is empty and the check below fails.
        const auto *sample = dialog->findChild<QLineEdit *>(QStringLiteral("qt_fontDialog_sampleEdit"));
        const QString sampleText = sample ? sample->text() : QString();
        // Any hiragana, katakana or Han character counts as a Japanese sample.
        const bool japanese = std::any_of(sampleText.cbegin(), sampleText.cend(), [](QChar c) {
            return c.script() == QChar::Script_Hiragana || c.script() == QChar::Script_Katakana
                || c.script() == QChar::Script_Han;
        });
        QVERIFY2(japanese, qPrintable(sampleText));
        const auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));

        // Left on the stand-in face, the style keeps the face it names.
        QCOMPARE(ChosenDialogFont(current, dialog->currentFont()).family(), QStringLiteral("ＭＳ Ｐ明朝"));
        // A face picked in the dialog that differs from the resolved one is returned as picked.
        QFont other = dialog->currentFont();
        other.setFamily(QStringLiteral("Other Face"));
        QCOMPARE(ChosenDialogFont(current, other).family(), QStringLiteral("Other Face"));
    }
};

QTEST_MAIN(TestQtTranslation)
#include "tst_qt_translation_ui.moc"
