/*
 * Starts the address-label program. It sets up Qt and reads the command line, then builds the main
 * window and the data module, then the long-lived windows in a fixed order, and wires them to each
 * other through the callbacks the main window and the designer expose. Every object lives on
 * main's stack, so the lambdas capture them by reference and stay valid until the event loop ends.
 * Rarely used windows are made on first use and kept in unique_ptrs. A screenshot run grabs a
 * window after a timer and ends through the main window's termination action. After the loop, the
 * global hooks are cleared, and any restart program is started detached.
 */
#include "app/back_up_zip_form.h"
#include "app/current_user_form.h"
#include "app/delete_unused_files_form.h"
#include "app/load_option_form.h"
#include "app/main_window.h"
#include "app/maintenance_list_form.h"
#include "app/option_set_form.h"
#include "app/program_update_flow.h"
#include "app/unix_signals.h"
#include "app/up_date_jigyosyo_zip_code_form.h"
#include "app/used_file_history.h"
#include "common/font_substitution.h"
#include "common/qt_translation.h"
#include "datamodule/atena_db.h"
#include "designer/envelope_style_set_form.h"
#include "designer/sender_tab_widget.h"
#include "print/print_data.h"
#include "print/print_job.h"
#include "style/style_rules.h"
#include "widgets/dialogs_widget.h"
#include "widgets/print_cust_grid_form.h"
#include "widgets/processing_form.h"
#include "widgets/report_preview_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QFontDialog>
#include <QProcess>
#include <QStatusBar>
#include <QTimer>

