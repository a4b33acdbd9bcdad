-- Schema of AtenaData.db with the reference rows and the starter styles.
-- Run by CreateDatabaseFromSchema in one transaction when the database file is missing.
-- Statements end with a semicolon at the end of a line, so no comment or text value here
-- may end a line with one.
--
-- Declared types keep the width and kind of each column (VARCHAR(n), CHAR(n), TINYINT for a
-- byte, FLOAT for a single, BOOLEAN for yes/no, DATETIME) so that the data layer can read
-- them back from the table.  Yes/no values are stored as 0/1, date-times as ISO text
-- 'yyyy-MM-dd HH:mm:ss.zzz'.  Calculated columns (LabelWidth, LabelHeight, NumOfCut, IsLabel,
-- PaperName, 線種名) are computed by the datasets and not stored.

CREATE TABLE EnvelopeStyle (
    ID              INTEGER PRIMARY KEY AUTOINCREMENT,
    EnvelopeName    VARCHAR(30),
    EnveloHeight    DOUBLE,
    EnveloWidth     DOUBLE,
    HoriVerti       INTEGER DEFAULT 0,
    PostTop         DOUBLE,
    PostLeft        DOUBLE,
    Add1Top         DOUBLE,
    Add1Left        DOUBLE,
    Add2Top         DOUBLE,
    Add2Left        DOUBLE,
    Name1Top        DOUBLE,
    Name1Left       DOUBLE,
    Name2Top        DOUBLE,
    Name2Left       DOUBLE,
    PostBarCodeTop  DOUBLE,
    PostBarCodeLeft DOUBLE,
    CustCodeTop     DOUBLE,
    CustCodeLeft    DOUBLE,
    PrintCustCode   BOOLEAN NOT NULL DEFAULT 1,
    Hagaki          BOOLEAN NOT NULL DEFAULT 0,
    AddLine1        BOOLEAN NOT NULL DEFAULT 0,
    NameLine1       BOOLEAN NOT NULL DEFAULT 0,
    PostFrameTop    DOUBLE,
    PostFrameLeft   FLOAT,
    PostFrameWidthA FLOAT,
    PostFrameWidthB FLOAT,
    PostFrameWidthC FLOAT,
    BottomMargin    DOUBLE,
    LeftMargin      DOUBLE,
    RightMargin     DOUBLE,
    ColumnSpace     DOUBLE,
    ColCount        INTEGER DEFAULT 1,
    RowCount        INTEGER DEFAULT 1,
    TopMargin       DOUBLE,
    Fixed           BOOLEAN NOT NULL DEFAULT 0,
    UserName        VARCHAR(50),
    LastUserName    VARCHAR(50),
    LastUseDateTime DATETIME,
    RegisteredDate  DATETIME,
    Private         BOOLEAN NOT NULL DEFAULT 0,
    PostBarCodeSize DOUBLE DEFAULT 10
);

CREATE TABLE EnvFont (
    ID                  INTEGER PRIMARY KEY AUTOINCREMENT,
    EnvID               INTEGER,
    PostCode_Name       VARCHAR(255) DEFAULT 'Arial',
    PostCode_Size       INTEGER DEFAULT 14,
    PostCode_Style      TINYINT,
    PostCode_Color      CHAR(20),
    Add1_Name           VARCHAR(255) DEFAULT 'ＭＳ Ｐ明朝',
    Add1_Size           INTEGER DEFAULT 14,
    Add1_Style          TINYINT,
    Add1_Color          CHAR(20),
    Add1_Orientation    INTEGER DEFAULT 0,
    Add2_Name           VARCHAR(255) DEFAULT 'ＭＳ Ｐ明朝',
    Add2_Size           INTEGER DEFAULT 14,
    Add2_Style          TINYINT,
    Add2_Color          CHAR(20),
    Add2_Orientation    INTEGER DEFAULT 0,
    Name1_Name          VARCHAR(255) DEFAULT 'ＭＳ Ｐ明朝',
    Name1_Size          INTEGER DEFAULT 14,
    Name1_Style         TINYINT,
    Name1_Color         CHAR(20),
    Name1_Orientation   INTEGER DEFAULT 0,
    Name2_Name          VARCHAR(255) DEFAULT 'ＭＳ Ｐ明朝',
    Name2_Size          INTEGER DEFAULT 14,
    Name2_Style         TINYINT,
    Name2_Color         CHAR(20),
    Name2_Orientation   INTEGER DEFAULT 0,
    Custcode_Name       VARCHAR(255) DEFAULT 'ＭＳ Ｐ明朝',
    Custcode_Size       INTEGER DEFAULT 14,
    Custcode_Style      TINYINT,
    Custcode_Color      CHAR(20),
    Custcode_Orientation INTEGER DEFAULT 0
);

