#pragma once
// The ways address lists write one zip code, as rows of a QtTest table shared by every test of
// what the zip code becomes (its value, the barcode, the printed zip line and boxes, the check).
// Columns: "written" (the text in the list), "digits" (the seven half-width digits it stands
// for, empty when it stands for none) and "blank" (nothing was written).

#include <QString>
#include <QTest>

inline void AddWrittenZipRows(const QString &zip7)
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<bool>("blank");

    auto fullWidth = [](QString text) {
        for (QChar &c : text) {
            if (c >= u'0' && c <= u'9')
                c = QChar(u'０' + (c.unicode() - u'0'));
        }
        return text;
    };
    const QString head = zip7.first(3);
    const QString tail = zip7.sliced(3);
    auto valid = [&](const char *tag, const QString &written) { QTest::newRow(tag) << written << zip7 << false; };
    auto unreadable
        = [&](const char *tag, const QString &written) { QTest::newRow(tag) << written << QString() << false; };
    auto blank = [&](const char *tag, const QString &written) { QTest::newRow(tag) << written << QString() << true; };

    valid("half-width with hyphen", head + u'-' + tail);
    valid("seven digits bare", zip7);
    valid("full-width digits and hyphen", fullWidth(head) + u'－' + fullWidth(tail));
    valid("full-width digits bare", fullWidth(zip7));
    valid("widths mixed", head + u'－' + fullWidth(tail));
    // Every dash, minus and long-vowel mark that lists carry in place of the hyphen.
    for (const char16_t dash : {u'‐', u'‑', u'‒', u'–', u'—', u'―', u'⁃', u'−', u'ー', u'﹘', u'﹣', u'ｰ'}) {
        const QByteArray tag = "hyphen U+" + QByteArray::number(dash, 16).toUpper();
        valid(tag.constData(), head + QChar(dash) + tail);
    }
    valid("postal mark", QStringLiteral("〒") + head + u'-' + tail);
    valid("postal mark and blanks", QStringLiteral(" 〒 ") + head + u'-' + tail + QStringLiteral("　"));
    valid("circled postal mark, full width", QStringLiteral("〶") + fullWidth(head) + u'－' + fullWidth(tail));
    valid("tab and blanks around", u'\t' + zip7 + QStringLiteral("  "));
    valid("ideographic blanks around", QStringLiteral("　") + fullWidth(zip7) + QStringLiteral("　"));

    blank("empty", QString());
    blank("blanks only", QStringLiteral(" 　\t"));
    blank("postal mark alone", QStringLiteral("〒 "));

    unreadable("six digits", head + u'-' + tail.first(3));
    unreadable("eight digits", zip7 + u'1');
    unreadable("letter for a digit", head + u'-' + tail.first(3) + u'A');
    unreadable("letters only", QStringLiteral("ABC-DEFG"));
    unreadable("two hyphens", head.first(2) + u'-' + head.sliced(2) + u'-' + tail);
    unreadable("hyphen after the fourth digit", zip7.first(4) + u'-' + zip7.sliced(4));
    unreadable("two zip codes", head + u'-' + tail + u' ' + head + u'-' + tail);
    unreadable("blank inside", head + u' ' + tail);
    unreadable("leading sign", u'+' + zip7.first(6));
}
