/*
 * Follows a document kind from the host's rows procedure through TDocKinds and the root settings
 * dialog to the DocKind attribute written in a description's root. The fixture registers a
 * procedure that records the parameters of each call and answers from a small table. Whether that
 * procedure is registered decides if kinds can be loaded at all, so it is set before each case and
 * withdrawn afterwards. The choice made by the documents module is played by a test library, whose
 * recorded calls show what it was asked.
 */
#include "DataSet.h"
#include "DescPrintModel.h"
#include "DocKinds.h"
#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "PrintRootAtrU.h"
#include "PrintRootSettings.h"
#include "PrintTestDatabase.h"
#include "QorEditU.h"
#include "TestSupport.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace DocKindsTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// The calls the documents module's stand-in received.
QStringList* pemrakCalls()
{
  // Searches only among libraries already loaded, so a test has to load the module before calling
  // this. The result points to the library's own list, which means that clearing it clears the
  // record; it is nullptr when the function is not found.
  auto* calls = reinterpret_cast<QStringList* (*)()>(FindLoadedDllFunction(S("Pemrak.dll"), "TestLibCalls"));
  return calls ? calls() : nullptr;
}

// The host's document kinds procedure over a table of kinds per operator,
// on SQLite and on PostgreSQL when HARVANE_TEST_PGSQL names a server.
// Operator 7 sees kinds 12 "Фактура" and 14 "Протокол", operator 8 only 20.
class DocKindsOnHost : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    // GTEST_SKIP leaves SetUp and keeps the test body from running, but TearDown still runs and
    // has to cope with a connection that was not made.
    if (!PrintTestDatabase::add(GetParam(), kName, db_))
      GTEST_SKIP() << "HARVANE_TEST_PGSQL is not set: no PostgreSQL server to run on";
    ASSERT_TRUE(db_.open()) << db_.lastError().text().toStdString();
    QSqlQuery q(db_);
    q.exec(S("DROP TABLE IF EXISTS DocKindRows")); // a case before in this process
    ASSERT_TRUE(q.exec(S("CREATE TABLE DocKindRows (ID INTEGER, ID__N_GroupD INTEGER, GroupName VARCHAR(60), "
                         "Name VARCHAR(60), ID__N_DocClass INTEGER, DocClassName VARCHAR(60), ID__D_DCReflect INTEGER, "
                         "ReflectName VARCHAR(60), ID__N_DocView INTEGER, DocViewName VARCHAR(60), EndToDate DATE, "
                         "ValidToDate DATE, Info VARCHAR(200), MenuIcon INTEGER, OperatorID INTEGER)")))
        << q.lastError().text().toStdString();
    ASSERT_TRUE(q.exec(S("INSERT INTO DocKindRows VALUES "
                         "(12, 1, 'Продажби', 'Фактура', 2, 'Данъчен', 3, 'Приход', 4, 'Основен', NULL, NULL, '', 0, 7),"
                         "(14, 1, 'Продажби', 'Протокол', 2, 'Данъчен', 3, 'Приход', 4, 'Основен', NULL, NULL, '', 0, 7),"
                         "(20, 5, 'Склад', 'Стокова разписка', 6, 'Складов', 7, 'Разход', 8, 'Кратък', NULL, NULL, '', "
                         "0, 8)")))
        << q.lastError().text().toStdString();
    // The global connection and operator are kept for TearDown, which puts them back for the tests
    // that follow in the same process.
    previousConnection_ = PackAdoConnection;
    previousOperator_ = OperatorID;
    PackAdoConnection = db_;
    OperatorID = 7;
    // The procedure captures the fixture, so it must be unregistered before the fixture is
    // destroyed; TearDown does that first.
    RegisterRowsProcedure(S("DocKindSelDocKind"), [this](const QSqlDatabase&, const QVariantList& params) {
      received_ << params;
      // The quoted aliases keep the mixed-case column names on PostgreSQL, which folds unquoted
      // names to lower case, so fields are found by the same names on both databases. The third
      // parameter is the operator and is bound to the placeholder.
      return TRowsProcedureQuery{
          S("SELECT ID AS \"ID\", ID__N_GroupD AS \"ID__N_GroupD\", GroupName AS \"GroupName\", Name AS \"Name\", "
            "ID__N_DocClass AS \"ID__N_DocClass\", DocClassName AS \"DocClassName\", "
            "ID__D_DCReflect AS \"ID__D_DCReflect\", ReflectName AS \"ReflectName\", "
            "ID__N_DocView AS \"ID__N_DocView\", DocViewName AS \"DocViewName\", EndToDate AS \"EndToDate\", "
            "ValidToDate AS \"ValidToDate\", Info AS \"Info\", MenuIcon AS \"MenuIcon\" FROM DocKindRows "
            "WHERE OperatorID = ? ORDER BY ID"),
          {params.value(2)}};
    });
    QuietProcessing = true;
    QuietProcessingMessage.clear();
  }
  void TearDown() override
  {
    // An empty function takes the registration away, so that the test at the end, which has no
    // fixture, meets a process without the procedure.
    RegisterRowsProcedure(S("DocKindSelDocKind"), {});
    SetLibraryFolder(QString());
    QuietProcessing = false;
    QuietProcessingMessage.clear();
    // After a skipped SetUp there is no valid connection and no saved state, so there is nothing
    // to drop or restore.
    if (db_.isValid()) {
      QSqlQuery(db_).exec(S("DROP TABLE IF EXISTS DocKindRows"));
      PackAdoConnection = previousConnection_;
      OperatorID = previousOperator_;
    }
    PrintTestDatabase::remove(db_, kName);
  }

  // The root settings dialog over a description root with these attributes.
  std::unique_ptr<TPrintRootAtr> dialogFor(const QString& attributes)
  {
    TPrintRootSettings settings;
    // Set before the attributes are read, so that LoadFromXML already knows whether the kinds are
    // available.
    settings.docKindsLoaded = DocKindsCanBeLoaded();
    settings.LoadFromXML(S("<Print ActionType=\"4\" ") + attributes + S("/>"));
    auto dialog = std::make_unique<TPrintRootAtr>();
    dialog->LoadFrom(settings);
    return dialog;
  }
  // Stores into fresh settings, so a value read by dialogFor can reach the start tag only by way
  // of the dialog.
  static QString written(const TPrintRootAtr& dialog)
  {
    TPrintRootSettings back;
    dialog.StoreTo(back);
    return back.WrittenStartTag();
  }

  const QString kName = S("doc_kinds");
  QSqlDatabase db_;
  QSqlDatabase previousConnection_;
  int previousOperator_ = 0;
  QList<QVariantList> received_;
};

