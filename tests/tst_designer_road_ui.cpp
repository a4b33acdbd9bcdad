// The road of one address file through the designer: import, style choice, drags and moves,
// registering under a changed name, printing; and the Fixed rules between two users.

#include "designer/envelope_style_set_form.h"

#include "common/screen_scale.h"
#include "data/dataset.h"
#include "data/mem_table.h"
#include "datamodule/atena_db.h"
#include "designer/kihon_style_panel_widget.h"
#include "designer/label_sheet_dialog.h"
#include "designer/paper_image_widget.h"
#include "import/address_import.h"
#include "import/address_text.h"
#include "print/print_data.h"
#include "print/report_renderer.h"
#include "style/style_fonts.h"
#include "style/style_lifecycle.h"
#include "style/style_rules.h"
#include "style_test_support.h"
#include "widgets/db_edit_widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Each test slot runs against a fresh style database that init opens and cleanup closes. The slots
// reach it through m_atena, m_rules and m_folder, which come from StyleTestDatabase. The helpers
// below read committed rows, read the dataset's edit buffer, import an address file and type a
// style name.
class TestDesignerRoad : public QObject, protected StyleTestDatabase
{
    Q_OBJECT
private:
    // Reads what the database holds, not the dataset's unposted edit buffer. It returns the first
    // column of the first row, or a null QVariant when the query yields no row, which the isNull
    // checks below rely on.
    QVariant stored(const QString &sql)
    {
        auto query = m_atena->db().select(sql);
        return query.next() ? query.value(0) : QVariant();
    }
    // Reads the current EnvelopeStyleQ field, including edits that are not yet posted. Comparing
    // it with stored() shows whether a change has only been made in the form or has also been
    // registered.
    double column(const QString &name) const { return m_atena->EnvelopeStyleQ->value(name).toDouble(); }

    // Runs the whole import chain: it decodes the file, splits it into cells, guesses and assigns
    // columns, then converts the rows into CustDataMT. A failing QVERIFY returns from this helper
    // only, but QTest still marks the calling slot as failed.
    void importCsv(const QString &path)
    {
        const AddressText text = LoadTextWithEncoding(path);
        QVERIFY2(text.error.isEmpty(), qPrintable(text.error));
        const AddressCells cells = SplitAddressText(text.text);
        AddressImportOptions options;
        options.columns = AssignColumns(GuessColumnItems(cells.rows));
        const AddressImportResult imported = ConvertAddressRows(cells.rows, options, *m_atena->CustDataMT);
        QVERIFY2(imported.ok(), qPrintable(imported.error));
        // At least one row must survive conversion, so the later preview and print have an address
        // to show.
        QVERIFY(imported.kept > 0);
        // Prepares the print data after the import, so a form opened afterwards has rows for its
        // item images and for printing.
        QVERIFY(ActionPrintDataSet(*m_atena, std::nullopt).result);
    }

    // Uses the CP932-encoded fixture, so the import also exercises encoding detection.
    void fillPrintDataFromFixture() { importCsv(QStringLiteral(LUMETTA_TEST_DATA "/import/cp932.csv")); }

    // setText alone does not count as a finished edit. Emitting editingFinished runs the panel's
    // handler as if the user had left the field, and that handler carries the name into the style
    // record.
    void typeStyleName(TEnvelopeStyleSetForm &form, const QString &name)
    {
        TDBEdit *edit = form.KihonStylePanel->EnvelopeNameEdit;
        edit->setText(name);
        emit edit->editingFinished();
    }

private slots:
    // QVERIFY inside init fails the slot that is about to run, so no test runs against a
    // half-opened database.
    void init() { QVERIFY(startStyleDatabase()); }
    void cleanup() { stopStyleDatabase(); }

    // Takes one address file from import, through choosing a style, dragging and stepping items,
    // and registering under a changed name, to a PDF print.
    void oneAddressFileFromImportToPrint()
    {
        importCsv(QStringLiteral(LUMETTA_TEST_DATA "/import/cp932.csv"));
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.SelectStyle(QStringLiteral("A4 ラベル 12面")));
        // The ID is captured before any rename, so later SQL can follow the same row after its
        // name changes.
        const int styleId = m_atena->EnvelopeStyleQ->value(QStringLiteral("ID")).toInt();
        // The item image for the first name line shows text taken from the imported addresses.
        QVERIFY(!form.PaperImage->itemImage(StyleItem::Name1)->text().isEmpty());