#include <memory>
#include <utility>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("ｶｽﾀﾏﾊﾞｰｺｰﾄﾞ付Lumetta"));
    InstallFontSubstitutions();
    InstallQtJapaneseTranslation(app);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
        QStringLiteral("Saves a picture of the main window to FILE and ends."), QStringLiteral("FILE"));
    parser.addOption(screenshotOption);
    const QCommandLineOption designerOption(QStringLiteral("designer"),
        QStringLiteral("Opens the style designer on STYLE after start (with --screenshot: "
                       "saves the designer instead of the main window)."),
        QStringLiteral("STYLE"));
    parser.addOption(designerOption);
    const QCommandLineOption senderOption(QStringLiteral("sender"),
        QStringLiteral("With --designer: shows the page 署名 with the sender block TITLE, printed with the address."),
        QStringLiteral("TITLE"));
    parser.addOption(senderOption);
    const QCommandLineOption dialogShotOption(QStringLiteral("screenshot-dialog"),
        QStringLiteral("Saves a picture of the font dialog, as the designer opens it, to FILE and ends."),
        QStringLiteral("FILE"));
    parser.addOption(dialogShotOption);
    const QCommandLineOption printCheckOption(QStringLiteral("print-check"),
        QStringLiteral("With --designer: runs エラーチェック and shows 宛名リスト (with --screenshot: saves it)."));
    parser.addOption(printCheckOption);
    parser.addPositionalArgument(QStringLiteral("FILE"),
        QStringLiteral("An address file to open at start, as from the history."), QStringLiteral("[FILE]"));
    parser.process(app);

    // This run returns before any data module or main window exists. The parentless dialog is
    // grabbed 1500 ms after showing, the loop is quit, and the dialog is deleted by hand once exec
    // returns.
    if (parser.isSet(dialogShotOption)) {
        // Qt's own dialog in Japanese, for the documentation.
        QFont current(QStringLiteral("ＭＳ Ｐ明朝"));
        current.setPointSize(12);
        QFontDialog *dialog = MakeFontDialog(current, QStringLiteral("フォントの指定"), nullptr);
        dialog->show();
        const QString path = parser.value(dialogShotOption);
        QTimer::singleShot(1500, dialog, [dialog, path] {
            dialog->grab().save(path);
            QCoreApplication::quit();
        });
        const int rc = app.exec();
        delete dialog;
        return rc;
    }

    // The dialog helper is registered globally while it lives on this stack, so it is unregistered
    // before main returns.
    WidgetDialogs dialogs;
    SetAppDialogs(&dialogs);

    // The main window first, then the data module; the window's creation must not touch data.
    TMainForm mainForm;
    dialogs.setParentWindow(&mainForm);
    TAtenaDB atenaDB;
    {
        // The start-up may fill the zip-code tables, with the processing dialog showing.
        TProcessingForm startUpProcessing;
        // A failed start-up returns 1 before the main window is shown. The processing form exists
        // only inside this block, so it is destroyed as soon as start-up ends.
        if (!atenaDB.StartUp())
            return 1;
    }
    StyleRules styleRules(atenaDB);
    mainForm.setDataModule(&atenaDB);
    TEnvelopeStyleSetForm envelopeStyleSetForm(atenaDB, styleRules, &mainForm);
    // The designer asks for the current history file through this callback; it gets an empty
    // string when the main window has no such callback set.
    envelopeStyleSetForm.currentAddressFile
        = [&mainForm] { return mainForm.currentHistoryFile ? mainForm.currentHistoryFile() : QString(); };
    mainForm.showEnvelopeStyleSetForm
        = [&envelopeStyleSetForm](bool senderOnly) { envelopeStyleSetForm.ShowFor(senderOnly); };
    // std::exchange reads and resets the flag in one step, so a change raised by the import
    // dialog's dataChanged signal is taken by the designer only once.
    envelopeStyleSetForm.takeDataChanged = [&mainForm] { return std::exchange(mainForm.DataChanged, false); };
    envelopeStyleSetForm.userFolderCleared = [&mainForm] { return mainForm.UserFolderCleared; };
    envelopeStyleSetForm.printerSetup = ShowPrinterSetup;
    // The preview runs the check before printing over its rows, with the program's zip tables.
    SetPreviewPrintCheck([&atenaDB](const ReportSetup &setup, const QList<AddressRecord> &rows) {
        return RunPrintErrorCheck(setup, rows, PrintCheckTables {&atenaDB.zipTowns(), &atenaDB.businessZipCodes()});
    });
    // After a job went to the printer, the main window's status bar says so.
    SetPrintSentReporter([&mainForm](const QString &message) { mainForm.statusBar()->showMessage(message); });
    ConnectDesignerToProgramEnd(envelopeStyleSetForm, mainForm);
    // The remaining long-lived windows in their order; the processing dialog is last.
    TOptionSetForm optionSetForm(&mainForm); // reads the colour settings
    envelopeStyleSetForm.showColorSettings = [&optionSetForm] { optionSetForm.exec(); };
    // The import dialog converts into the data module's address table. An import of another file
    // sets the main window's DataChanged, and its "終了" goes through the same termination action as
    // the main window's own.
    TLoadOptionForm loadOptionForm(atenaDB.CustDataMT, &mainForm);
    loadOptionForm.UserFolderCleared = [&mainForm] { return mainForm.UserFolderCleared; };
    QObject::connect(
        &loadOptionForm, &TLoadOptionForm::dataChanged, &mainForm, [&mainForm] { mainForm.DataChanged = true; });
    QObject::connect(&loadOptionForm, &TLoadOptionForm::terminateRequested, &mainForm,
        [&mainForm] { mainForm.ActionTerminateOperations->trigger(); });
    mainForm.runImportDialog = ImportDialogRunner(loadOptionForm);
    TBackUpZipForm backUpZipForm(atenaDB, &mainForm);
    mainForm.showBackUpForm = [&backUpZipForm] { backUpZipForm.exec(); };
    TProcessingForm processingForm;
    // The zip-code window is made on first use and kept.
    std::unique_ptr<TUpDateJigyosyoZipCodeForm> zipCodeForm;
    // Both zip-code callbacks create the window when it is missing, so whichever runs first makes
    // it and the other reuses it.
    mainForm.showZipCodeForm = [&zipCodeForm, &atenaDB, &mainForm] {
        if (!zipCodeForm)
            zipCodeForm = std::make_unique<TUpDateJigyosyoZipCodeForm>(atenaDB, &mainForm);
        zipCodeForm->exec();
    };
    mainForm.setUpPostZipCodes = [&zipCodeForm, &atenaDB, &mainForm] {
        if (!zipCodeForm)
            zipCodeForm = std::make_unique<TUpDateJigyosyoZipCodeForm>(atenaDB, &mainForm);
        zipCodeForm->PostZipCodeTableSetUpGo();
    };
    ConnectPrintDataWindow(envelopeStyleSetForm, mainForm);

    // The clean-up window and the session list are made on first use and kept.
    std::unique_ptr<TDeleteUnusedFilesForm> deleteUnusedFilesForm;
    // The window is made only when the clean-up is first asked for. Later calls reopen the same
    // instance, so it keeps whatever state it had.
    mainForm.showDeleteUnusedFilesForm = [&deleteUnusedFilesForm, &atenaDB, &mainForm] {
        if (!deleteUnusedFilesForm)
            deleteUnusedFilesForm = std::make_unique<TDeleteUnusedFilesForm>(atenaDB, &mainForm);
        deleteUnusedFilesForm->exec();
    };
    std::unique_ptr<TCurrentUserForm> currentUserForm;
    mainForm.showCurrentUserForm = [&currentUserForm, &atenaDB, &mainForm] {
        if (!currentUserForm)
            currentUserForm = std::make_unique<TCurrentUserForm>(atenaDB, &mainForm);
        currentUserForm->exec();
    };

    std::unique_ptr<TMaintenanceListForm> styleMaintenance;
    // Both maintenance windows share one class and differ only in the query they edit and their
    // caption; each is made once, on first use.
    mainForm.showStyleListMaintenance = [&styleMaintenance, &atenaDB, &mainForm] {
        if (!styleMaintenance)
            styleMaintenance = std::make_unique<TMaintenanceListForm>(
                atenaDB.EnvelopeStyleQ, QStringLiteral("書式一覧メンテナンス"), &mainForm);
        styleMaintenance->ShowMaintenance();
    };
    std::unique_ptr<TMaintenanceListForm> signatureMaintenance;
    mainForm.showSignatureListMaintenance = [&signatureMaintenance, &atenaDB, &mainForm] {
        if (!signatureMaintenance)
            signatureMaintenance = std::make_unique<TMaintenanceListForm>(
                atenaDB.SignatureQ, QStringLiteral("署名一覧メンテ"), &mainForm);
        signatureMaintenance->ShowMaintenance();
    };

    // Printing: the rows of the chosen category with their print flag become the print data.
    mainForm.ActionPrintDataSet = [&atenaDB, &mainForm] {
        // The "all categories" entry is passed as std::nullopt, and any other text in the filter
        // box is passed as the category name.
        const QString category = mainForm.FilterComboBox->currentText();
        ActionPrintDataSet(
            atenaDB, category == AddressList::AllCategories ? std::nullopt : std::optional<QString>(category));
    };
    // Each print adds its file to the used-file history when the main window has one. The print
    // options are ignored.
    SetLastPrintRecorder([&mainForm](const QString &path, const PrintOptions &) {
        if (UsedFileHistory *history = mainForm.usedFileHistory())
            history->UsedFileListEntry(path);
    });

    // The update check; an update's restart starts the new program once this one has ended.
    ProgramUpdateFlow programUpdate;
    mainForm.setProgramUpdate(&programUpdate);

    UnixSignalWatcher signalWatcher;
    // A logout or kill leaves nobody to answer a question.
    QObject::connect(&signalWatcher, &UnixSignalWatcher::terminationRequested, &mainForm, &TMainForm::EndUnattended);

    mainForm.show();
    // Only the first positional argument is used, made absolute before it is handed on.
    const QString startFile = parser.positionalArguments().isEmpty()
        ? QString()
        : QFileInfo(parser.positionalArguments().constFirst()).absoluteFilePath();
    const QString startStyle = parser.value(designerOption);
    const bool openDesigner = parser.isSet(designerOption);
    // A zero-delay timer runs this once the event loop has started, after the main window is
    // shown. With --designer the print data is set before the designer opens, even when no start
    // file was given.
    QTimer::singleShot(0, &mainForm, [&mainForm, &envelopeStyleSetForm, startFile, startStyle, openDesigner] {
        if (!startFile.isEmpty())
            mainForm.OpenAddressFile(startFile, 1);
        if (!openDesigner)
            return;
        if (mainForm.ActionPrintDataSet)
            mainForm.ActionPrintDataSet();
        ShowDesignerAtStart(envelopeStyleSetForm, startStyle);
    });
    // The print-check or sender-page steps fire at 1500 ms and the grab at 2500 ms, so the picture
    // shows their result. The window grabbed is the main window by default, the designer with
    // --designer, or the print grid with both --designer and --print-check.
    if (parser.isSet(screenshotOption)) {
        const QString path = parser.value(screenshotOption);
        QWidget *shown = parser.isSet(designerOption) ? static_cast<QWidget *>(&envelopeStyleSetForm) : &mainForm;
        if (parser.isSet(designerOption) && parser.isSet(printCheckOption)) {
            shown = envelopeStyleSetForm.PrintCustGridForm();
            QTimer::singleShot(1500, &mainForm, [&envelopeStyleSetForm] {
                envelopeStyleSetForm.PrintCustGridForm()->show();
                envelopeStyleSetForm.PrintCustGridForm()->ActionPrintErroCheck();
            });
        }
        if (parser.isSet(senderOption)) {
            QTimer::singleShot(1500, &mainForm, [&envelopeStyleSetForm, title = parser.value(senderOption)] {
                ShowSenderBlockPage(envelopeStyleSetForm, title);
            });
        }
        // After saving, the run ends through the main window's termination action rather than by
        // quitting the loop directly.
        QTimer::singleShot(2500, &mainForm, [&mainForm, shown, path] {
            shown->grab().save(path);
            mainForm.ActionTerminateOperations->trigger();
        });
    }
    const int rc = app.exec();
    // Both hooks refer to objects on this stack, so they are cleared here, before those objects
    // are destroyed on return.
    SetPreviewPrintCheck({});
    SetAppDialogs(nullptr);
    // A non-empty restart program is started detached, so it keeps running after this process
    // ends. It gets no arguments.
    if (!mainForm.restartProgram().isEmpty())
        QProcess::startDetached(mainForm.restartProgram(), {});
    return rc;
}
