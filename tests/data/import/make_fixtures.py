#!/usr/bin/env python3
"""Writes the address text fixtures of tst_address_text and expected.json beside them.

Each fixture is an address list written in one encoding by Python's own codecs, so the bytes
do not come from the code under test. expected.json holds, per file, the code page the reader
must report and the exact cells of every record (at most 12 per record, as in the import grid).

Characters that Windows writes differently from the JIS standard tables are spliced in as the
bytes Windows writes: 髙 as FB FC in CP932, ① as AD A1 and 髙 as 8F F4 FB in EUC-JP (the
eucJP-ms layout), ① and 髙 as ESC $ B 2D 21 and ESC $ B 7C 62 in ISO-2022-JP. Python's
euc_jp and iso2022_jp codecs know only the JIS mapping, in which the wave dash and the minus
sign are U+301C and U+2212; read back with the Windows mapping they are ～ (U+FF5E) and
－ (U+FF0D), which is what the expected cells say.

Run: python3 make_fixtures.py   (from any folder; writes next to this script)
"""
import codecs
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CRLF = "\r\n"
GRID_COLUMNS = 12

# Characters written in Windows' own bytes, per encoding.
CP932_WINDOWS = {"髙": b"\xfb\xfc"}
EUC_WINDOWS = {"①": b"\xad\xa1", "髙": b"\x8f\xf4\xfb", "～": b"\xa1\xc1", "－": b"\xa1\xdd"}
JIS_WINDOWS = {"①": b"\x2d\x21", "髙": b"\x7c\x62", "～": b"\x21\x41", "－": b"\x21\x5d"}


def encode_cp932(text):
    return b"".join(CP932_WINDOWS.get(ch) or ch.encode("cp932") for ch in text)


def encode_euc(text):
    return b"".join(EUC_WINDOWS.get(ch) or ch.encode("euc_jp") for ch in text)


def encode_jis(text):
    """ISO-2022-JP as Windows code page 50220 writes it: runs of plain text go through
    Python's iso2022_jp codec, the Windows-only characters as JIS X 0208 pairs."""
    out, run = b"", ""
    for ch in text:
        if ch in JIS_WINDOWS:
            if run:
                out += run.encode("iso2022_jp")
                run = ""
            out += b"\x1b$B" + JIS_WINDOWS[ch] + b"\x1b(B"
        else:
            run += ch
    if run:
        out += run.encode("iso2022_jp")
    return out


def csv_line(cells, quote=False):
    if quote:
        return ",".join('"' + c.replace('"', '""') + '"' for c in cells)
    return ",".join(cells)


HEADER = ["番号", "氏名", "郵便番号", "住所1", "住所2"]
ROWS = [
    ["1", "山田太郎", "100-0001", "東京都千代田区千代田１－１", "皇居前ビル３Ｆ"],
    ["2", "髙橋花子", "530-0001", "大阪府大阪市北区梅田３－１－１", "梅田①号室"],
    ["3", "佐藤次郎", "060-0001", "北海道札幌市中央区北一条西２～３", ""],
]


def lines_text(rows, quote=False, end=CRLF, final_break=True):
    text = end.join(csv_line(r, quote) for r in rows)
    return text + end if final_break else text


fixtures = {}  # file name -> (bytes, expected dict)


def add(name, data, code_page, rows, lines=None, undecided=False, bad_chars=0, joined=(),
        unreadable_lines=(), other_lines=0):
    """joined: (first line, lines, closed) of each record made of several lines;
    unreadable_lines: the lines holding a character that cannot be read;
    other_lines: lines read in another encoding than the file's."""
    fixtures[name] = (data, {
        "codePage": code_page,
        "undecided": undecided,
        "badChars": bad_chars,
        "lineCount": len(rows) if lines is None else lines,
        "joined": [list(j) for j in joined],
        "unreadableLines": list(unreadable_lines),
        "otherEncodingLines": other_lines,
        "rows": [r[:GRID_COLUMNS] for r in rows],
    })


table = [HEADER] + ROWS

# The Unicode encodings.
text = lines_text(table)
add("utf8_bom.csv", codecs.BOM_UTF8 + text.encode("utf-8"), 65001, table)
add("utf16le.csv", codecs.BOM_UTF16_LE + text.encode("utf-16-le"), 1200, table)
add("utf16be.csv", codecs.BOM_UTF16_BE + text.encode("utf-16-be"), 1201, table)
# Unix line ends and no break after the last line.
add("utf8.csv", lines_text(table, end="\n", final_break=False).encode("utf-8"), 65002, table)
# UTF-16 without a byte-order mark, as some export tools write it: known by its zero bytes.
add("utf16le_nobom.csv", text.encode("utf-16-le"), 1200, table)
add("utf16be_nobom.csv", text.encode("utf-16-be"), 1201, table)