CREATE INDEX EnvFont_EnvID ON EnvFont (EnvID);

CREATE TABLE EnvSize (
    EnveShu VARCHAR(50),
    Tate    INTEGER,
    Yoko    INTEGER
);

CREATE TABLE Signature (
    ID              INTEGER PRIMARY KEY AUTOINCREMENT,
    Title           VARCHAR(100),
    SignatureImage  BLOB,
    FTop            FLOAT,
    FWidth          FLOAT,
    FHeight         FLOAT,
    FLeft           FLOAT,
    FPrint          BOOLEAN NOT NULL DEFAULT 1,
    FPenStyle       INTEGER,
    FPenWidth       INTEGER,
    FRoundRect      BOOLEAN NOT NULL DEFAULT 0,
    TTop            FLOAT,
    TLeft           FLOAT,
    Fixed           BOOLEAN NOT NULL DEFAULT 0,
    UserName        VARCHAR(255),
    Private         BOOLEAN NOT NULL DEFAULT 0,
    RegisteredDate  DATETIME,
    LastUseDateTime DATETIME
);

CREATE TABLE ConstDef (
    Class1 VARCHAR(50),
    Class2 VARCHAR(50),
    S1     VARCHAR(255),
    NI1    INTEGER,
    DT     DATETIME
);

CREATE TABLE PrintUserStyle (
    ID           INTEGER PRIMARY KEY AUTOINCREMENT,
    ComName      VARCHAR(255),
    UserName     VARCHAR(255),
    PrintEnvID   INTEGER,
    PrintLabelID INTEGER,
    PrintTime    DATETIME
);

CREATE TABLE PastRecord (
    ID             INTEGER PRIMARY KEY AUTOINCREMENT,
    OpenTimeStamp  DATETIME,
    CloseTimeStamp DATETIME,
    ComName        VARCHAR(30),
    UserName       VARCHAR(30),
    OS             VARCHAR(100),
    LocalAddress   VARCHAR(20),
    ScreenSize     VARCHAR(20)
);

CREATE TABLE PostZipCode (
    ZipCode        VARCHAR(7),
    Prefectures    VARCHAR(20),
    Municipalities VARCHAR(30),
    Machi          VARCHAR(120)
);

CREATE INDEX PostZipCode_ZipCode ON PostZipCode (ZipCode);

CREATE TABLE JigyosyoZipCode (
    JISCode        INTEGER,
    NameKana       VARCHAR(255),
    NameKanji      VARCHAR(255),
    Prefectures    VARCHAR(255),
    Municipalities VARCHAR(255),
    Town           VARCHAR(255),
    AddNo          VARCHAR(255),
    ZipCode        VARCHAR(255)
);

CREATE INDEX JigyosyoZipCode_ZipCode ON JigyosyoZipCode (ZipCode);

-- Kept for old maintenance statements: rows are only ever deleted by TouchTime.
CREATE TABLE UsedFileList (
    ID               INTEGER PRIMARY KEY AUTOINCREMENT,
    ComName          VARCHAR(30),
    UserName         VARCHAR(30),
    OriginalFileFull VARCHAR(255),
    JsonFileFull     VARCHAR(255),
    TouchTime        DATETIME
);