TEST_P(DocKindsOnHost, EveryOpeningAsksForTheOperatorLoggedInThenWithTheListedCaptions)
{
  TDocKinds kinds(PackAdoConnection);
  ASSERT_TRUE(kinds.Open());
  ASSERT_EQ(received_.size(), 1);
  // The operator logged in is at index 2, the position the registered query binds; of the three
  // rows, two belong to operator 7.
  EXPECT_EQ(received_.first(), (QVariantList{0, 0, 7, false}));
  DataSet* rows = kinds.Kinds();
  EXPECT_EQ(rows->recordCount(), 2);

  struct Column {
    const char* field;
    const char* caption; // nullptr: not shown in the choice list
  };
  const Column columns[] = {{"ID", nullptr},
                            {"ID__N_GroupD", nullptr},
                            {"GroupName", "Група"},
                            {"Name", "Наименование"},
                            {"ID__N_DocClass", nullptr},
                            {"DocClassName", "Клас документ"},
                            {"ID__D_DCReflect", nullptr},
                            {"ReflectName", "Влияние"},
                            {"ID__N_DocView", nullptr},
                            {"DocViewName", "Изглед"},
                            {"EndToDate", "Приключен към дата"},
                            {"ValidToDate", "Валиден до дата"},
                            {"Info", nullptr},
                            {"MenuIcon", nullptr}};
  for (const Column& c : columns) {
    Field* field = rows->findField(S(c.field));
    ASSERT_NE(field, nullptr) << c.field;
    // A column is visible exactly when it has a caption. Info is hidden as well, though it is not
    // an ID.
    EXPECT_EQ(field->visible, c.caption != nullptr) << c.field;
    if (c.caption) {
      EXPECT_EQ(field->displayLabel(), S(c.caption)) << c.field;
    }
  }

  // The same object is opened again after the operator changes: the new number must be in the
  // second call, and the captions must be on the fields after the reopening too.
  OperatorID = 8;
  ASSERT_TRUE(kinds.Open());
  ASSERT_EQ(received_.size(), 2);
  EXPECT_EQ(received_.last().value(2), QVariant(8));
  ASSERT_EQ(kinds.Kinds()->recordCount(), 1);
  EXPECT_EQ(kinds.Kinds()->findField(S("Name"))->asString(), S("Стокова разписка"));
  EXPECT_EQ(kinds.Kinds()->findField(S("Name"))->displayLabel(), S("Наименование"));
  EXPECT_TRUE(DocKindsCanBeLoaded());
}