        // A drag of the first name line: 8 mm right and 4 mm down, stored in whole millimetres.
        const double leftBefore = column(QStringLiteral("Name1Left"));
        const double topBefore = column(QStringLiteral("Name1Top"));
        QWidget *env = form.PaperImage->envPanel();
        // The press lands on the item image at local (3, 3). The same offset added to the item's
        // rect gives the grip point in envPanel coordinates, where the move and release are sent.
        const QPoint grip = form.PaperImage->itemRect(StyleItem::Name1).topLeft() + QPoint(3, 3);
        QTest::mousePress(form.PaperImage->itemImage(StyleItem::Name1), Qt::LeftButton, {}, QPoint(3, 3));
        // The offsets are truncated to whole pixels. Together with the storage in whole
        // millimetres, this is why the checks below allow a band rather than exact values.
        const QPoint to = grip + QPoint(int(MmToPixels(8)), int(MmToPixels(4)));
        QTest::mouseMove(env, to);
        QTest::mouseRelease(env, Qt::LeftButton, {}, to);
        const double left = column(QStringLiteral("Name1Left"));
        const double top = column(QStringLiteral("Name1Top"));
        // A value equal to its own rounding is a whole millimetre. For example, 18.0 passes and
        // 18.5 would fail.
        QCOMPARE(left, std::round(left));
        QCOMPARE(top, std::round(top));
        // The band allows 2 mm either way around the intended offset. With leftBefore = 10, left
        // must lie strictly between 16 and 20, and 18 is expected.
        QVERIFY(left > leftBefore + 6 && left < leftBefore + 10);
        QVERIFY(top > topBefore + 2 && top < topBefore + 6);
        // The edit box shows one decimal, so a stored left of 18 must read "18.0".
        QCOMPARE(form.KihonStylePanel->leftEdit(StyleItem::Name1)->text(), QString::number(left, 'f', 1));

        // One step down with the button moves all seven items by half a millimetre.
        const double add1Top = column(QStringLiteral("Add1Top"));
        // Only Add1Top and Name1Top are checked, as two samples of the items that the step moves
        // together.
        form.KihonStylePanel->MoveDownButton->click();
        QCOMPARE(column(QStringLiteral("Add1Top")), add1Top + 0.5);
        QCOMPARE(column(QStringLiteral("Name1Top")), top + 0.5);

        // Registering under a changed name: Cancel keeps the edit, OK renames in place.
        typeStyleName(form, QStringLiteral("宛名ラベル 12面"));
        // The stub takes answers in click order: the first registration gets Cancel and the second
        // gets Ok.
        QList<MsgButton> answers = {MsgButton::Cancel, MsgButton::Ok};
        form.askRename = [&answers](QWidget *) { return answers.takeFirst(); };
        form.KihonStylePanel->PostButton->click();
        // After Cancel, the dataset is still editing and the database keeps the old name. The
        // cancelled dialog therefore dropped neither the edit nor the buffer.
        QVERIFY(m_atena->EnvelopeStyleQ->isEditing());
        QCOMPARE(stored(QStringLiteral("SELECT EnvelopeName FROM EnvelopeStyle WHERE ID = %1").arg(styleId)).toString(),
            QStringLiteral("A4 ラベル 12面"));
        // This second click consumes Ok, which renames the same row in place.
        form.KihonStylePanel->PostButton->click();
        QVERIFY(!m_atena->EnvelopeStyleQ->isEditing());
        QCOMPARE(stored(QStringLiteral("SELECT EnvelopeName FROM EnvelopeStyle WHERE ID = %1").arg(styleId)).toString(),
            QStringLiteral("宛名ラベル 12面"));
        QCOMPARE(stored(QStringLiteral("SELECT Add1Top FROM EnvelopeStyle WHERE ID = %1").arg(styleId)).toDouble(),
            add1Top + 0.5);
        // Renaming keeps a single EnvFont row for the style, rather than adding a second one.
        QVERIFY(stored(QStringLiteral("SELECT COUNT(*) FROM EnvFont WHERE EnvID = %1").arg(styleId)).toInt() == 1);

