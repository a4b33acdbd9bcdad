#pragma once
// The zip-code window "郵便番号簿": the address zip codes (PostZipCode) and the business-office
// zip codes (JigyosyoZipCode) on two pages, and the commands that refill them from Japan Post's
// web site, from a file the user downloaded elsewhere, or silently.

#include "postal/zip_table_refresh.h"
#include "widgets/master_fm0_form.h"

class QAction;
class QLabel;
class QStatusBar;
class QTabWidget;
class QTableView;
class QToolBar;
class Dataset;
class TAtenaDB;
class TableModel;

class TUpDateJigyosyoZipCodeForm : public TMasterFM0Form
{
    Q_OBJECT
public:
    explicit TUpDateJigyosyoZipCodeForm(TAtenaDB &atena, QWidget *parent = nullptr);

    // The interactive update of one table: reachability, question, refresh, count or error.
    void UpdateTable(ZipTableKind kind);
    // The refresh of one table from Japan Post's web site; the rows written, 0 when it failed
    // (the table keeps its rows), -1 when the user stopped the download.
    int RefreshTable(ZipTableKind kind);
    // Refills the table a file is for (KEN_ALL_ROME.zip, jigyosyo.zip or their CSV files).
    void UpdateFromFile(const QString &path);
    // The silent set-up of PostZipCode: from the shipped archive, else from the web site.
    void PostZipCodeTableSetUpGo();

    QAction *ActionClose = nullptr; // "閉じる(&Z)"
    QAction *ActionUpDatePostCodeTable2 = nullptr; // "住所郵便番号DB更新(&D)"
    QAction *ActionUpDateJigyosyoZipCode2 = nullptr; // "大口事業所個別郵便番号DB更新(&Y)"
    QAction *ActionUpDateFromFile = nullptr; // "ファイルから更新(&F)"
    QAction *ActionPostZipCodeTableSetUpGo = nullptr; // "住所郵便番号テーフルSetUp"

    QToolBar *ToolBar1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *PostZipCodeTabSheet = nullptr;
    QWidget *JigyosyoZipCodeTabSheet = nullptr;
    QTableView *PostZipCodeDBGrid = nullptr;
    QTableView *JigyosyoZipCodeDBGrid = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusPanel1 = nullptr; // rows of the page shown
    QLabel *StatusPanel2 = nullptr; // the refresh under way

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Dataset *datasetOf(ZipTableKind kind) const;
    QWidget *pageOf(ZipTableKind kind) const;
    void reopen(ZipTableKind kind, bool ordered);
    void showCount();
    // The refresh itself, around the table's dataset; the rows written or 0.
    int refreshFromFile(ZipTableKind kind, const QString &path);
    void reportCount(ZipTableKind kind, int count);

    TAtenaDB &m_atena;
    TableModel *m_postModel = nullptr;
    TableModel *m_officeModel = nullptr;
};