TEST_P(DocKindsOnHost, TheChoiceEditShowsTheKindByNameAndWritesItsID)
{
  const auto dialog = dialogFor(S("DocKind=\"12\""));
  ASSERT_TRUE(dialog->DocKindsLoaded());
  EXPECT_FALSE(dialog->docKindLine->isReadOnly());
  EXPECT_TRUE(dialog->docKindLine->ShowPushBtn());
  EXPECT_EQ(dialog->docKindLine->text(), S("Фактура"));
  // The line shows the name while KeyValue holds the ID: kind 12 appears as "Фактура" and is
  // written as 12.
  EXPECT_EQ(dialog->docKindLine->KeyValue, QVariant(12));
  EXPECT_TRUE(written(*dialog).contains(S(" DocKind=\"12\" DocInitKind="))) << written(*dialog).toStdString();

  // Choosing from the list by name writes the chosen kind; clearing writes none.
  TQorEditChoiceObj& choice = dialog->docKindLine->QorEditChoiceObj();
  ASSERT_NE(choice.ChoiceDataSet, nullptr);
  EXPECT_EQ(choice.ChoiceDisplayField, S("Name"));
  // MakeChoice is given an empty text and takes the row the choice data set stands on, so locating
  // "Протокол" first is what selects kind 14.
  ASSERT_TRUE(choice.ChoiceDataSet->locate(S("Name"), S("Протокол")));
  choice.MakeChoice(QString(), rpfChoice);
  EXPECT_EQ(dialog->docKindLine->text(), S("Протокол"));
  EXPECT_TRUE(written(*dialog).contains(S(" DocKind=\"14\" ")));
  choice.Clear();
  EXPECT_TRUE(written(*dialog).contains(S(" DocKind=\"0\" ")));

  // A kind the operator may not see is shown as none but still written as read.
  const auto unseen = dialogFor(S("DocKind=\"20\""));
  EXPECT_EQ(unseen->docKindLine->text(), QString());
  EXPECT_TRUE(written(*unseen).contains(S(" DocKind=\"20\" ")));
  // Without a DocKind the current kind is none.
  EXPECT_TRUE(written(*dialogFor(QString())).contains(S(" DocKind=\"0\" ")));
}

TEST_P(DocKindsOnHost, TheLoadedDocumentsModuleChoosesAndTheKindsAreOpenedAnew)
{
  SetLibraryFolder(S(HARVANE_TESTLIB_DIR));
  void* chooser = nullptr;
  ASSERT_TRUE(FindDllFunction(S("Pemrak.dll"), "OneChoiceDocKind", chooser)); // the module is loaded now
  pemrakCalls()->clear();
  const auto dialog = dialogFor(S("DocKind=\"12\""));
  // Counted after the dialog is built, because loading it opens the kinds as well. The later
  // differences then measure only ChooseDocKind.
  const qsizetype openings = received_.size();
  OperatorID = 7;
  dialog->ChooseDocKind();
  EXPECT_EQ(*pemrakCalls(), (QStringList{S("OneChoiceDocKind 12 0")}));
  EXPECT_EQ(received_.size(), openings + 1);
  EXPECT_EQ(dialog->docKindLine->text(), S("Протокол"));
  EXPECT_TRUE(written(*dialog).contains(S(" DocKind=\"14\" ")));
  EXPECT_EQ(QuietProcessingMessage, QString());

  // The stand-in leaves kind 14 as it is: nothing changes, the kinds are opened anew.
  dialog->ChooseDocKind();
  EXPECT_EQ(pemrakCalls()->last(), S("OneChoiceDocKind 14 0"));
  EXPECT_EQ(received_.size(), openings + 2);
  EXPECT_TRUE(written(*dialog).contains(S(" DocKind=\"14\" ")));
}

