INSERT INTO EnvelopeStyle (
       EnvelopeName, EnveloHeight, EnveloWidth, HoriVerti,
       PostTop, PostLeft, Add1Top, Add1Left,
       Add2Top, Add2Left, Name1Top, Name1Left,
       Name2Top, Name2Left, PostBarCodeTop, PostBarCodeLeft,
       CustCodeTop, CustCodeLeft, PrintCustCode, Hagaki,
       AddLine1, NameLine1, PostFrameTop, PostFrameLeft,
       PostFrameWidthA, PostFrameWidthB, PostFrameWidthC, BottomMargin,
       LeftMargin, RightMargin, ColumnSpace, ColCount,
       RowCount, TopMargin, Fixed, UserName,
       LastUserName, LastUseDateTime, RegisteredDate, Private,
       PostBarCodeSize
       )
SELECT
       :NewName, EnveloHeight, EnveloWidth, HoriVerti,
       PostTop, PostLeft, Add1Top, Add1Left,
       Add2Top, Add2Left, Name1Top, Name1Left,
       Name2Top, Name2Left, PostBarCodeTop, PostBarCodeLeft,
       CustCodeTop, CustCodeLeft, PrintCustCode, Hagaki,
       AddLine1, NameLine1, PostFrameTop, PostFrameLeft,
       PostFrameWidthA, PostFrameWidthB, PostFrameWidthC, BottomMargin,
       LeftMargin, RightMargin, ColumnSpace, ColCount,
       RowCount, TopMargin, Fixed, :UserName,
       LastUserName, LastUseDateTime, RegisteredDate, Private,
       PostBarCodeSize
FROM EnvelopeStyle
WHERE ID = :ID