        // Retry registers the changed style as a new one and leaves the stored one as it was.
        const int stylesBefore = stored(QStringLiteral("SELECT COUNT(*) FROM EnvelopeStyle")).toInt();
        // The style is changed and renamed before posting. Retry then registers the changed style
        // as a new row, while the row saved under styleId keeps its earlier name.
        form.KihonStylePanel->MoveRightButton->click();
        typeStyleName(form, QStringLiteral("宛名ラベル 右寄せ"));
        answers = {MsgButton::Retry};
        form.KihonStylePanel->PostButton->click();
        // An empty list shows that the stub was asked exactly once.
        QVERIFY(answers.isEmpty());
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM EnvelopeStyle")).toInt(), stylesBefore + 1);
        QCOMPARE(stored(QStringLiteral("SELECT EnvelopeName FROM EnvelopeStyle WHERE ID = %1").arg(styleId)).toString(),
            QStringLiteral("宛名ラベル 12面"));
        // After a Retry registration, the dataset stands on the new row.
        const int newId = m_atena->EnvelopeStyleQ->value(QStringLiteral("ID")).toInt();
        QVERIFY(newId != styleId);
        QCOMPARE(m_atena->EnvelopeStyleQ->value(QStringLiteral("EnvelopeName")).toString(),
            QStringLiteral("宛名ラベル 右寄せ"));
        // The new row belongs to the current identity, which in this slot is the default "tanaka".
        QCOMPARE(stored(QStringLiteral("SELECT UserName FROM EnvelopeStyle WHERE ID = %1").arg(newId)).toString(),
            QStringLiteral("tanaka"));