TEST_P(DocKindsOnHost, WithoutTheModuleOrItsChooserTheErrorIsShownAndTheKindKept)
{
  struct Case {
    const char* what;
    const char* libraryCopiedAsPemrak; // nullptr: no module in the folder
    const char* message;
  };
  const Case cases[] = {
      {"no module", nullptr, "Не е открит модулът \"Pemrak.dll\"!"},
      {"module without the chooser", "libTarvesk.so",
       "Не е открита функцията \"OneChoiceDocKind\" в модулът \"Pemrak.dll\"!"},
  };
  for (const Case& c : cases) {
    // Each case gets a new empty folder, so a library from another case cannot be found in it.
    const QString folder = TestSupport::newTempFolder();
    SetLibraryFolder(folder);
    if (c.libraryCopiedAsPemrak) {
      // A different library is copied under the module's file name: it loads, but has no
      // OneChoiceDocKind. That separates a missing module from a missing function.
      ASSERT_TRUE(QFile::copy(S(HARVANE_TESTLIB_DIR "/") + S(c.libraryCopiedAsPemrak), folder + S("/libPemrak.so")));
      void* other = nullptr;
      // This function does exist in the copied library, so finding it shows that the module itself
      // was loaded and only the chooser is absent.
      ASSERT_TRUE(FindDllFunction(S("Pemrak.dll"), "OneChoiceSpr", other)) << "the copy stays loaded";
    }
    QuietProcessingMessage.clear();
    const auto dialog = dialogFor(S("DocKind=\"12\""));
    const qsizetype openings = received_.size();
    dialog->ChooseDocKind();
    EXPECT_EQ(QuietProcessingMessage.trimmed(), S(c.message)) << c.what;
    // The error does not cut the call short: the kinds are opened once more, and the line still
    // shows the kind it had.
    EXPECT_EQ(received_.size(), openings + 1) << c.what << ": the kinds are opened anew";
    EXPECT_EQ(dialog->docKindLine->text(), S("Фактура")) << c.what;
    EXPECT_TRUE(written(*dialog).contains(S(" DocKind=\"12\" "))) << c.what;
  }
}

TEST_P(DocKindsOnHost, TheDesignerWritesTheKindOnlyWhileTheKindsCanBeLoaded)
{
  // Passes a description through the designer's model, without data sets, and returns the root's
  // start tag as the model would write it.
  const auto rootOf = [](const QString& description) {
    TDescPrintModel model(nullptr, nullptr, {}, [](const QString&) { return true; }, false, QString());
    model.BuildListFromText(description);
    return model.RootSettings().WrittenStartTag();
  };
  EXPECT_TRUE(rootOf(S("<Print DocKind=\"14\"/>")).contains(S(" DocKind=\"14\" ")));
  EXPECT_TRUE(rootOf(S("<Print/>")).contains(S(" DocKind=\"0\" ")));
  // From here on the kinds cannot be loaded. A DocKind is then carried as plain text, even the
  // non-numeric "x14", and a root without one gets none, where the same root got "0" before.
  RegisterRowsProcedure(S("DocKindSelDocKind"), {});
  EXPECT_TRUE(rootOf(S("<Print DocKind=\"x14\"/>")).contains(S(" DocKind=\"x14\" ")));
  EXPECT_FALSE(rootOf(S("<Print/>")).contains(S("DocKind")));
}

// Runs each case once per database name; the name reaches SetUp through GetParam(), and the
// PostgreSQL runs are skipped when no server is named.
INSTANTIATE_TEST_SUITE_P(Databases, DocKindsOnHost, ::testing::Values("SQLite", "PostgreSQL"));

// Without a registered procedure (no documents module in this installation)
// the kinds cannot be loaded: nothing is shown, and the line keeps the
// DocKind read from the description and writes it back unchanged.
TEST(DocKindsWithoutProcedure, TheReadKindIsShownReadOnlyAndWrittenBackUnchanged)
{
  QuietProcessing = true;
  QuietProcessingMessage.clear();
  // There is no fixture here, so no procedure is registered and Open must fail quietly: the
  // message is checked to be empty at the end.
  TDocKinds kinds(PackAdoConnection);
  EXPECT_FALSE(kinds.Open());
  EXPECT_FALSE(kinds.IsOpen());
  EXPECT_FALSE(DocKindsCanBeLoaded());

  TPrintRootSettings settings;
  settings.LoadFromXML(S("<Print ActionType=\"4\" DocKind=\"9\"/>"));
  TPrintRootAtr dialog;
  dialog.LoadFrom(settings);
  EXPECT_FALSE(dialog.DocKindsLoaded());
  EXPECT_TRUE(dialog.docKindLine->isReadOnly());
  EXPECT_FALSE(dialog.docKindLine->ShowPushBtn());
  EXPECT_EQ(dialog.docKindLine->text(), S("9"));
  dialog.ChooseDocKind(); // nothing to choose from: nothing happens
  TPrintRootSettings back;
  dialog.StoreTo(back);
  EXPECT_TRUE(back.WrittenStartTag().contains(S(" DocKind=\"9\" ")));
  EXPECT_EQ(QuietProcessingMessage, QString());
  // The checks above are all EXPECT, which do not leave the test, so a failed one still lets the
  // global flag be reset.
  QuietProcessing = false;
}

} // namespace DocKindsTest
