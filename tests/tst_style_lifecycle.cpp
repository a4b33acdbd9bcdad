// The style commands hold on both engines: tools/test runs this again with LUMETTA_TEST_PG.
#include "style/style_lifecycle.h"

#include "common/app_paths.h"
#include "data/schema.h"
#include "datamodule/atena_db.h"
#include "style/label_sheet_catalog.h"
#include "style/style_rules.h"
#include "style_test_support.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

const QString Copier = QStringLiteral("tanaka"); // the folder's own identity
const QString Other = QStringLiteral("suzuki");

// Starts from the test folder's default identity and replaces only the login name, so the other
// identity fields stay as the fixture set them. The commands run after this call see that login as
// the current user, for the list filter, the owner checks and the UserName written into new rows.
void loginAs(const QString &login)
{
    PlatformIdentity identity = TestProgramFolder::DefaultIdentity();
    identity.loginName = login;
    SetPlatformIdentity(identity);
}

} // namespace

// Each test gets a fresh style database from init and a new StyleLifecycle built over it. Its UI
// hooks write their names into m_hookCalls, and its dialogs answer from a scripted queue, so a
// test can check both the data and the order of side effects. cleanup drops the lifecycle before
// it stops the database.
class TestStyleLifecycle : public QObject, protected StyleTestDatabase
{
    Q_OBJECT
private:
    // Built in init from the running fixture's database, rules and dialogs. cleanup resets it
    // first, so it is gone before the database it was built over stops.
    std::unique_ptr<StyleLifecycle> m_life;
    // Labels of the hooks the lifecycle fired, in call order. Most tests only check that a label
    // is present. newEnvelopeNeedsAPaper clears it and compares the whole sequence.
    QStringList m_hookCalls;
    // A null string makes the name hook report the current row's EnvelopeName. Any non-null value,
    // including the empty string QStringLiteral(""), is returned as typed. That is how
    // registerWithoutNameOrFailing simulates a blank field, which null could not.
    QString m_nameField;

    Dataset &styles() { return *m_atena->EnvelopeStyleQ; }
    ScriptedDialogs &dialogs() { return m_folder->dialogs; }

