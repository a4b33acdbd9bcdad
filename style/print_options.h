#pragma once
// The print options of the layout designer as one plain value: what is printed on each piece and
// how its lines are arranged. The fields carry the names of the designer's controls, which are
// also the column names of PrintOptionMemT; the defaults are the values the window is built with.

#include <QString>

#include <optional>

// SignPrintRadioGroup ("印刷内容"): its item index.
enum class PrintContent : qint32 {
    AddressOnly = 0, // "宛名だけ"
    AddressAndSender = 1, // "宛名＋署名"
    SenderOnly = 2, // "署名だけ"
};

inline const QString DefaultHonorific = QStringLiteral("様");

// VerticalNumbersComboBox ("縦書きの数字"): how the numbers of an address print in vertical
// writing; its item index.
enum class VerticalNumbers : qint32 {
    Kanji = 0, // 漢数字 digit by digit: 二三, 一〇
    KanjiWithTen = 1, // 漢数字 with 十百千: 二十三, 十
    Arabic = 2, // upright digits, two-digit numbers side by side in one cell (縦中横)
};

// VerticalHyphenComboBox ("縦書きのハイフン"): the hyphen between the numbers of an address in
// vertical writing; its item index.
enum class VerticalHyphen : qint32 {
    Line = 0, // a line the height of a character
    No = 1, // the kana の: 一の三の二
};

struct PrintOptions
{
    bool CustCodePrintCheckBox = false; // "お客様ｺｰﾄﾞ印刷"
    bool CheckBoxPrintBarCode = true; // "バーコード印刷"
    QString SamaComboBox = DefaultHonorific; // "様・御中": the honorific, any text
    qint32 SignPrintRadioGroup = qint32(PrintContent::AddressOnly);
    std::optional<qint32> PrintJun; // a column of every stored row that is never filled
    bool AddOneLineCheckBox = false; // "住所１＋住所２": Add1 and Add2 joined in the Add1 line
    bool NameOneLineCheckBox = false; // "名前１＋名前２"
    bool CheckBoxAdd1WordWrap = false; // "自動改行" of each line
    bool CheckBoxAdd2WordWrap = false;
    bool CheckBoxName1WordWrap = false;
    bool CheckBoxName2WordWrap = false;
    bool CutMarkCheckBox = false; // "トンボ": kept per user only, not per address file
    // LabelOrderRadioGroup ("ラベルの順番"): 0 縦 (down the columns), 1 横 (across the rows);
    // the values of LabelOrder (style/style_geometry.h).
    qint32 LabelOrderRadioGroup = 0;
    // "はみ出す行を縮小": a line that would run past its label is narrowed (down to 60 %) instead.
    bool CondenseOverflowCheckBox = false;
    qint32 VerticalNumbersComboBox = qint32(VerticalNumbers::Kanji);
    qint32 VerticalHyphenComboBox = qint32(VerticalHyphen::Line);

    PrintContent content() const { return PrintContent(SignPrintRadioGroup); }
    VerticalNumbers verticalNumbers() const { return VerticalNumbers(VerticalNumbersComboBox); }
    VerticalHyphen verticalHyphen() const { return VerticalHyphen(VerticalHyphenComboBox); }

    bool operator==(const PrintOptions &) const = default;
};
