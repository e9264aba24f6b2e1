#include "DriftAttachU.h"
#include "DriftCharactU.h"
#include "DriftEditorU.h"
#include "DriftImageU.h"
#include "DriftJoinStrHostLayer.h"
#include "DriftJoinStrU.h"
#include "DriftMemoU.h"
#include "DriftPanesFixture.h"
#include "ModalDriver.h"
#include "NomAddDetailsU.h"
#include "NomFormU.h"
#include "NomSimpleU.h"
#include "TestSupport.h"

#include "DataSet.h"
#include "DataSource.h"
#include "GlobalObjectsAddInU.h"
#include "GlobalUFiles.h"
#include "MemDataSet.h"
#include "QorDBGrid.h"
#include "QorEditor.h"
#include "StoreForm.h"
#include "UStatusBarSec.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

namespace NomPanesWalkTest {

using DriftPanesFixture::PaneHostTest;

// The form creates the nomenclature object itself, and that constructor has no parameter for a
// connection, so the panes fetch it here. SetUp must assign it before a form is built, and
// TearDown empties it again.
QSqlDatabase& walkDb()
{
  static QSqlDatabase db;
  return db;
}

// A nomenclature object of user nomenclature 4 with every pane of the
// framework: the characteristics as its own pane, beside it the picture,
// memo, rich text and attachments of the element and its additional panes.
class PanesObj : public TNomSimpleObj {
public:
  PanesObj(QObject* owner, TQorDockPanel* left, TQorDockPanel* client, QTabWidget* pages)
      : TNomSimpleObj(owner, left, client, pages)
  {
    Caption = QStringLiteral("Стоки с панели");
    auto* form = qobject_cast<QWidget*>(owner);
    FloatRect = QRect(20, 20, 400, 250);
    Charact = new TDriftCharact(form, walkDb());
    Charact->List.SetProcedures(QStringLiteral("StokiSelCharact"), QStringLiteral("StokiSelCharactKinds"),
                                QStringLiteral("StokiSelCharactValues"), QStringLiteral("N_StokiCharact"));
    DriftForm = Charact;
    Grid = Charact->QorDBGrid1;
    StoreForm = new TStoreForm(Charact);
    // The fields are defined before open, and one row is posted before any pane is bound, so each
    // pane finds a current record. The ID 7 is the one that SetUp uses for the characteristic, the
    // attachment and the join rows.
    Element.addField(QStringLiteral("ID"), FieldType::Integer);
    Element.addField(QStringLiteral("Pic"), FieldType::Blob);
    Element.addField(QStringLiteral("Note"), FieldType::WideMemo);
    Element.addField(QStringLiteral("Text"), FieldType::WideMemo);
    Element.addField(QStringLiteral("RTF"), FieldType::Blob);
    Element.open();
    Element.append();
    Element.fieldByName(QStringLiteral("ID"))->setAsInteger(7);
    Element.post();
    Image = new TDriftImage(form, ditBMP);
    Image->Picture.Data = &Element;
    Image->Picture.FieldName = QStringLiteral("Pic");
    Memo = new TDriftMemo(form);
    Source = new DataSource(&Element, form);
    Memo->SetDataSource(Source, QStringLiteral("Note"));
    Editor = new TDriftEditor(form);
    Editor->SetDataSet(&Element);
    Editor->SetDataField(QStringLiteral("Text"));
    Editor->SetDataFieldRTF(QStringLiteral("RTF"));
    Attach = new TDriftAttach(form, walkDb());
    Attach->List.SetProcedures(QStringLiteral("ZorvSelAttach"), QStringLiteral("ZorvSelAttachContent"),
                               QStringLiteral("Zorv_Attach"));
    // Kind 1 and nomenclature 4 must equal NomKind and NomID in the rows SetUp puts into
    // Zorv_JoinStr and Zorv_AddInDetails, otherwise no additional pane would match.
    Details = std::make_unique<TNomAddDetails>(form, 1, 4, FloatRect, walkDb());
  }
  void DefaultView() override
  {
    // The tabs come from two places: the loop adds four and Details adds its own through the same
    // PageControl. With one join structure and one add-in that makes 4 + 1 + 1 = 6 pages.
    TNomSimpleObj::DefaultView();
    const std::pair<QWidget*, const char*> panes[] = {
        {Image, "Снимка"}, {Memo, "Бележка"}, {Editor, "Описание"}, {Attach, "Файлове"}};
    for (const auto& [pane, caption] : panes) {
      pane->setGeometry(FloatRect);
      PageControl->addTab(pane, QString::fromUtf8(caption));
    }
    Details->DefaultView(true, PageControl);
  }
  void BeforeInitialization() override {}
  void DuringInitialization() override {}
  // Only the panes that query the database take the ID. The picture rereads the current row of
  // Element, and the memo and rich text are bound to that data set, so they are not refreshed
  // here.
  void Refresh(int id)
  {
    Charact->RefreshData(id);
    Attach->RefreshData(id);
    Image->RefreshData();
    Details->OpenDataLinks();
    Details->RefreshDataByMaster(id);
  }