-- Paper sizes in whole millimetres, Tate = height, Yoko = width, upright.  A style's paper
-- name is looked up by its size, so every size appears once (洋長3号 is the size of 長形3号).
INSERT INTO EnvSize (EnveShu, Tate, Yoko) VALUES
    ('長形3号', 235, 120),
    ('長形4号', 205, 90),
    ('長形40号', 225, 90),
    ('長形30号', 235, 92),
    ('長形2号', 277, 119),
    ('角形0号', 382, 287),
    ('角形1号', 382, 270),
    ('角形2号', 332, 240),
    ('角形3号', 277, 216),
    ('角形4号', 267, 197),
    ('角形5号', 240, 190),
    ('角形6号', 229, 162),
    ('角形7号', 205, 142),
    ('角形8号', 197, 119),
    ('角形20号', 324, 229),
    ('洋形1号', 176, 120),
    ('洋形2号', 162, 114),
    ('洋形3号', 148, 98),
    ('洋形4号', 235, 105),
    ('洋形5号', 217, 95),
    ('洋形6号', 190, 98),
    ('洋形7号', 165, 92),
    ('はがき', 148, 100),
    ('往復はがき', 148, 200),
    ('A3', 420, 297),
    ('A4', 297, 210),
    ('A5', 210, 148),
    ('A6', 148, 105),
    ('B4', 364, 257),
    ('B5', 257, 182),
    ('レター', 279, 216);

-- Frame line styles of sender blocks: NI1 is the pen style number (solid, dash, dot,
-- dash-dot, dash-dot-dot, none).
INSERT INTO ConstDef (Class1, Class2, S1, NI1) VALUES
    ('署名フレーム', 'PenStyle', '実線', 0),
    ('署名フレーム', 'PenStyle', '破線', 1),
    ('署名フレーム', 'PenStyle', '点線', 2),
    ('署名フレーム', 'PenStyle', '一点鎖線', 3),
    ('署名フレーム', 'PenStyle', '二点鎖線', 4),
    ('署名フレーム', 'PenStyle', '線なし', 5);

-- A sample sender block, shared by everybody: the sender's address in two small lines and the
-- name in a bold one, in a frame narrow enough for the lower left of every starter piece: left of
-- the names of the upright postcard and envelope, below the barcode of the horizontal postcard,
-- and left of the lines of the horizontal envelopes, whose paper it keeps within.  The text is Qt
-- rich text (the HTML that QTextDocument writes).
INSERT INTO Signature (Title, SignatureImage, FTop, FWidth, FHeight, FLeft, FPrint, FPenStyle,
        FPenWidth, FRoundRect, TTop, TLeft, Fixed, UserName, Private, RegisteredDate) VALUES
    ('見本_差出人', '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0//EN" "http://www.w3.org/TR/REC-html40/strict.dtd">
<html><head><meta name="qrichtext" content="1" /><meta charset="utf-8" /><style type="text/css">
p, li { white-space: pre-wrap; }
hr { height: 1px; border-width: 0; }
li.unchecked::marker { content: "\2610"; }
li.checked::marker { content: "\2612"; }
</style></head><body style=" font-family:''ＭＳ 明朝''; font-size:10.5pt; font-weight:400; font-style:normal;">
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-size:8pt;">〒100-0001<br />東京都千代田区千代田1-1</span></p>
<p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"><span style=" font-size:16pt; font-weight:700;">見本 太郎</span></p></body></html>',
        92, 35, 20, 4, 1, 0,
        1, 1, 2, 1, 0, NULL, 0, '2026-01-01 00:00:00.000');