# UTF-8 whose first non-ASCII character takes two bytes (é), followed by Japanese text.
latin = [["No", "Name", "Zip", "Address1", "Address2"],
         ["1", "José Müller", "100-0001", "東京都千代田区千代田１－１", "Café ①"]]
add("utf8_two_byte_first.csv", lines_text(latin).encode("utf-8"), 65002, latin)

# The Japanese code pages, quoted fields as most spreadsheet programs write them.
add("cp932.csv", encode_cp932(lines_text(table, quote=True)), 932, table)
add("eucjp.csv", encode_euc(lines_text(table)), 20932, table)
add("iso2022jp.csv", encode_jis(lines_text(table)), 50220, table)

# More than 512 bytes of ASCII before the first Japanese character.
roman = [["ID", "Name", "Zip", "Address1", "Address2"]] + [
    [str(n), f"Customer {n:02d}", f"100-{n:04d}", f"{n}-1 Chiyoda Chiyoda-ku Tokyo", "Building A"]
    for n in range(1, 13)]
late = roman + [["13", "山田太郎", "100-0013", "東京都千代田区千代田１－１", "皇居前ビル３Ｆ"]]
assert len(lines_text(roman).encode("ascii")) > 512
add("cp932_ascii_head.csv", encode_cp932(lines_text(late)), 932, late)
add("eucjp_ascii_head.csv", encode_euc(lines_text(late)), 20932, late)

# Plain ASCII: read as Windows-1252.
add("ascii.csv", lines_text(roman[:4]).encode("ascii"), 1252, roman[:4])

# Half-width katakana in runs of two bytes: Shift-JIS and EUC-JP are told apart by no byte, and
# the file is valid CP932, so it is read as CP932.
kana = [["ID", "Kana"], ["1", "ﾔﾏﾀﾞ ﾀﾛｳｽ"], ["2", "ｽｽﾞｷ ｻｸﾗｺ"]]
add("kana_undecided.csv", lines_text(kana).encode("cp932"), 932, kana, undecided=True)

# EUC-JP whose kanji leads (0xEB, 0xEC) pair like CP932 double bytes but are no CP932 lead
# bytes: undecided by the detector, invalid as CP932, so read as EUC-JP. Each stands between
# ASCII bytes, so that no two of them look like one three-byte UTF-8 character.
rare = [bytes(pair).decode("euc_jp") for pair in ([0xEB, 0xA1], [0xEB, 0xC0], [0xEC, 0xD0])]
euc_rare = [["ID", "Fish"], ["1", rare[0]], ["2", rare[1] + "," + rare[2]]]
euc_rare_rows = [["ID", "Fish"], ["1", rare[0]], ["2", rare[1], rare[2]]]
add("eucjp_undecided.csv", lines_text(euc_rare).encode("euc_jp"), 20932, euc_rare_rows,
    undecided=True)

# Bytes that are no CP932 character: a lead byte with no character (85 40) and a lone 0xFD.
bad = (encode_cp932(lines_text([HEADER]) + "1,山田") + b"\x85\x40"
       + encode_cp932(",100-0001,東京都") + b"\xfd" + encode_cp932("," + CRLF))
add("cp932_invalid.csv", bad, 932,
    [HEADER, ["1", "山田\ufffd", "100-0001", "東京都\ufffd", ""]], bad_chars=2, unreadable_lines=[2])

# A list pasted together from a Shift-JIS file and a UTF-8 file: each line is read in its own
# encoding. The last line is broken in either (85 40 is no CP932 character): it keeps the
# file's encoding and its unreadable character.
mixed_rows = [
    ["1", "山田太郎", "100-0001", "東京都千代田区千代田１－１", "皇居前ビル３Ｆ"],
    ["2", "髙橋花子", "530-0001", "大阪府大阪市北区梅田３－１－１", "梅田①号室"],
    ["3", "佐藤次郎", "330-0063", "埼玉県さいたま市浦和区高砂3-15-1", ""],
]
mixed = (encode_cp932(lines_text([HEADER, mixed_rows[0]])) + lines_text([mixed_rows[1]]).encode("utf-8")
         + encode_cp932("3,佐藤") + b"\x85\x40" + encode_cp932(",330-0063,埼玉県さいたま市浦和区高砂3-15-1," + CRLF))
add("mixed_cp932_utf8.csv", mixed, 932,
    [HEADER, mixed_rows[0], mixed_rows[1], ["3", "佐藤\ufffd", "330-0063", "埼玉県さいたま市浦和区高砂3-15-1", ""]],
    bad_chars=1, unreadable_lines=[4], other_lines=1)