        // Printing through the print command: the "printer" writes a PDF.
        const QString pdf = m_folder->path() + QStringLiteral("/labels.pdf");
        // Replacing the preview callback sends the job to RenderToPdf instead of a preview window,
        // so the print runs without user input.
        form.showPreview = [&pdf](const ReportSetup &setup, const QList<AddressRecord> &rows, QWidget *) {
            return bool(RenderToPdf(pdf, setup, rows));
        };
        form.PrintButton->click();
        QCOMPARE(form.lastPrint().outcome, PrintJobResult::Outcome::Printed);
        // A file over 1000 bytes shows that pages were actually rendered, not just an empty PDF
        // created.
        QVERIFY(QFileInfo(pdf).size() > 1000);
        QCOMPARE(
            stored(QStringLiteral("SELECT COUNT(*) FROM PrintUserStyle WHERE PrintEnvID = %1").arg(newId)).toInt(), 1);
        QVERIFY(!stored(QStringLiteral("SELECT LastUseDateTime FROM EnvelopeStyle WHERE ID = %1").arg(newId)).isNull());
        QVERIFY(
            stored(QStringLiteral("SELECT LastUseDateTime FROM EnvelopeStyle WHERE ID = %1").arg(styleId)).isNull());
    }
    // Shows that a Fixed style owned by another user refuses every change from this user, and that
    // its creator can clear Fixed and then edit.
    void anotherUsersFixedStyleRefusesChangesUntilItsCreatorClearsFixed()
    {
        // "sato" is the owner used in the UPDATE below, on machine "PC02". The remaining fields
        // are left empty.
        const PlatformIdentity sato {QStringLiteral("PC02"), QStringLiteral("sato"), {}, {}, {}};
        const PlatformIdentity tanaka = TestProgramFolder::DefaultIdentity();
        // Ownership and Fixed are set before the form opens, so the form reads them when it
        // selects the style.
        QVERIFY(m_atena->db()
                    .exec(QStringLiteral("UPDATE EnvelopeStyle SET UserName = 'sato', Fixed = 1 "
                                         "WHERE EnvelopeName = 'A4 ラベル 12面'"))
                    .ok);
        fillPrintDataFromFixture();

        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.SelectStyle(QStringLiteral("A4 ラベル 12面")));
        const int styleId = m_atena->EnvelopeStyleQ->value(QStringLiteral("ID")).toInt();
        // SQLite's || joins the three columns into one string, for example "20/15/30". A single
        // string compare then shows that none of the three positions moved.
        const QString positions
            = QStringLiteral("SELECT Add1Top || '/' || Add1Left || '/' || Name1Left FROM EnvelopeStyle "
                             "WHERE ID = %1")
                  .arg(styleId);
        const QString before = stored(positions).toString();
        // The scripted dialogs record each message shown and answer from a queue. A count of calls
        // therefore shows whether a message appeared at all.
        ScriptedDialogs &dialogs = m_folder->dialogs;

        // Drags start nowhere on a Fixed style, without a word.
        QWidget *env = form.PaperImage->envPanel();
        // On a Fixed style the press does not start a drag. The later move and release must
        // neither move the item nor show a message.
        QTest::mousePress(form.PaperImage->itemImage(StyleItem::Name1), Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(!form.PaperImage->drag().isDrawing());
        QTest::mouseMove(env, QPoint(200, 120));
        QTest::mouseRelease(env, Qt::LeftButton, {}, QPoint(200, 120));
        QCOMPARE(dialogs.calls.size(), 0);

        // The panel is locked; the commands behind its move and font buttons ask to change the
        // style and are refused with the Fixed message.
        QVERIFY(!form.KihonStylePanel->MoveDownButton->isEnabled());
        QVERIFY(!form.KihonStylePanel->FontSizeUp->isEnabled());
        const ItemFonts fonts = form.itemFonts();
        form.ActionMoveLayout(MoveDirection::Down);
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.calls.constLast().text, FixedStyleEditMessage);
        form.ActionFontSizeStep(1);
        QCOMPARE(dialogs.calls.size(), 2);
        QCOMPARE(dialogs.calls.constLast().text, FixedStyleEditMessage);
        // Neither refusal changed the fonts or put the dataset into editing, and the stored
        // positions match the snapshot.
        QCOMPARE(form.itemFonts(), fonts);
        QVERIFY(!m_atena->EnvelopeStyleQ->isEditing());
        QCOMPARE(stored(positions).toString(), before);

        // Delete: the foreign-style message; Abort stops it.
        QVERIFY(!form.KihonStylePanel->DeleteButton->isEnabled());
        dialogs.answers.enqueue(MsgButton::Abort);
        form.lifecycle().ActionStyleDelete();
        QCOMPARE(dialogs.calls.constLast().text, ForeignStyleNoDeleteMessage);
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM EnvelopeStyle WHERE ID = %1").arg(styleId)).toInt(), 1);

        // A copy belongs to the copier.
        form.ActionCopyAppend->trigger();
        QCOMPARE(m_atena->EnvelopeStyleQ->value(QStringLiteral("EnvelopeName")).toString(),
            QStringLiteral("New(1)_A4 ラベル 12面"));
        QCOMPARE(
            stored(QStringLiteral("SELECT UserName FROM EnvelopeStyle WHERE EnvelopeName = 'New(1)_A4 ラベル 12面'"))
                .toString(),
            QStringLiteral("tanaka"));
        QCOMPARE(stored(QStringLiteral("SELECT Fixed FROM EnvelopeStyle WHERE EnvelopeName = 'New(1)_A4 ラベル 12面'"))
                     .toInt(),
            1);
        // The same form object is closed here and shown again below, after the identity changes.
        form.CloseButton->click();

        // The creator clears Fixed and may then move the layout.
        SetPlatformIdentity(sato);
        QVERIFY(form.PrepareShow(false));
        form.show();
        QVERIFY(form.SelectStyle(QStringLiteral("A4 ラベル 12面")));
        // Only the creator gets an enabled Fixed check box. Clicking it clears Fixed in the edit
        // buffer, and that unlocks the move step.
        QVERIFY(form.KihonStylePanel->FixedCheckBox->isEnabled());
        form.KihonStylePanel->FixedCheckBox->click();
        QVERIFY(!m_atena->EnvelopeStyleQ->value(QStringLiteral("Fixed")).toBool());
        const double add1Top = column(QStringLiteral("Add1Top"));
        form.KihonStylePanel->MoveDownButton->click();
        QCOMPARE(column(QStringLiteral("Add1Top")), add1Top + 0.5);
        // Yes confirms the registration, which commits both Fixed = 0 and the half-millimetre
        // move.
        dialogs.answers.enqueue(MsgButton::Yes);
        form.KihonStylePanel->PostButton->click();
        QCOMPARE(stored(QStringLiteral("SELECT Fixed FROM EnvelopeStyle WHERE ID = %1").arg(styleId)).toInt(), 0);
        QCOMPARE(stored(QStringLiteral("SELECT Add1Top FROM EnvelopeStyle WHERE ID = %1").arg(styleId)).toDouble(),
            add1Top + 0.5);
        // Puts the default identity back, so later code in the run acts as tanaka.
        SetPlatformIdentity(tanaka);
    }

    // Shows that even the creator's own Fixed style locks the panel, except for the two flags that
    // allow Fixed to be cleared.
    void theCreatorsOwnFixedStyleIsLockedUntilFixedIsCleared()
    {
        QVERIFY(m_atena->db()
                    .exec(QStringLiteral("UPDATE EnvelopeStyle SET UserName = 'tanaka', Fixed = 1 "
                                         "WHERE EnvelopeName = 'A4 ラベル 12面'"))
                    .ok);
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.SelectStyle(QStringLiteral("A4 ラベル 12面")));
        const int styleId = m_atena->EnvelopeStyleQ->value(QStringLiteral("ID")).toInt();
        TKihonStylePanel &panel = *form.KihonStylePanel;
        // Each of the twelve entries is true when its control is locked, whether read-only or
        // disabled. One list compare therefore checks the whole lock at once.
        const auto lockedState = [&] {
            return QList<bool> {panel.EnvelopeNameEdit->isReadOnly(), !panel.EnveloHeightEdit->isEnabled(),
                !panel.ColCountUp->isEnabled(), !panel.MarginGroup->isEnabled(),
                !panel.HoriVertiRadioGroup->button(1)->isEnabled(), !panel.FontButton->isEnabled(),
                !panel.FontSizeUp->isEnabled(), !panel.AlignButton->isEnabled(), !panel.DefaultSetButton->isEnabled(),
                !panel.MoveDownButton->isEnabled(), !panel.topEdit(StyleItem::Add1)->isEnabled(),
                !panel.DeleteButton->isEnabled()};
        };
        // QList<bool>(12, true) is twelve trues, so every control in the list must be locked.
        QCOMPARE(lockedState(), QList<bool>(12, true));
        // The creator's flags stay, so that Fixed can be cleared.
        QVERIFY(panel.FixedCheckBox->isEnabled());
        QVERIFY(panel.PrivateCheckBox->isEnabled());

        // Clearing Fixed lifts the lock at once; registering it leaves the style free to delete.
        panel.FixedCheckBox->click();
        QVERIFY(m_atena->EnvelopeStyleQ->isEditing());
        QVERIFY(!panel.EnvelopeNameEdit->isReadOnly());
        QVERIFY(panel.MoveDownButton->isEnabled());
        QVERIFY(panel.FontButton->isEnabled());
        // Yes answers the registration prompt. After posting, Fixed is 0, Delete is enabled and
        // all twelve entries read false.
        m_folder->dialogs.answers.enqueue(MsgButton::Yes);
        panel.PostButton->click();
        QCOMPARE(stored(QStringLiteral("SELECT Fixed FROM EnvelopeStyle WHERE ID = %1").arg(styleId)).toInt(), 0);
        QVERIFY(panel.DeleteButton->isEnabled());
        QCOMPARE(lockedState(), QList<bool>(12, false));

        // Checking Fixed again locks the panel again.
        panel.FixedCheckBox->click();
        QVERIFY(panel.EnvelopeNameEdit->isReadOnly());
        QVERIFY(!panel.MoveDownButton->isEnabled());
    }

    // Shows that a cancelled paper-size window stops a new envelope, even after a paper was
    // accepted earlier in the same form.
    void newEnvelopeStopsWhenThePaperWindowIsCancelled()
    {
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.show();
        Dataset &styles = *m_atena->EnvelopeStyleQ;
        // A paper chosen earlier in the run does not count for a later new envelope.
        form.paperWindow = [](double, double) { return PaperWindowResult {true, 235, 120, QStringLiteral("長形3号")}; };
        form.ActionNewStyle->trigger();
        // The first new envelope is accepted into Insert state and then cancelled with Yes. This
        // leaves a paper choice behind that must not be reused.
        QCOMPARE(styles.state(), DatasetState::Insert);
        m_folder->dialogs.answers.enqueue(MsgButton::Yes);
        form.KihonStylePanel->CancelButton->click();
        const int stylesBefore = stored(QStringLiteral("SELECT COUNT(*) FROM EnvelopeStyle")).toInt();

        // A default-constructed result stands for a cancelled window. The new-style command must
        // then leave the dataset in Browse, keep the grid and the command enabled, and add no row.
        form.paperWindow = [](double, double) { return PaperWindowResult {}; };
        form.ActionNewStyle->trigger();
        QCOMPARE(styles.state(), DatasetState::Browse);
        QVERIFY(form.EnvStyleDBGrid->isEnabled());
        QVERIFY(form.ActionNewStyle->isEnabled());
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM EnvelopeStyle")).toInt(), stylesBefore);
    }

    // Shows that a copy starts with no print history, a fresh RegisteredDate and the original's
    // history left in place.
    void aCopyStartsWithoutThePrintAndRegisterHistory()
    {
        // The :now parameter uses the same text form with milliseconds as RegisteredDate, so the
        // copy's history can be checked against real values.
        QVERIFY(m_atena->db()
                    .exec(QStringLiteral("UPDATE EnvelopeStyle SET LastUseDateTime = :now, LastUserName = 'sato', "
                                         "RegisteredDate = '2020-01-02 03:04:05.000' "
                                         "WHERE EnvelopeName = 'A4 ラベル 12面'"),
                        {{QStringLiteral("now"),
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))}})
                    .ok);
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.show();
        QVERIFY(form.SelectStyle(QStringLiteral("A4 ラベル 12面")));
        // One second is taken off before the copy and another is allowed at the check. This
        // absorbs the truncation to whole seconds below.
        const QDateTime copiedAt = QDateTime::currentDateTime().addSecs(-1);
        form.ActionCopyAppend->trigger();
        QCOMPARE(m_atena->EnvelopeStyleQ->value(QStringLiteral("EnvelopeName")).toString(),
            QStringLiteral("New(1)_A4 ラベル 12面"));
        const QString copy = QStringLiteral(" FROM EnvelopeStyle WHERE EnvelopeName = 'New(1)_A4 ラベル 12面'");
        QVERIFY(stored(QStringLiteral("SELECT LastUseDateTime") + copy).isNull());
        QVERIFY(stored(QStringLiteral("SELECT LastUserName") + copy).isNull());
        const QDateTime registered
            = QDateTime::fromString(stored(QStringLiteral("SELECT RegisteredDate") + copy).toString().left(19),
                QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(registered >= copiedAt.addSecs(-1));
        // The dataset's own buffer for the copy also has no LastUseDateTime, not only the stored
        // row.
        QVERIFY(m_atena->EnvelopeStyleQ->value(QStringLiteral("LastUseDateTime")).isNull());
        // The original keeps its history.
        QCOMPARE(stored(QStringLiteral("SELECT LastUserName FROM EnvelopeStyle WHERE EnvelopeName = 'A4 ラベル 12面'"))
                     .toString(),
            QStringLiteral("sato"));
    }

    // Shows that deleting the only remaining style leaves an empty dataset and no visible paper.
    void deletingTheLastStyleEmptiesThePaperImage()
    {
        // EnvFont rows are removed before the styles, so no font row is left pointing to a deleted
        // style.
        QVERIFY(m_atena->db().exec(QStringLiteral("DELETE FROM EnvFont")).ok);
        QVERIFY(
            m_atena->db().exec(QStringLiteral("DELETE FROM EnvelopeStyle WHERE EnvelopeName <> 'A4 ラベル 12面'")).ok);
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.show();
        // The paper panel has a size before the delete, so the check after it shows a real change.
        QVERIFY(!form.PaperImage->paperPanel()->size().isEmpty());
        m_folder->dialogs.answers.enqueue(MsgButton::Yes);
        form.KihonStylePanel->DeleteButton->click();
        QVERIFY(m_atena->EnvelopeStyleQ->isEmpty());
        // Either way of emptying the paper passes: a zero size or a hidden panel.
        QVERIFY(form.PaperImage->paperPanel()->size().isEmpty() || !form.PaperImage->paperPanel()->isVisible());
    }
    // Shows that new envelopes and label sheets from the menu are arranged and named. A new
    // envelope is also registered along with its font row.
    void newStylesFromTheMenuAreArrangedAndRegistered()
    {
        fillPrintDataFromFixture();
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        Dataset &styles = *m_atena->EnvelopeStyleQ;

        // A new envelope takes the paper chosen in the paper-size window and its name.
        form.paperWindow = [](double, double) { return PaperWindowResult {true, 235, 120, QStringLiteral("長形3号")}; };
        form.ActionNewStyle->trigger();
        QCOMPARE(styles.state(), DatasetState::Insert);
        QCOMPARE(styles.value(QStringLiteral("EnvelopeName")).toString(), QStringLiteral("長形3号(1)"));
        QCOMPARE(styles.value(QStringLiteral("EnveloHeight")).toDouble(), 235.0);
        // "整列" ran: horizontal writing stacks the items from 20 mm at the left 20 mm.
        QCOMPARE(styles.value(QStringLiteral("PostTop")).toDouble(), 20.0);
        QCOMPARE(styles.value(QStringLiteral("Add1Left")).toDouble(), 20.0);
        QVERIFY(
            styles.value(QStringLiteral("Add2Top")).toDouble() > styles.value(QStringLiteral("Add1Top")).toDouble());
        // New label is disabled while an insert is pending, and it is enabled again once the post
        // returns the dataset to Browse.
        QVERIFY(!form.ActionNewLabel->isEnabled());
        QVERIFY(form.KihonStylePanel->PostButton->isEnabled());
        form.KihonStylePanel->PostButton->click();
        QCOMPARE(styles.state(), DatasetState::Browse);
        // The join counts the fonts of the new style by name. Exactly one EnvFont row was
        // registered with it.
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM EnvelopeStyle e JOIN EnvFont f ON f.EnvID = e.ID "
                                       "WHERE e.EnvelopeName = '長形3号(1)'"))
                     .toInt(),
            1);
        QVERIFY(form.ActionNewLabel->isEnabled());

        // A new label sheet: the sheet chosen in the list of common sheets, cancelled first.
        auto choose = [](const QString &name, bool ok) {
            QTimer::singleShot(0, [name, ok] {
                auto *dialog = qobject_cast<TLabelSheetDialog *>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                const QList<QListWidgetItem *> items = dialog->SheetList->findItems(name, Qt::MatchStartsWith);
                QCOMPARE(items.size(), 1);
                dialog->SheetList->setCurrentItem(items.first());
                dialog->Buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            });
        };
        // Uses the real sheet dialog, which the timer lambda then drives.
        form.chooseLabelSheet = TLabelSheetDialog::Choose;
        choose(QStringLiteral("A4 44面 48.3×25.4 mm"), false);
        form.ActionNewLabel->trigger();
        // Cancelling the sheet list starts nothing, so the dataset stays in Browse.
        QCOMPARE(styles.state(), DatasetState::Browse);

        // Its arrangement, margins and name; the items arranged on the label, default fonts.
        choose(QStringLiteral("A4 44面 48.3×25.4 mm"), true);
        form.ActionNewLabel->trigger();
        QCOMPARE(styles.state(), DatasetState::Insert);
        // The name is "New(1)_" plus the sheet name without its trailing " mm".
        QCOMPARE(styles.value(QStringLiteral("EnvelopeName")).toString(), QStringLiteral("New(1)_A4 44面 48.3×25.4"));
        const EnvelopeStyleRecord sheet = m_rules->CurrentStyle();
        QCOMPARE(sheet.EnveloWidth, 210.0);
        QCOMPARE(sheet.EnveloHeight, 297.0);
        QCOMPARE(sheet.ColCount, 4);
        QCOMPARE(sheet.RowCount, 11);
        QCOMPARE(sheet.TopMargin, 8.8);
        QCOMPARE(sheet.BottomMargin, 8.8);
        QCOMPARE(sheet.LeftMargin, 8.4);
        QCOMPARE(sheet.RightMargin, 8.4);
        // The numbers fit (210 − 8.4 − 8.4) / 4 = 48.3 and (297 − 8.8 − 8.8) / 11 = 25.4. The
        // 0.005 tolerance absorbs floating-point error.
        QVERIFY(std::abs(LabelWidth(sheet) - 48.3) < 0.005);
        QVERIFY(std::abs(LabelHeight(sheet) - 25.4) < 0.005);
        // 4 columns by 11 rows give 44 print positions.
        QCOMPARE(form.PrintPos->maximum(), 44);
        // Each sampled item must start inside a single label, from 0 up to its width and height.
        for (StyleItem item : {StyleItem::PostCode, StyleItem::Add1, StyleItem::Name1}) {
            QVERIFY(sheet.left(item) >= 0 && sheet.left(item) < 48.3);
            QVERIFY(sheet.top(item) >= 0 && sheet.top(item) < 25.4);
        }
        QCOMPARE(FontOf(form.itemFonts(), FontItem::PostCode).size, 11); // labels 40 mm high or less
        m_folder->dialogs.answers.enqueue(MsgButton::Yes);
        // Yes confirms the cancel, and the pending sheet style is dropped back to Browse.
        form.KihonStylePanel->CancelButton->click();
        QCOMPARE(styles.state(), DatasetState::Browse);
    }
    // Shows that cancelling each kind of new style adds no EnvelopeStyle or EnvFont row, and
    // leaves no "(1)" name in the list.
    void cancelledNewStylesLeaveNothingInTheDatabase()
    {
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.paperWindow = [](double, double) { return PaperWindowResult {true, 235, 120, QStringLiteral("長形3号")}; };
        // Skips the dialog by always returning the first catalogued sheet.
        form.chooseLabelSheet = [](QWidget *) { return LabelSheetCatalog().first(); };
        const int stylesBefore = stored(QStringLiteral("SELECT COUNT(*) FROM EnvelopeStyle")).toInt();
        const int fontsBefore = stored(QStringLiteral("SELECT COUNT(*) FROM EnvFont")).toInt();
        const int listedBefore = form.EnvStyleDBGrid->model()->rowCount();
        // The list window, once shown, keeps its grid on the same list.
        QTimer::singleShot(0, &form, [] {
            if (QWidget *list = QApplication::activeModalWidget())
                list->close();
        });
        form.ActionShowEnvStyleIchira2->trigger();

        // New envelope, new postcard and new label sheet, each cancelled, and a later list reload.
        for (QAction *command : {form.ActionNewStyle, form.ActionNewHagaki, form.ActionNewLabel}) {
            command->trigger();
            QCOMPARE(m_atena->EnvelopeStyleQ->state(), DatasetState::Insert);
            m_folder->dialogs.answers.enqueue(MsgButton::Yes);
            form.KihonStylePanel->CancelButton->click();
            QCOMPARE(m_atena->EnvelopeStyleQ->state(), DatasetState::Browse);
            QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM EnvelopeStyle")).toInt(), stylesBefore);
            QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM EnvFont")).toInt(), fontsBefore);
        }
        // Clicking radio button 2 reloads the list. The same row count and no "(1)" names show
        // that the cancelled inserts never reached it.
        form.StyleRadioGroup->button(2)->click();
        QCOMPARE(form.EnvStyleDBGrid->model()->rowCount(), listedBefore);
        QCOMPARE(
            stored(QStringLiteral("SELECT COUNT(*) FROM EnvelopeStyle WHERE EnvelopeName LIKE '%(1)%'")).toInt(), 0);
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot, with init and cleanup around
// each one.
QTEST_MAIN(TestDesignerRoad)
#include "tst_designer_road_ui.moc"