    // Writes a style row straight into the table, bypassing StyleLifecycle, so a test starts from
    // known stored values. The margins and column space are 0, and Add1Top and Add1Left are 10,
    // which renameAsNewLeavesTheOldStyle reads back on the new copy. Returns the new ID, or -1
    // when the insert fails.
    int addStyle(const QString &name, double height, double width, int cols, int rows, const QVariant &user,
        bool fixed = false, bool isPrivate = false)
    {
        const SqlResult r = m_atena->db().exec(
            QStringLiteral("INSERT INTO EnvelopeStyle (EnvelopeName, EnveloHeight, EnveloWidth, ColCount, RowCount, "
                           "TopMargin, BottomMargin, LeftMargin, RightMargin, ColumnSpace, Add1Top, Add1Left, "
                           "Fixed, Private, UserName) "
                           "VALUES (:n, :h, :w, :c, :r, 0, 0, 0, 0, 0, 10, 10, :f, :p, :u)"),
            {{QStringLiteral("n"), name}, {QStringLiteral("h"), height}, {QStringLiteral("w"), width},
                {QStringLiteral("c"), cols}, {QStringLiteral("r"), rows}, {QStringLiteral("f"), fixed},
                {QStringLiteral("p"), isPrivate}, {QStringLiteral("u"), user}});
        return r ? r.lastInsertId.toInt() : -1;
    }
    // Adds one font row with fixed size 17, colour clRed and postcode font Arial. The copy and
    // rename tests can then check that these exact values reach the copied row.
    int addFont(int envId, const QString &add1Font)
    {
        const SqlResult r = m_atena->db().exec(
            QStringLiteral("INSERT INTO EnvFont (EnvID, Add1_Name, Add1_Size, Add1_Color, PostCode_Name) "
                           "VALUES (:e, :a, 17, 'clRed', 'Arial')"),
            {{QStringLiteral("e"), envId}, {QStringLiteral("a"), add1Font}});
        return r ? r.lastInsertId.toInt() : -1;
    }
    // Returns the first column of the first row, or an invalid QVariant when the query yields no
    // row. The delete tests read a missing style that way: styleColumn(id, "ID").isValid() is
    // false once the row is gone.
    QVariant scalar(const QString &sql, const QVariantMap &params = {})
    {
        QSqlQuery q = m_atena->db().select(sql, params);
        return q.next() ? q.value(0) : QVariant();
    }
    int styleCount() { return scalar(QStringLiteral("SELECT COUNT(*) FROM EnvelopeStyle")).toInt(); }
    int fontRowsOf(const QVariant &id)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM EnvFont WHERE EnvID = :id"), {{QStringLiteral("id"), id}})
            .toInt();
    }
    // The column name is spliced into the SQL text with arg(). Only the id is bound, so callers
    // pass fixed column literals.
    QVariant styleColumn(const QVariant &id, const QString &column)
    {
        return scalar(
            QStringLiteral("SELECT %1 FROM EnvelopeStyle WHERE ID = :id").arg(column), {{QStringLiteral("id"), id}});
    }
    QVariant fontColumn(const QVariant &envId, const QString &column)
    {
        return scalar(
            QStringLiteral("SELECT %1 FROM EnvFont WHERE EnvID = :id").arg(column), {{QStringLiteral("id"), envId}});
    }
    QVariant idOf(const QString &name)
    {
        return scalar(
            QStringLiteral("SELECT ID FROM EnvelopeStyle WHERE EnvelopeName = :n"), {{QStringLiteral("n"), name}});
    }
    // Reloads the list at the given index, then makes the row with this ID current. An invalid id
    // skips the locate and leaves whatever row the reload made current, which
    // newPostcardTakesTheNextFreeName uses.
    bool reloadAt(int index, const QVariant &id)
    {
        if (!m_life->LoadStyleList(index))
            return false;
        return !id.isValid() || styles().locate(QStringLiteral("ID"), id);
    }
    // Names of the rows as the dataset currently lists them, so contains() checks reflect the
    // loaded list's filter.
    QStringList listed()
    {
        QStringList names;
        for (int row = 0; row < styles().rowCount(); ++row)
            names << styles().valueAt(row, QStringLiteral("EnvelopeName")).toString();
        return names;
    }

    // Every no-argument hook only logs its label. setGridEnabled logs gridOn or gridOff by its
    // argument. styleNameText stands in for the name edit box. The hooks capture this, so they are
    // valid only while the fixture lives, and cleanup destroys m_life with them.
    StyleLifecycleHooks recordingHooks()
    {
        StyleLifecycleHooks hooks;
        // The outer lambda runs once per hook with that hook's label. It returns an inner lambda
        // that holds its own copy of the label, so each hook logs its own name and not the last
        // one given.
        auto record = [this](const QString &what) { return [this, what] { m_hookCalls << what; }; };
        hooks.arrange = record(QStringLiteral("arrange"));
        hooks.defaultSet = record(QStringLiteral("defaultSet"));
        hooks.oneLineOptionsOff = record(QStringLiteral("oneLineOff"));
        hooks.changeEnvSize = record(QStringLiteral("changeEnvSize"));
        hooks.applyStyleFonts = record(QStringLiteral("applyStyleFonts"));
        hooks.focusStyleName = record(QStringLiteral("focusName"));
        hooks.focusGrid = record(QStringLiteral("focusGrid"));
        hooks.enableMarginGroup = record(QStringLiteral("margins"));
        hooks.clearPaperImage = record(QStringLiteral("clearPaper"));
        hooks.closeFontWindow = record(QStringLiteral("closeFontWindow"));
        hooks.setGridEnabled
            = [this](bool on) { m_hookCalls << (on ? QStringLiteral("gridOn") : QStringLiteral("gridOff")); };
        // The name field shows the row's name unless a test types another one.
        hooks.styleNameText = [this] {
            return m_nameField.isNull() ? styles().value(QStringLiteral("EnvelopeName")).toString() : m_nameField;
        };
        return hooks;
    }

