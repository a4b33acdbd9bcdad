DELETE FROM EnvFont
WHERE NOT EXISTS (SELECT ID FROM EnvelopeStyle
                  WHERE EnvelopeStyle.ID = EnvFont.EnvID)