  // The picture, the data source and the editor are given the address of this member, so it has to
  // exist for as long as they read or write through it.
  MemDataSet Element;
  DataSource* Source;
  TDriftCharact* Charact;
  TDriftImage* Image;
  TDriftMemo* Memo;
  TDriftEditor* Editor;
  TDriftAttach* Attach;
  std::unique_ptr<TNomAddDetails> Details;
};

class NomPanesWalk : public PaneHostTest {
protected:
  void SetUp() override
  {
    PaneHostTest::SetUp();
    // A skip inside the base SetUp only leaves that function. Without this check the statements
    // below would run with no connection.
    if (IsSkipped())
      return;
    walkDb() = db_;
    // The old table goes first and the descriptions are written before the table is created.
    // Descriptions 11 and 12 correspond to the columns P11 and P12 that the next insert fills.
    RunSql(db_, QStringLiteral("DROP TABLE IF EXISTS \"N_UserStr1\""));
    RunSql(db_, QStringLiteral("DELETE FROM \"D_US_Desc\""));
    RunSql(db_, QStringLiteral("INSERT INTO \"D_US_Desc\" (\"ID\", \"ID__N_UserStr\", \"Type\", \"Name\", \"Length\") "
                               "VALUES (11, 1, 0, 'Елемент', 0), (12, 1, 2, 'Партида', 20)"));
    CreateUserStructureTable(db_, 1, false);
    RunSql(db_, QStringLiteral("INSERT INTO \"N_UserStr1\" (\"P11\", \"P12\") VALUES (7, 'П-1'), (7, 'П-2')"));
    // Field 11 is the link to the element: both rows of N_UserStr1 have P11 = 7, so the join pane
    // must show two rows for element 7.
    RunSql(db_, QStringLiteral("INSERT INTO Zorv_JoinStr (NomKind, NomID, ID__N_UserStr, ID__D_US_Desc, Name) "
                               "VALUES (1, 4, 1, 11, 'Партиди')"));
    RunSql(db_, QStringLiteral("INSERT INTO Zorv_AddInDetails (Name, Command, NomKind, NomID) VALUES "
                               "('Добавен', 'NomPane_MakePane', 1, 4)"));
    RunSql(db_, QStringLiteral("INSERT INTO \"N_StokiCharact\" (NID, Kind, Value) VALUES (7, 'Цвят', 'Червен')"));
    RunSql(db_, QStringLiteral("INSERT INTO \"Zorv_Attach\" (NID, Name) VALUES (7, 'Договор')"));
    hold(QStringLiteral("NomPane_0"));
    exportOf("Lindorm", "ScriptBeforeEdit");
  }
  void TearDown() override
  {
    // The hooks set by the test capture its local lists by reference, so they are removed before
    // anything else can call them.
    SetOpenUrlHook(nullptr);
    SetCommandRunner(nullptr);
    // Qt expects no copy of a connection to remain when it is removed, so the shared handle is
    // emptied before the base class cleans up.
    walkDb() = QSqlDatabase();
    PaneHostTest::TearDown();
  }
  // Calls an exported function of a loaded library with True, and does nothing if the export is
  // not found.
  static void exportOf(const char* library, const char* name)
  {
    if (auto f = reinterpret_cast<void (*)(bool)>(FindLoadedDllFunction(QString::fromLatin1(library), name)))
      f(true);
  }
};

TEST_P(NomPanesWalk, EveryPaneDocksInTheWindowAndEachItemAndButtonWorks)
{
  ModalDriver::PlatformLimitWarningsAllowed platformLimits;
  // The form is given the class and creates the object itself, which is why the cast to PanesObj
  // on the next line holds.
  TNomForm form(nullptr, NomObjectClass<PanesObj>());
  auto* obj = static_cast<PanesObj*>(form.NomObject());
  obj->DefaultView();
  form.resize(1000, 700);
  form.show();
  obj->Refresh(7);
  QTabWidget* pages = form.PageControl;
  ASSERT_EQ(pages->count(), 6) << "picture, memo, rich text, attachments, the join structure and the add-in";
  for (QWidget* pane :
       std::initializer_list<QWidget*>{obj->Image, obj->Memo, obj->Editor, obj->Attach,
                                       obj->Details->StructDetails->front(), obj->Details->AddInDetails->front()->Form})
    EXPECT_GE(pages->indexOf(pane), 0) << pane->objectName().toStdString();
  EXPECT_FALSE(obj->Charact->isWindow()) << "the nomenclature's own pane is docked too";
  for (int i = 0; i < pages->count(); ++i)
    EXPECT_EQ(pages->widget(i)->isVisible(), i == pages->currentIndex()) << "only the current page shows: " << i;
  // Names are compared in lower case because PostgreSQL folds unquoted column names to lower case
  // while SQLite keeps their spelling.
  const QStringList visible = [&] {
    QStringList names;
    for (const GridColumn& c : obj->Attach->QorDBGrid1->Columns())
      if (c.visible)
        names << c.fieldName.toLower();
    return names;
  }();
  EXPECT_EQ(visible, (QStringList{QStringLiteral("name"), QStringLiteral("filename")}));

  // Characteristics: history.
  obj->Charact->PopupMenu1Popup();
  obj->Charact->NHron->trigger();
  EXPECT_TRUE(lindorm().value(0).startsWith(QStringLiteral("ShowHron 100 11||")));
  // Attachments: attach, view, save, print.
  const QString folder = TestSupport::newTempFolder();
  const QString file = QDir(folder).filePath(QStringLiteral("d.txt"));
  {
    // The inner block closes the file, so its contents are on disk before it is attached.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("договор");
  }
  ASSERT_TRUE(obj->Attach->List.AttachFile(file));
  obj->Attach->TntPopupMenu1Popup();
  EXPECT_TRUE(obj->Attach->N1->isEnabled());
  QStringList opened;
  // The hook takes the place of the real opening, so the test starts no outside program and can
  // count the requests.
  SetOpenUrlHook([&](const QString& url) {
    opened << url;
    return true;
  });
  obj->Attach->N1->trigger();
  EXPECT_EQ(opened.size(), 1);
  QStringList printed;
  SetCommandRunner([&](const QString& program, const QStringList&) {
    printed << program;
    return 0;
  });
  obj->Attach->NPrintDefault->trigger();
  EXPECT_EQ(printed, QStringList{QStringLiteral("lp")});
  // Picture: a 16 x 16 icon from the library's icons, then deleted.
  obj->Image->SetIcon16x16(true);
  obj->Image->Picture.SavePictureToDataSet(LoadUserIcon(3));
  obj->Image->RefreshData();
  EXPECT_TRUE(obj->Image->btnDelPic->isEnabled());
  // The answer is queued before the click, because the click runs the handler, with its question,
  // before it returns.
  ScriptedAnswers::push(mrYes);
  obj->Image->btnDelPic->click();
  EXPECT_TRUE(obj->Element.fieldByName(QStringLiteral("Pic"))->isNull());
  // Memo and rich text.
  obj->Memo->TntDBMemo1->setPlainText(QStringLiteral("бележка"));
  // Changing the text is not taken as proof of saving: Ctrl+S must be handled, and only then is
  // the field compared.
  EXPECT_TRUE(obj->Memo->TntDBMemo1KeyDown(Qt::Key_S, Qt::ControlModifier));
  EXPECT_EQ(obj->Element.fieldByName(QStringLiteral("Note"))->asString(), QStringLiteral("бележка"));
  obj->Editor->QorEditor->RichEdit()->textCursor().insertText(QStringLiteral("текст"));
  // For the rich text it is leaving the pane that has to bring the typed text into the field, so
  // the handler is called directly.
  obj->Editor->FormDeactivate();
  EXPECT_EQ(obj->Element.fieldByName(QStringLiteral("Text"))->asString(), QStringLiteral("текст"));
  // The join structure: its rows, history and refresh button.
  TDriftJoinStr* join = obj->Details->StructDetails->front();
  EXPECT_EQ(join->Rows.dsetJoinStr->recordCount(), 2);
  join->PopupMenu1Popup();
  join->NHron->trigger();
  EXPECT_TRUE(lindorm().contains(QStringLiteral("ShowHron 2 1||") +
                                 join->Rows.dsetJoinStr->fieldByName(QStringLiteral("ID"))->asString()));
  // Two rows again after the refresh shows that reloading replaces the rows and does not add them
  // to those already there.
  join->UStatusBarSec1->OnRefreshBtnClick(*join->UStatusBarSec1);
  EXPECT_EQ(join->Rows.dsetJoinStr->recordCount(), 2);

  // With this variable set, each page is made current and saved as a picture; otherwise the step
  // is left out and no check depends on it.
  const QString sample = qEnvironmentVariable("HARVANE_SAMPLE_SHELL_DIR");
  if (!sample.isEmpty())
    for (int i = 0; i < pages->count(); ++i) {
      pages->setCurrentIndex(i);
      form.grab().save(QDir(sample).filePath(QStringLiteral("nompanes_%1.png").arg(i)));
    }
  form.hide();
}

// The backend name becomes the suffix of the test name, in place of the index that GoogleTest
// would use. Such suffixes may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, NomPanesWalk, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace NomPanesWalkTest
