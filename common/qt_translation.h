#pragma once
// Qt's own texts (standard buttons, file, font, colour and print dialogs) in Japanese, from the
// translations Qt ships with the system.

class QCoreApplication;

// Installs Qt's Japanese translation on app; false when the system has none.
bool InstallQtJapaneseTranslation(QCoreApplication &app);