-- Starter styles, shared by everybody (no creator).  The postcards carry the zip-box
-- geometry of official postcards; the upright 長形3号 prints into the envelope's boxes, which
-- end 8 mm from its right edge like a postcard's.  Every barcode keeps 2 mm clear of its label's
-- edges and of the other items, and on a single piece 10 mm from its edges: 9.5 pt on the
-- horizontal postcard, and 8 pt (63.8 mm) centred on the 70 mm labels of the 24面 sheet.  The
-- lower left of every single piece stays free for the sample sender block: the horizontal
-- postcard's lines and barcode stand higher than the はがき標準 layout, and the customer codes
-- of the horizontal pieces print at the right.
INSERT INTO EnvelopeStyle (EnvelopeName, EnveloHeight, EnveloWidth, HoriVerti,
        PostTop, PostLeft, Add1Top, Add1Left, Add2Top, Add2Left,
        Name1Top, Name1Left, Name2Top, Name2Left,
        PostBarCodeTop, PostBarCodeLeft, CustCodeTop, CustCodeLeft,
        PrintCustCode, Hagaki, AddLine1, NameLine1,
        PostFrameTop, PostFrameLeft, PostFrameWidthA, PostFrameWidthB, PostFrameWidthC,
        BottomMargin, LeftMargin, RightMargin, ColumnSpace, ColCount, RowCount, TopMargin,
        Fixed, UserName, Private, PostBarCodeSize) VALUES
    ('長形3号 縦書き', 235, 120, 1,
        12, 64, 35, 92, 45, 82,
        55, 60, 55, 50,
        35, 105, 190, 8,
        1, 1, 0, 0,
        12.0, 64.3, 19.7, 21.6, 47.7,
        0, 0, 0, 0, 1, 1, 0,
        0, NULL, 0, 10),
    ('長形3号 横書き', 120, 235, 0,
        20, 90, 40, 90, 50, 90,
        62, 100, 72, 100,
        92, 90, 105, 180,
        1, 0, 0, 0,
        NULL, NULL, NULL, NULL, NULL,
        0, 0, 0, 0, 1, 1, 0,
        0, NULL, 0, 10),
    ('洋形2号 横書き', 114, 162, 0,
        15, 45, 32, 45, 42, 45,
        58, 50, 68, 50,
        85, 45, 100, 130,
        1, 0, 0, 0,
        NULL, NULL, NULL, NULL, NULL,
        0, 0, 0, 0, 1, 1, 0,
        0, NULL, 0, 10),
    ('はがき 横書き', 148, 100, 0,
        14, 45, 42, 20, 51, 20,
        61, 20, 70, 20,
        81, 12, 95, 60,
        1, 1, 0, 0,
        12.0, 44.3, 19.7, 21.6, 47.7,
        0, 0, 0, 0, 1, 1, 0,
        0, NULL, 0, 9.5),
    ('はがき 縦書き', 148, 100, 1,
        14, 45, 30, 78, 40, 70,
        40, 50, 40, 42,
        30, 86, 40, 5,
        1, 1, 0, 0,
        12.0, 44.3, 19.7, 21.6, 47.7,
        0, 0, 0, 0, 1, 1, 0,
        0, NULL, 0, 10),
    ('A4 ラベル 12面', 297, 210, 0,
        3, 5, 11, 5, 17.5, 5,
        26, 5, 32.5, 5,
        42.5, 16.5, 2, 80,
        1, 0, 0, 0,
        NULL, NULL, NULL, NULL, NULL,
        0, 0, 0, 0, 2, 6, 0,
        0, NULL, 0, 10),
    ('A4 ラベル 24面', 297, 210, 0,
        3, 4, 8, 4, 13, 4,
        18, 4, 23, 4,
        31, 3, 1, 45,
        1, 0, 0, 0,
        NULL, NULL, NULL, NULL, NULL,
        0, 0, 0, 0, 3, 8, 0,
        0, NULL, 0, 8);

-- One font row per starter style.  Vertical styles use the vertical ("@") variants for
-- every line but the zip code.
INSERT INTO EnvFont (EnvID,
        PostCode_Name, PostCode_Size, PostCode_Style, PostCode_Color,
        Add1_Name, Add1_Size, Add1_Style, Add1_Color, Add1_Orientation,
        Add2_Name, Add2_Size, Add2_Style, Add2_Color, Add2_Orientation,
        Name1_Name, Name1_Size, Name1_Style, Name1_Color, Name1_Orientation,
        Name2_Name, Name2_Size, Name2_Style, Name2_Color, Name2_Orientation,
        Custcode_Name, Custcode_Size, Custcode_Style, Custcode_Color, Custcode_Orientation)
    SELECT ID, 'Arial', 14, 0, 'clBlack',
        '@ＭＳ Ｐ明朝', 14, 0, 'clBlack', 0,
        '@ＭＳ Ｐ明朝', 14, 0, 'clBlack', 0,
        '@ＭＳ Ｐ明朝', 18, 0, 'clBlack', 0,
        '@ＭＳ Ｐ明朝', 18, 0, 'clBlack', 0,
        '@ＭＳ Ｐ明朝', 10, 0, 'clBlack', 0
    FROM EnvelopeStyle WHERE EnvelopeName IN ('長形3号 縦書き', 'はがき 縦書き');