private slots:
    // The log is cleared after the lifecycle is built, so entries from a previous test are gone.
    // Entries from the initial list load below stay in it. The name field goes back to null so the
    // row's own name is used unless a test types one.
    void init()
    {
        QVERIFY(startStyleDatabase());
        m_life = std::make_unique<StyleLifecycle>(*m_atena, *m_rules, dialogs(), recordingHooks());
        m_hookCalls.clear();
        m_nameField = QString();
        QVERIFY(m_life->LoadStyleList(int(StyleListIndex::AllStyles)));
    }
    // The lifecycle goes first, while the database it was built over still runs.
    void cleanup()
    {
        m_life.reset();
        stopStyleDatabase();
    }

    // The stored name already carries New(1), so the copy is expected to step to New(2) with the
    // same text after the underscore. Afterwards the copy is the current row and no longer being
    // edited. Its owner is the login that copied, not the original's owner. Columns and the one
    // font row are duplicated.
    void copyTakesTheNextFreeNameAndBelongsToTheCopier()
    {
        loginAs(Other);
        const int original = addStyle(QStringLiteral("New(1)_A4 12面"), 297, 210, 2, 6, Other);
        addFont(original, QStringLiteral("ＭＳ ゴシック"));
        loginAs(Copier);
        // Reloaded after switching to the copier, so the list and the copy's owner follow that
        // login.
        QVERIFY(reloadAt(2, original));
        const int before = styleCount();

        QVERIFY(m_life->ActionCopyAppend());
        QCOMPARE(styleCount(), before + 1);
        QCOMPARE(styles().value(QStringLiteral("EnvelopeName")).toString(), QStringLiteral("New(2)_A4 12面"));
        QVERIFY(!styles().isEditing());
        const QVariant copy = styles().value(QStringLiteral("ID"));
        QVERIFY(copy.toInt() != original);
        QCOMPARE(styleColumn(copy, QStringLiteral("UserName")).toString(), Copier);
        QCOMPARE(styleColumn(copy, QStringLiteral("ColCount")).toInt(), 2);
        QCOMPARE(styleColumn(copy, QStringLiteral("RowCount")).toInt(), 6);
        QCOMPARE(fontRowsOf(copy), 1);
        QCOMPARE(fontColumn(copy, QStringLiteral("Add1_Name")).toString(), QStringLiteral("ＭＳ ゴシック"));
        QCOMPARE(fontColumn(copy, QStringLiteral("Add1_Color")).toString(), QStringLiteral("clRed"));
        // The original is untouched and keeps its one font row.
        QCOMPARE(styleColumn(original, QStringLiteral("UserName")).toString(), Other);
        QCOMPARE(fontRowsOf(original), 1);
    }

    // There is no loginAs here. The expected UserName of the copy is the copier, the folder's
    // default identity. With no New(n) name for this text yet, the copy is expected to be New(1)
    // with the text after the first underscore kept.
    void copyOfAnotherUsersFixedStyle()
    {
        const int original = addStyle(QStringLiteral("A_O'Brien封筒"), 235, 120, 1, 1, Other, true);
        addFont(original, QStringLiteral("ＭＳ 明朝"));
        QVERIFY(reloadAt(2, original));
        QVERIFY(!styles().edit()); // locked for everyone but its creator
        // Clearing the log here makes the final empty-messages check cover only the copy and the
        // edit of the copy.
        dialogs().calls.clear();

        QVERIFY(m_life->ActionCopyAppend());
        const QVariant copy = styles().value(QStringLiteral("ID"));
        // A quote in the name goes in as a value, not as SQL.
        QCOMPARE(styles().value(QStringLiteral("EnvelopeName")).toString(), QStringLiteral("New(1)_O'Brien封筒"));
        QCOMPARE(styleColumn(copy, QStringLiteral("UserName")).toString(), Copier);
        QCOMPARE(fontRowsOf(copy), 1);
        // The copy is the copier's own: he may change it.
        QVERIFY(styles().edit());
        QVERIFY(styles().cancel());
        QVERIFY(dialogs().messages().isEmpty());
    }

    // Removes the statement file the copy command reads from the SQL folder. The copy must then
    // fail without adding a row and show exactly one error dialog.
    void copyWithoutItsStatementFileCopiesNothing()
    {
        const QString file = FindFileNoCase(SqlDir, StyleCopySqlFileName);
        QVERIFY(!file.isEmpty());
        QVERIFY(QFile::remove(file));
        const int before = styleCount();
        QVERIFY(!m_life->ActionCopyAppend());
        QCOMPARE(styleCount(), before);
        QCOMPARE(dialogs().calls.size(), 1);
        QCOMPARE(dialogs().calls.first().kind, MsgKind::Error);
    }

    // Answers are queued one per dialog in the order the dialogs come. Cancel must leave the row
    // in Edit and the stored height at 235. Yes must store 240 and set RegisteredDate. It must
    // also create a font row, since addStyle wrote none, and close the font window.
    void registerUnchangedNameAsksFirst()
    {
        const int id = addStyle(QStringLiteral("自分の封筒"), 235, 120, 1, 1, Copier);
        QVERIFY(reloadAt(2, id));
        QVERIFY(styles().edit());
        QVERIFY(styles().setValue(QStringLiteral("EnveloHeight"), 240));

        // The first post takes Cancel from the queue, the second post below takes Yes.
        dialogs().answers.enqueue(MsgButton::Cancel);
        QCOMPARE(m_life->ActionStylePost(), StylePostOutcome::Kept);
        QCOMPARE(dialogs().calls.last().text, QStringLiteral("様式 自分の封筒 を保存します"));
        QCOMPARE(dialogs().calls.last().kind, MsgKind::Confirmation);
        QCOMPARE(dialogs().calls.last().buttons, MsgButton::Yes | MsgButton::Cancel);
        QCOMPARE(styles().state(), DatasetState::Edit);
        QCOMPARE(styleColumn(id, QStringLiteral("EnveloHeight")).toDouble(), 235.0);

        dialogs().answers.enqueue(MsgButton::Yes);
        QCOMPARE(m_life->ActionStylePost(), StylePostOutcome::Registered);
        QCOMPARE(styles().state(), DatasetState::Browse);
        QCOMPARE(styleColumn(id, QStringLiteral("EnveloHeight")).toDouble(), 240.0);
        QVERIFY(!styleColumn(id, QStringLiteral("RegisteredDate")).isNull());
        // The designer's fonts went into a font row of the style.
        QCOMPARE(fontRowsOf(id), 1);
        QVERIFY(m_hookCalls.contains(QStringLiteral("closeFontWindow")));
        // Nothing to register while browsing.
        QCOMPARE(m_life->ActionStylePost(), StylePostOutcome::NotEditing);
    }

    // The typed name differs from the stored one, so the rename question comes. Ok updates the
    // same row in place: the ID, the owner (the other user) and the existing font row's ID all
    // stay, and only the name changes.
    void renameAndOverwriteKeepsTheStyle()
    {
        const int id = addStyle(QStringLiteral("旧名"), 235, 120, 1, 1, Other);
        const int font = addFont(id, QStringLiteral("ＭＳ ゴシック"));
        QVERIFY(reloadAt(2, id));
        QVERIFY(styles().edit());
        m_nameField = QStringLiteral("新名");
        int asked = 0;
        // The hook is replaced through hooks() after construction, and counts its calls so the
        // test can prove the question came once.
        m_life->hooks().askRename = [&asked] {
            ++asked;
            return MsgButton::Ok;
        };

        QCOMPARE(m_life->ActionStylePost(), StylePostOutcome::Registered);
        QCOMPARE(asked, 1);
        QCOMPARE(styles().value(QStringLiteral("ID")).toInt(), id);
        QCOMPARE(styleColumn(id, QStringLiteral("EnvelopeName")).toString(), QStringLiteral("新名"));
        QCOMPARE(styleColumn(id, QStringLiteral("UserName")).toString(), Other);
        QCOMPARE(fontRowsOf(id), 1);
        QCOMPARE(fontColumn(id, QStringLiteral("ID")).toInt(), font);
        QCOMPARE(fontColumn(id, QStringLiteral("Add1_Name")).toString(), QStringLiteral("ＭＳ ゴシック"));
    }

    // Retry answers the rename question with register-as-new. The old row must keep its stored
    // values (name, height 235, owner, one font row) even though the edit buffer had changed them.
    // The new row gets the edited height, the untouched Add1Top of 10, the current login as owner
    // and its own copy of the font row.
    void renameAsNewLeavesTheOldStyle()
    {
        const int id = addStyle(QStringLiteral("旧名"), 235, 120, 1, 1, Other);
        addFont(id, QStringLiteral("ＭＳ ゴシック"));
        QVERIFY(reloadAt(2, id));
        const int before = styleCount();
        QVERIFY(styles().edit());
        QVERIFY(styles().setValue(QStringLiteral("EnveloHeight"), 240));
        QVERIFY(styles().setValue(QStringLiteral("EnvelopeName"), QStringLiteral("新名")));
        m_nameField = QStringLiteral("新名");
        m_life->hooks().askRename = [] { return MsgButton::Retry; };

        QCOMPARE(m_life->ActionStylePost(), StylePostOutcome::RegisteredAsNew);
        QCOMPARE(styleCount(), before + 1);
        QCOMPARE(styles().state(), DatasetState::Browse);
        // The old style as it was stored.
        QCOMPARE(styleColumn(id, QStringLiteral("EnvelopeName")).toString(), QStringLiteral("旧名"));
        QCOMPARE(styleColumn(id, QStringLiteral("EnveloHeight")).toDouble(), 235.0);
        QCOMPARE(styleColumn(id, QStringLiteral("UserName")).toString(), Other);
        QCOMPARE(fontRowsOf(id), 1);
        // The new one: current, with the edited values, the user as creator, a copy of the fonts.
        const QVariant fresh = idOf(QStringLiteral("新名"));
        QVERIFY(fresh.isValid());
        QCOMPARE(styles().value(QStringLiteral("ID")), fresh);
        QCOMPARE(styleColumn(fresh, QStringLiteral("EnveloHeight")).toDouble(), 240.0);
        QCOMPARE(styleColumn(fresh, QStringLiteral("Add1Top")).toDouble(), 10.0);
        QCOMPARE(styleColumn(fresh, QStringLiteral("UserName")).toString(), Copier);
        QCOMPARE(fontRowsOf(fresh), 1);
        QCOMPARE(fontColumn(fresh, QStringLiteral("Add1_Name")).toString(), QStringLiteral("ＭＳ ゴシック"));
        QCOMPARE(fontColumn(fresh, QStringLiteral("Add1_Size")).toInt(), 17);
        QCOMPARE(fontColumn(fresh, QStringLiteral("Add1_Color")).toString(), QStringLiteral("clRed"));
    }

    // Cancel on the rename question returns Kept. The dataset stays in Edit so the user can go on,
    // and nothing is written.
    void renameCancelledKeepsTheEdit()
    {
        const int id = addStyle(QStringLiteral("旧名"), 235, 120, 1, 1, Copier);
        QVERIFY(reloadAt(2, id));
        QVERIFY(styles().edit());
        m_nameField = QStringLiteral("新名");
        m_life->hooks().askRename = [] { return MsgButton::Cancel; };
        QCOMPARE(m_life->ActionStylePost(), StylePostOutcome::Kept);
        QCOMPARE(styles().state(), DatasetState::Edit);
        QCOMPARE(styleColumn(id, QStringLiteral("EnvelopeName")).toString(), QStringLiteral("旧名"));
    }

    // Three ways a new label row fails to register. Each leaves the row in Insert so the user can
    // correct it. A blank name gives NameMissing, an error dialog and focus on the name field. A
    // failing font writer and a refusing database both give Failed with the same message.
    void registerWithoutNameOrFailing()
    {
        QVERIFY(m_life->ActionLabelAppend());
        m_nameField = QStringLiteral("");
        QCOMPARE(m_life->ActionStylePost(), StylePostOutcome::NameMissing);
        QCOMPARE(dialogs().calls.last().text, QStringLiteral("書式名を入力してください！！"));
        QCOMPARE(dialogs().calls.last().kind, MsgKind::Error);
        QCOMPARE(m_hookCalls.last(), QStringLiteral("focusName"));
        QCOMPARE(styles().state(), DatasetState::Insert);

        // A font row that cannot be written makes the registration fail with the message.
        m_nameField = QStringLiteral("ラベル甲");
        // A font writer that reports failure, so the post fails even though the style row itself
        // could be written.
        m_life->hooks().writeFontRow = [] { return DataResult::failure(QStringLiteral("disk full")); };
        QCOMPARE(m_life->ActionStylePost(), StylePostOutcome::Failed);
        QCOMPARE(dialogs().calls.last().text, QStringLiteral("登録に失敗しました！！"));

        // The database refuses the row.
        QVERIFY(m_atena->db().execScript(m_folder->isPostgres()
                ? QStringLiteral(
                    "ALTER TABLE EnvelopeStyle ADD CONSTRAINT refuse_style CHECK (EnvelopeName <> 'ラベル乙')")
                : QStringLiteral(
                    "CREATE TRIGGER refuse_style BEFORE INSERT ON EnvelopeStyle WHEN NEW.EnvelopeName = 'ラベル乙' "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        // A second label row for the name the database refuses. The font writer hook is cleared,
        // so only the constraint on PostgreSQL or the trigger on SQLite can make this post fail.
        QVERIFY(m_life->ActionLabelAppend());
        m_life->hooks().writeFontRow = nullptr;
        m_nameField = QStringLiteral("ラベル乙");
        QCOMPARE(m_life->ActionStylePost(), StylePostOutcome::Failed);
        QCOMPARE(dialogs().calls.last().text, QStringLiteral("登録に失敗しました！！"));
        QCOMPARE(styles().state(), DatasetState::Insert);
    }

    // Deleting another user's style first warns with Abort or Ignore, and Abort stops there. After
    // Ignore, the delete question is asked. Even a Yes then runs into the delete rule, whose
    // message comes third, and the row must still exist.
    void deleteForeignStyle()
    {
        const int id = addStyle(QStringLiteral("他人の書式"), 235, 120, 1, 1, Other);
        QVERIFY(reloadAt(2, id));
        dialogs().answers.enqueue(MsgButton::Abort);
        QVERIFY(!m_life->ActionStyleDelete());
        QCOMPARE(dialogs().messages(), QStringList {QStringLiteral("他の人が登録した書式の削除はできません")});
        QCOMPARE(dialogs().calls.last().buttons, MsgButton::Abort | MsgButton::Ignore);
        QVERIFY(styleColumn(id, QStringLiteral("ID")).isValid());

        // After Ignore the question comes, and then the delete rule refuses.
        dialogs().calls.clear();
        dialogs().answers.enqueue(MsgButton::Ignore);
        dialogs().answers.enqueue(MsgButton::Yes);
        QVERIFY(!m_life->ActionStyleDelete());
        QCOMPARE(dialogs().messages(),
            (QStringList {QStringLiteral("他の人が登録した書式の削除はできません"),
                QStringLiteral("他人の書式を削除していいですか??"), ForeignStyleDeleteMessage}));
        QVERIFY(styleColumn(id, QStringLiteral("ID")).isValid());
    }

    // Emptying the table makes this style the only one. No keeps it. Yes removes the style and its
    // font row and leaves the list empty, and the paper image is cleared and focus moves to the
    // grid.
    void deleteOwnStyleAndTheLastOne()
    {
        // Only one style left in the table.
        QVERIFY(m_atena->db().exec(QStringLiteral("DELETE FROM EnvelopeStyle")));
        const int id = addStyle(QStringLiteral("最後の書式"), 235, 120, 1, 1, Copier);
        addFont(id, QStringLiteral("ＭＳ 明朝"));
        QVERIFY(reloadAt(2, id));

        dialogs().answers.enqueue(MsgButton::No);
        QVERIFY(!m_life->ActionStyleDelete());
        QCOMPARE(dialogs().calls.last().text, QStringLiteral("最後の書式を削除していいですか??"));
        QCOMPARE(styleCount(), 1);

        dialogs().answers.enqueue(MsgButton::Yes);
        QVERIFY(m_life->ActionStyleDelete());
        QCOMPARE(styleCount(), 0);
        QCOMPARE(fontRowsOf(id), 0);
        QVERIFY(styles().isEmpty());
        QVERIFY(m_hookCalls.contains(QStringLiteral("clearPaper")));
        QVERIFY(m_hookCalls.contains(QStringLiteral("focusGrid")));
    }

    // No on the discard question keeps the edit and the Edit state. Yes reverts the row to the
    // stored 235, reapplies the style's fonts and closes the font window.
    void cancelDiscardsOnlyOnYes()
    {
        const int id = addStyle(QStringLiteral("自分の封筒"), 235, 120, 1, 1, Copier);
        QVERIFY(reloadAt(2, id));
        QVERIFY(styles().edit());
        QVERIFY(styles().setValue(QStringLiteral("EnveloHeight"), 240));
        dialogs().answers.enqueue(MsgButton::No);
        QVERIFY(!m_life->ActionStyleCancel());
        QCOMPARE(dialogs().calls.last().text, QStringLiteral("編集を破棄してよろしいですか"));
        QCOMPARE(dialogs().calls.last().buttons, MsgButton::Yes | MsgButton::No);
        QCOMPARE(styles().state(), DatasetState::Edit);

        dialogs().answers.enqueue(MsgButton::Yes);
        QVERIFY(m_life->ActionStyleCancel());
        QCOMPARE(styles().state(), DatasetState::Browse);
        QCOMPARE(styles().value(QStringLiteral("EnveloHeight")).toDouble(), 235.0);
        QVERIFY(m_hookCalls.contains(QStringLiteral("applyStyleFonts")));
        QVERIFY(m_hookCalls.contains(QStringLiteral("closeFontWindow")));
    }

    // A stored postcard style numbered (1) makes the new one (2). The new row is in Insert with
    // postcard size 148 by 100, fixed PostTop and PostFrameTop, PrintCustCode on and the current
    // login as UserName. The grid is turned off while the row is inserted.
    void newPostcardTakesTheNextFreeName()
    {
        addStyle(QStringLiteral("はがき(1)"), 148, 100, 1, 1, Copier);
        // An invalid ID only reloads the list and does not move to a particular row.
        QVERIFY(reloadAt(2, QVariant()));
        QVERIFY(m_life->ActionNewHagaki());
        QCOMPARE(styles().state(), DatasetState::Insert);
        QCOMPARE(styles().value(QStringLiteral("EnvelopeName")).toString(), QStringLiteral("はがき(2)"));
        QCOMPARE(styles().value(QStringLiteral("EnveloHeight")).toDouble(), 148.0);
        QCOMPARE(styles().value(QStringLiteral("EnveloWidth")).toDouble(), 100.0);
        QCOMPARE(styles().value(QStringLiteral("PostTop")).toDouble(), 14.0);
        QCOMPARE(styles().value(QStringLiteral("PostFrameTop")).toDouble(), 12.0);
        QCOMPARE(styles().value(QStringLiteral("Hagaki")).toBool(), false);
        QCOMPARE(styles().value(QStringLiteral("PrintCustCode")).toBool(), true);
        QCOMPARE(styles().value(QStringLiteral("UserName")).toString(), Copier);
        QVERIFY(m_hookCalls.contains(QStringLiteral("gridOff")));

        // A new row is registered without a question, with its font row.
        QCOMPARE(m_life->ActionStylePost(), StylePostOutcome::Registered);
        const QVariant id = idOf(QStringLiteral("はがき(2)"));
        QVERIFY(id.isValid());
        QCOMPARE(fontRowsOf(id), 1);
        QVERIFY(dialogs().messages().isEmpty());
    }

    // The default label row is A4, 297 by 210, with two columns of six labels. LeftMargin is
    // stored as 0, while TopMargin and BottomMargin stay null, so the test checks isNull apart
    // from the value. The row's name is expected to begin New(1)_.
    void newLabelSheetValues()
    {
        QVERIFY(m_life->ActionLabelAppend());
        QCOMPARE(styles().state(), DatasetState::Insert);
        QCOMPARE(styles().value(QStringLiteral("EnveloHeight")).toDouble(), 297.0);
        QCOMPARE(styles().value(QStringLiteral("EnveloWidth")).toDouble(), 210.0);
        QCOMPARE(styles().value(QStringLiteral("ColCount")).toInt(), 2);
        QCOMPARE(styles().value(QStringLiteral("RowCount")).toInt(), 6);
        QCOMPARE(styles().value(QStringLiteral("LeftMargin")).toDouble(), 0.0);
        QVERIFY(!styles().value(QStringLiteral("LeftMargin")).isNull());
        QVERIFY(styles().value(QStringLiteral("TopMargin")).isNull());
        QVERIFY(styles().value(QStringLiteral("BottomMargin")).isNull());
        QCOMPARE(styles().value(QStringLiteral("EnvelopeName")).toString(), QStringLiteral("New(1)_新登録ラベル"));
        QCOMPARE(styles().value(QStringLiteral("PrintCustCode")).toBool(), true);
        for (const char *hook : {"gridOff", "defaultSet", "oneLineOff", "changeEnvSize", "focusName", "margins"})
            QVERIFY2(m_hookCalls.contains(QString::fromLatin1(hook)), hook);
    }

    // A sheet of the catalog gives its style the barcode size its labels hold; labels too narrow
    // for the smallest barcode say so before they are arranged.
    void newLabelSheetBarcode_data()
    {
        // A pointSize of 0 marks a row whose label is narrower than the smallest barcode.
        QTest::addColumn<int>("labels");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("pointSize"); // 0: none fits
        QTest::newRow("86.4 mm: 10 pt") << 12 << 86.4 << 10.0;
        QTest::newRow("83.8 mm: 9.5 pt") << 12 << 83.8 << 9.5;
        QTest::newRow("70 mm: 8 pt") << 24 << 70.0 << 8.0;
        QTest::newRow("48.3 mm: none") << 44 << 48.3 << 0.0;
    }
    // The sheet is found in the catalog by label count and an exact width match, so the literal in
    // each data row must equal the catalog value. A fitting width sets PostBarCodeSize with no
    // dialog. The 48.3 mm sheet instead yields exactly the too-small message, and that message
    // names the width. defaultSet runs in both cases.
    void newLabelSheetBarcode()
    {
        QFETCH(int, labels);
        QFETCH(double, width);
        QFETCH(double, pointSize);
        const auto sheet = std::find_if(LabelSheetCatalog().cbegin(), LabelSheetCatalog().cend(),
            [&](const LabelSheet &s) { return s.labels() == labels && s.labelWidth == width; });
        QVERIFY(sheet != LabelSheetCatalog().cend());
        QVERIFY(m_life->ActionLabelAppend(*sheet));
        QVERIFY(m_hookCalls.contains(QStringLiteral("defaultSet")));
        if (pointSize > 0) {
            QCOMPARE(styles().value(QStringLiteral("PostBarCodeSize")).toDouble(), pointSize);
            QVERIFY(dialogs().messages().isEmpty());
        } else {
            QCOMPARE(dialogs().messages(), QStringList {LabelTooSmallForBarcodeMessage(*sheet)});
            QVERIFY(dialogs().messages().first().contains(QStringLiteral("48.3 mm")));
        }
    }

    // Without a selectPaperSize hook no paper is chosen. The command then returns false and leaves
    // the list in Browse with its row count unchanged. With the hook it goes on into Insert with a
    // single 1 by 1 layout.
    void newEnvelopeNeedsAPaper()
    {
        const int rows = styles().rowCount();
        QVERIFY(!m_life->ActionNewStyle()); // no paper chosen in this run
        QCOMPARE(styles().state(), DatasetState::Browse);
        QCOMPARE(styles().rowCount(), rows);

        // Stands in for the paper dialog. It writes the size, name and Hagaki flag into the
        // current row and returns true to let the command continue.
        m_life->hooks().selectPaperSize = [this] {
            styles().setValue(QStringLiteral("EnveloHeight"), 148);
            styles().setValue(QStringLiteral("EnveloWidth"), 100);
            styles().setValue(QStringLiteral("EnvelopeName"), QStringLiteral("はがき(1)"));
            styles().setValue(QStringLiteral("Hagaki"), true);
            return true;
        };
        m_hookCalls.clear();
        QVERIFY(m_life->ActionNewStyle());
        QCOMPARE(styles().state(), DatasetState::Insert);
        QCOMPARE(styles().value(QStringLiteral("ColCount")).toInt(), 1);
        QCOMPARE(styles().value(QStringLiteral("RowCount")).toInt(), 1);
        QCOMPARE(styles().value(QStringLiteral("PostFrameTop")).toDouble(), 12.0);
        QCOMPARE(styles().value(QStringLiteral("PrintCustCode")).toBool(), true);
        // The whole hook sequence of one call is compared, made possible by the clear above.
        // selectPaperSize is not a recording hook, so it does not appear.
        QCOMPARE(m_hookCalls,
            (QStringList {QStringLiteral("gridOff"), QStringLiteral("arrange"), QStringLiteral("oneLineOff"),
                QStringLiteral("focusName"), QStringLiteral("changeEnvSize")}));
    }

    // The 1×10 style is 297 by 210 with one column of ten rows, and both the label list and the
    // envelope list are expected to show it. The fixture's A4 12-label style is in the label list
    // only, and its postcard style is in the envelope list only. A private style of the other user
    // stays hidden from the copier.
    void listsByKindAndUser()
    {
        addStyle(QStringLiteral("1×10"), 297, 210, 1, 10, Copier);
        addStyle(QStringLiteral("鈴木の非公開"), 235, 120, 1, 1, Other, false, true);
        QVERIFY(m_life->LoadStyleList(int(StyleListIndex::Labels)));
        QVERIFY(listed().contains(QStringLiteral("1×10")));
        QVERIFY(listed().contains(QStringLiteral("A4 ラベル 12面")));
        QVERIFY(!listed().contains(QStringLiteral("はがき 横書き")));
        QVERIFY(m_life->LoadStyleList(int(StyleListIndex::Envelopes)));
        QVERIFY(listed().contains(QStringLiteral("1×10")));
        QVERIFY(listed().contains(QStringLiteral("はがき 横書き")));
        QVERIFY(!listed().contains(QStringLiteral("A4 ラベル 12面")));
        QVERIFY(!listed().contains(QStringLiteral("鈴木の非公開")));

        // Each user sees his own private styles.
        loginAs(Other);
        // The private style reappears once its owner is the login.
        QVERIFY(m_life->LoadStyleList(int(StyleListIndex::AllStyles)));
        QVERIFY(listed().contains(QStringLiteral("鈴木の非公開")));

        // No other list while a style is being changed.
        QVERIFY(styles().edit());
        // Loading a list is refused while the current row is being edited, and the edit survives.
        QVERIFY(!m_life->LoadStyleList(int(StyleListIndex::Labels)));
        QCOMPARE(styles().state(), DatasetState::Edit);
    }
};

QTEST_GUILESS_MAIN(TestStyleLifecycle)
#include "tst_style_lifecycle.moc"
