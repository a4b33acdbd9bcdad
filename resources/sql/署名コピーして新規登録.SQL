INSERT INTO Signature (
       Title, SignatureImage, FTop, FWidth,
       FHeight, FLeft, FPrint, FPenStyle,
       FPenWidth, FRoundRect, TTop, TLeft,
       Fixed, UserName, Private, RegisteredDate,
       LastUseDateTime
       )
SELECT
       :NewTitle, SignatureImage, FTop, FWidth,
       FHeight, FLeft, FPrint, FPenStyle,
       FPenWidth, FRoundRect, TTop, TLeft,
       False, :UserName, Private, :Time,
       LastUseDateTime
FROM Signature
WHERE ID = :ID
