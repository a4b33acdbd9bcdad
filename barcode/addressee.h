#pragma once
// The addressee as it is printed: the two name lines of an address row with the honorific
// after the last of them. Print, preview, the designer's sample and the check before printing
// all take the name lines from here, so that they show the same text.

#include <QString>

// The honorific of an organisation addressed without a person.
inline const QString OrganisationHonorific = QStringLiteral("御中");

// Nothing but blanks and control characters, the full-width blank (U+3000) included.
bool IsBlankName(QStringView text);

// Whether a name already ends in an honorific (様, 御中, 殿, 先生, 各位): it then prints as it is.
bool EndsWithHonorific(const QString &name);

// Two lines printed as one: one blank between them and none at either end.
QString JoinedOneLine(const QString &first, const QString &second);

struct AddresseeLines
{
    QString name1;
    QString name2;
    bool operator==(const AddresseeLines &) const = default;
};

// The printed name lines. The row's own honorific (Keisho) wins over the style's; it goes after
// Name1 when Name2 is blank, else after Name2, two ASCII blanks before it; nothing is added when
// both lines are blank or the line already ends in an honorific. With oneLine the two lines are
// joined by one blank on the first (without blanks at either end) and the second stays empty.
AddresseeLines ComposeAddressee(const QString &name1, const QString &name2, const QString &keisho,
    const QString &styleHonorific, bool oneLine = false);