# The other way round: a UTF-8 list with a Shift-JIS line, and a UTF-8 line cut inside 郎.
mixed8 = (lines_text([HEADER, mixed_rows[0]]).encode("utf-8") + encode_cp932(lines_text([mixed_rows[1]]))
          + "3,佐藤次".encode("utf-8") + "郎".encode("utf-8")[:2]
          + ",330-0063,埼玉県さいたま市浦和区高砂3-15-1,".encode("utf-8") + CRLF.encode())
add("mixed_utf8_cp932.csv", mixed8, 65002,
    [HEADER, mixed_rows[0], mixed_rows[1], ["3", "佐藤次\ufffd", "330-0063", "埼玉県さいたま市浦和区高砂3-15-1", ""]],
    bad_chars=1, unreadable_lines=[4], other_lines=1)

# Cells as spreadsheet programs write them when they quote only some fields: blanks inside an
# unquoted cell belong to it, blanks around commas and quoted fields are dropped, and text
# after a closing quote stays in its cell.
partly = (
    "番号,氏名,郵便番号,住所1,住所2" + CRLF
    + '"1",山田 太郎,273-0102,千葉県鎌ケ谷市右京塚 東3丁目-20-5,郵便・A&bコーポB604号' + CRLF
    + ' "2" , 鈴木 花子 ,"100-0001", 東京都千代田区 千代田1-1 ,' + CRLF
    + '3,"佐藤" 次郎,"060-0001",札幌市,"" ' + CRLF
)
add("partly_quoted.csv", encode_cp932(partly), 932, [
    HEADER,
    ["1", "山田 太郎", "273-0102", "千葉県鎌ケ谷市右京塚 東3丁目-20-5", "郵便・A&bコーポB604号"],
    ["2", "鈴木 花子", "100-0001", "東京都千代田区 千代田1-1", ""],
    ["3", "佐藤 次郎", "060-0001", "札幌市", ""],
])

# A quote opened on line 2 and never closed: the rest of the file becomes one record.
unbalanced_rows = [[str(n), f"宛名{n}", "100-0001", f"東京都千代田区千代田{n}", ""] for n in range(1, 31)]
unbalanced = lines_text([HEADER]) + lines_text(unbalanced_rows).replace("宛名1,", '"宛名1,', 1)
add("unbalanced_quote.csv", encode_cp932(unbalanced), 932,
    [HEADER, ["1", unbalanced.split(CRLF, 1)[1].rstrip(CRLF).replace(CRLF, " ")[3:]]],
    lines=31, joined=[(2, 30, False)])

# Quoted fields over lines, doubled quotes, blanks outside quotes, and a last line that leaves
# a quote open.
multiline = (
    '"番号","氏名","住所1"' + CRLF
    + '"1","山田 太郎","東京都千代田区' + CRLF
    + '千代田１－１"' + CRLF
    + '"2",鈴木 花子,"大阪府 ""梅田"" ビル"' + CRLF
    + '3,佐藤,"札幌市' + CRLF
    + '中央区' + CRLF
)
add("quoted_multiline.csv", encode_cp932(multiline), 932, [
    ["番号", "氏名", "住所1"],
    ["1", "山田 太郎", "東京都千代田区 千代田１－１"],
    ["2", "鈴木 花子", '大阪府 "梅田" ビル'],
    ["3", "佐藤", "札幌市 中央区"],
], lines=6, joined=[(2, 2, True), (5, 2, False)])

# Fifteen fields a record: the grid keeps the first twelve.
wide = [[f"列{c}" for c in "ABCDEFGHIJKLMNO"],
        [str(n) for n in range(1, 16)],
        ["山田"] + [""] * 13 + ["最後"]]
add("fifteen_columns.csv", encode_cp932(lines_text(wide)), 932, wide)

# No header row: the first record is data.
add("no_header.csv", encode_cp932(lines_text(ROWS)), 932, ROWS)

# Not text: the start of a zip archive.
add("binary.csv", b"PK\x03\x04\x14\x00\x00\x00\x08\x00" + bytes(range(0, 256)), 0, [], lines=0)

for name, (data, _) in fixtures.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
# One record a line keeps expected.json readable.
with open(os.path.join(HERE, "expected.json"), "w", encoding="utf-8") as f:
    entries = []
    for name, (_, exp) in fixtures.items():
        head = ", ".join(f"{json.dumps(k)}: {json.dumps(v)}" for k, v in exp.items() if k != "rows")
        rows = ",\n   ".join(json.dumps(r, ensure_ascii=False) for r in exp["rows"])
        entries.append(f' {json.dumps(name)}: {{{head}, "rows": [\n   {rows}]}}')
    f.write("{\n" + ",\n".join(entries) + "\n}\n")
