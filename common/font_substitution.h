#pragma once
// Stored font names stay the names users chose on Windows (ＭＳ 明朝, Arial …); one table maps
// them to the fonts installed here.

// Installs the substitutions into QFont; call once after the application object exists.
void InstallFontSubstitutions();
