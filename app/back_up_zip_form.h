#pragma once
// The backup window " バックアップ  &  データメンテナンス": backup archives of the database, the
// restore from one, compaction, removal of old backups, and both of the last in one go, with
// a coloured log of what was done.

#include "widgets/master_fm0_form.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenuBar;
class QTextEdit;
class TAtenaDB;

class TBackUpZipForm : public TMasterFM0Form
{
    Q_OBJECT
public:
    explicit TBackUpZipForm(TAtenaDB &atena, QWidget *parent = nullptr);

    // Called after a restore replaced the database, so that open lists show its rows.
    std::function<void()> databaseReplaced;

    void BackUp();
    void Restore();
    void Compact();
    void DeleteOldBackUps();
    void BatchOptimize();

    QAction *ActionBackUp = nullptr; // "バックアップ(書庫作成)"
    QAction *ActionRestore = nullptr; // "リストア(書庫解凍)"
    QAction *ActionCompact = nullptr; // "データベースの最適化"
    QAction *ActionDeleteOldBackUps = nullptr; // "6月以上前のバックアップの削除"
    QAction *ActionBatchOptimize = nullptr; // "一括最適化"
    QAction *ActionClose = nullptr; // "閉じる"

    QMenuBar *MainMenu1 = nullptr;
    QLineEdit *FileNameEdit = nullptr; // the memo
    QLabel *FileNameLabel = nullptr; // the archive's name
    QTextEdit *RichEdit1 = nullptr; // the log

    struct LogLine
    {
        QString text;
        QColor color;
    };
    const QList<LogLine> &logLines() const { return m_log; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Appends a line; returns its index so that a progress line can be replaced later.
    int log(const QString &text, const QColor &color = Qt::black);
    void replaceLog(int index, const QString &text, const QColor &color);
    void renderLog();
    void showArchiveName();

    TAtenaDB &m_atena;
    QList<LogLine> m_log;
};