INSERT INTO EnvFont (EnvID,
        PostCode_Name, PostCode_Size, PostCode_Style, PostCode_Color,
        Add1_Name, Add1_Size, Add1_Style, Add1_Color, Add1_Orientation,
        Add2_Name, Add2_Size, Add2_Style, Add2_Color, Add2_Orientation,
        Name1_Name, Name1_Size, Name1_Style, Name1_Color, Name1_Orientation,
        Name2_Name, Name2_Size, Name2_Style, Name2_Color, Name2_Orientation,
        Custcode_Name, Custcode_Size, Custcode_Style, Custcode_Color, Custcode_Orientation)
    SELECT ID, 'Arial', 14, 0, 'clBlack',
        'ＭＳ Ｐ明朝', 14, 0, 'clBlack', 0,
        'ＭＳ Ｐ明朝', 14, 0, 'clBlack', 0,
        'ＭＳ Ｐ明朝', 18, 0, 'clBlack', 0,
        'ＭＳ Ｐ明朝', 18, 0, 'clBlack', 0,
        'ＭＳ Ｐ明朝', 10, 0, 'clBlack', 0
    FROM EnvelopeStyle WHERE EnvelopeName IN ('長形3号 横書き', '洋形2号 横書き', 'はがき 横書き');

INSERT INTO EnvFont (EnvID,
        PostCode_Name, PostCode_Size, PostCode_Style, PostCode_Color,
        Add1_Name, Add1_Size, Add1_Style, Add1_Color, Add1_Orientation,
        Add2_Name, Add2_Size, Add2_Style, Add2_Color, Add2_Orientation,
        Name1_Name, Name1_Size, Name1_Style, Name1_Color, Name1_Orientation,
        Name2_Name, Name2_Size, Name2_Style, Name2_Color, Name2_Orientation,
        Custcode_Name, Custcode_Size, Custcode_Style, Custcode_Color, Custcode_Orientation)
    SELECT ID, 'Arial', 12, 0, 'clBlack',
        'ＭＳ Ｐ明朝', 12, 0, 'clBlack', 0,
        'ＭＳ Ｐ明朝', 12, 0, 'clBlack', 0,
        'ＭＳ Ｐ明朝', 12, 0, 'clBlack', 0,
        'ＭＳ Ｐ明朝', 12, 0, 'clBlack', 0,
        'ＭＳ Ｐ明朝', 12, 0, 'clBlack', 0
    FROM EnvelopeStyle WHERE EnvelopeName = 'A4 ラベル 12面';

INSERT INTO EnvFont (EnvID,
        PostCode_Name, PostCode_Size, PostCode_Style, PostCode_Color,
        Add1_Name, Add1_Size, Add1_Style, Add1_Color, Add1_Orientation,
        Add2_Name, Add2_Size, Add2_Style, Add2_Color, Add2_Orientation,
        Name1_Name, Name1_Size, Name1_Style, Name1_Color, Name1_Orientation,
        Name2_Name, Name2_Size, Name2_Style, Name2_Color, Name2_Orientation,
        Custcode_Name, Custcode_Size, Custcode_Style, Custcode_Color, Custcode_Orientation)
    SELECT ID, 'Arial', 11, 0, 'clBlack',
        'ＭＳ Ｐ明朝', 11, 0, 'clBlack', 0,
        'ＭＳ Ｐ明朝', 11, 0, 'clBlack', 0,
        'ＭＳ Ｐ明朝', 11, 0, 'clBlack', 0,
        'ＭＳ Ｐ明朝', 11, 0, 'clBlack', 0,
        'ＭＳ Ｐ明朝', 11, 0, 'clBlack', 0
    FROM EnvelopeStyle WHERE EnvelopeName = 'A4 ラベル 24面';
