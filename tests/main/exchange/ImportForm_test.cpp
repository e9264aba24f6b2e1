/*
 * Drives the import definitions form as a user would and checks what ends up in the company
 * database. A test stores rows in "Import", creates a TImport on them, then works through its
 * dataset, its grid or its buttons. Outcomes are read back from three places: the stored
 * definitions, the text gathered in QuietProcessingMessage, and the form's importedKind() and
 * result(). The message text is shared between tests and accumulates, so it is cleared before a
 * step whose message is compared. Answers to questions are queued in ScriptedAnswers before the
 * call that asks them.
 */
#include "DeclrKindDataForm.h"
#include "ImportDefinitions.h"
#include "ImportEditor.h"
#include "ImportForm.h"
#include "ImportRun.h"

#include "Declr12015DataForm.h"
#include "Declr12015Fixture.h"
#include "DeclrFormFrame.h"
#include "GlobalUText.h"
#include "LegacyQorDBGrid.h"
#include "ModalDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QLabel>
#include <QSpinBox>
#include <QPushButton>
#include <QTextEdit>

namespace {

class ImportFormTest : public Declr12015Company {
protected:
  void SetUp() override
  {
    Declr12015Company::SetUp();
    folder = TestSupport::newTempFolder(QStringLiteral("files"));
  }
  // An import can leave a declaration data form open as a top-level window of its own, so these
  // are destroyed before the base fixture is taken down. They are gathered first and deleted in a
  // second pass, because deleting a widget changes the set of top-level widgets. QPointer turns
  // null if one deletion takes another form with it, and deleting null does nothing.
  void TearDown() override
  {
    QList<QPointer<QWidget>> forms;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<TDeclr12015Data*>(w)) {
        forms << w;
      }
    }
    for (const QPointer<QWidget>& w : forms) {
      delete w.data();
    }
    Declr12015Company::TearDown();
  }
  // Bytes go out unchanged, without text mode, so the code page and the line ends of a test's
  // literal are what the import reads. The file is flushed and closed when f goes out of scope,
  // before the caller uses the path. EXPECT is used because ASSERT cannot return from a function
  // that has a result.
  QString writeFile(const QString& name, const QByteArray& bytes)
  {
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // Kind and format are variants so that they are bound with the type the test gives. In these
  // tests format 1 is shown as WINDOWS and 2 as DOS.
  static void addDefinition(const QString& name, const QString& file, const QVariant& kind, const QVariant& dosWin)
  {
    exec(QStringLiteral("insert into \"Import\" (\"Name\", \"FileName\", \"Tip\", \"DosWin\") values (?, ?, ?, ?)"),
         {name, file, kind, dosWin});
  }
  // Gives a line per definition, such as "Заплати|/srv/a.txt|3|2". The order by rowid keeps the
  // order of insertion, and a null column reads as an empty text between the bars.
  static QStringList definitions()
  {
    QSqlQuery q = ExecSql(db(), QStringLiteral("select \"Name\", \"FileName\", \"Tip\", \"DosWin\" from \"Import\" order by rowid"));
    QStringList out;
    while (q.next()) {
      out << QStringLiteral("%1|%2|%3|%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                q.value(3).toString());
    }
    return out;
  }
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QString folder;
};

// Each pass posts while the step's field is still empty, expects that field's message, and then
// fills it. The second pass therefore also shows that a filled name satisfies the first check, and
// so on down the list. After four refusals the fifth post succeeds.
TEST_F(ImportFormTest, PostChecksTheFourFieldsInOrder)
{
  TImport form;
  form.tblImport.insert();
  const struct {
    const char* field;
    QVariant value;
    const char* message;
  } steps[] = {{"Name", QStringLiteral("Заплати"), "Попълнете полето \"Наименование\"!"},
               {"FileName", QStringLiteral("/srv/a.txt"), "Попълнете полето \"Файл\"!"},
               {"Tip", 3, "Попълнете полето \"Тип импорт\"!"},
               {"DosWin", 2, "Попълнете полето \"Формат на файла\"!"}};
  for (const auto& step : steps) {
    QuietProcessingMessage.clear();
    EXPECT_THROW(form.tblImport.post(), EAbortQor);
    EXPECT_EQ(QuietProcessingMessage.trimmed(), QString::fromUtf8(step.message));
    // A refused post must leave the new row in Insert; otherwise the value set on the next line
    // would have no row to go into.
    EXPECT_EQ(form.tblImport.state(), DataSetState::Insert);
    form.tblImport.fieldByName(QLatin1String(step.field))->setValue(step.value);
  }
  form.tblImport.post();
  EXPECT_EQ(definitions(), QStringList{"Заплати|/srv/a.txt|3|2"});
  // The two text fields follow the stored numbers: kind 3 and format 2 are shown as words in the
  // grid.
  EXPECT_EQ(form.tblImport.fieldByName(QStringLiteral("TipText"))->asString(), QStringLiteral("Регистрация на договори"));
  EXPECT_EQ(form.tblImport.fieldByName(QStringLiteral("DosWinText"))->asString(), QStringLiteral("DOS"));
}

TEST_F(ImportFormTest, LeavingTheGridPostsThePendingEdit)
{
  addDefinition(QStringLiteral("Стара"), QStringLiteral("/srv/x.txt"), 3, 1);
  TImport form;
  form.show();
  // Focus changes are delivered to widgets of the active window, so without this the grid would
  // not notice being left.
  QApplication::setActiveWindow(&form);
  form.DBGrid1->setFocus();
  QCoreApplication::processEvents();
  form.tblImport.edit();
  form.tblImport.fieldByName(QStringLiteral("Name"))->clear();
  QuietProcessingMessage.clear();
  // Moving the focus to the button is what triggers the post. With the name cleared it is refused,
  // and the row has to stay in Edit so that the typed changes are not lost.
  form.btnExit->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(QuietProcessingMessage.trimmed(), QStringLiteral("Попълнете полето \"Наименование\"!"));
  EXPECT_EQ(form.tblImport.state(), DataSetState::Edit);
  form.tblImport.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Нова"));
  // The focus goes back into the grid first, so that the next move to the button is a real leaving
  // of the grid and posts again, this time with a name.
  form.DBGrid1->setFocus();
  QCoreApplication::processEvents();
  form.btnExit->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(form.tblImport.state(), DataSetState::Browse);
  EXPECT_EQ(definitions(), QStringList{"Нова|/srv/x.txt|3|1"});
}

// Kind 20 is not one the form offers. Changing another field must write the 20 back as it was, not
// blank it or replace it by a listed kind.
TEST_F(ImportFormTest, AStoredKindOutsideTheListIsKeptOnSave)
{
  addDefinition(QStringLiteral("Стара"), QStringLiteral("/srv/x.txt"), 20, 1);
  TImport form;
  form.tblImport.edit();
  form.tblImport.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Нова"));
  form.tblImport.post();
  EXPECT_EQ(definitions(), QStringList{"Нова|/srv/x.txt|20|1"});
  // "Поглъщане" does nothing for it.
  QuietProcessingMessage.clear();
  EXPECT_FALSE(form.Import());
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  EXPECT_EQ(form.result(), 0);
}

TEST_F(ImportFormTest, TheFileChooserStartsOnTheKindsFilterAndKeepsTheCase)
{
  addDefinition(QStringLiteral("XML"), QStringLiteral(" /srv/Spr.xml "), 13, 1);
  addDefinition(QStringLiteral("TXT"), QString(), 3, 1);
  TImport form;
  QStringList asked;
  // Stands in for the file dialog: it records the starting name and the filter number it was
  // given, and answers with a path that has outer blanks and a "./" part in it.
  form.chooseFile = [&asked](const QString& initial, int filter) {
    asked << QStringLiteral("%1|%2").arg(initial).arg(filter);
    return QStringLiteral("  /srv/Import/./Заплати.TXT ");
  };
  form.ChooseFileName();
  form.tblImport.post();
  form.tblImport.next();
  form.ChooseFileName();
  form.tblImport.post();
  // Kind 13 starts on filter 2 and kind 3 on filter 1. The stored name is trimmed before it is
  // offered, and a definition without a file offers an empty one.
  EXPECT_EQ(asked, (QStringList{"/srv/Spr.xml|2", "|1"}));
  // The chosen path is stored trimmed and with "./" removed, while the capital letters of
  // "Заплати.TXT" remain, which matters on a file system that tells case apart.
  EXPECT_EQ(definitions(), (QStringList{"XML|/srv/Import/Заплати.TXT|13|1", "TXT|/srv/Import/Заплати.TXT|3|1"}));
}

// The file exists, so the refusal can come from the kind alone and not from a failed reading. A
// null editor() shows that no editor window was created on the way.
TEST_F(ImportFormTest, KindThirteenHasNoEditor)
{
  addDefinition(QStringLiteral("Справка"), writeFile(QStringLiteral("s.xml"), "<a/>"), 13, 1);
  TImport form;
  QuietProcessingMessage.clear();
  form.OpenEditor();
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Функционалността не е достъпна за този тип импорт.")));
  EXPECT_TRUE(TImport::editor().isNull());
}

TEST_F(ImportFormTest, ADosDefinitionOpensInTheEditorConverted)
{
  // "ИВАН,ПЕТРОВ" in the DOS page.
  addDefinition(QStringLiteral("ДОС"), writeFile(QStringLiteral("dos.dat"), QByteArray("\x88\x82\x80\x8D,\x8F\x85\x92\x90\x8E\x82\r\nx\r\n")), 3, 2);
  addDefinition(QStringLiteral("WIN"), writeFile(QStringLiteral("win.txt"), WideStringToString(QStringLiteral("ДРУГ"), 1251)), 3, 1);
  TImport form;
  form.OpenEditor();
  QPointer<TRE> editor = TImport::editor();
  ASSERT_FALSE(editor.isNull());
  EXPECT_TRUE(editor->isVisible());
  // The DOS bytes arrive as Cyrillic text, CR LF becomes a single line break, and the line end
  // after "x" adds no empty last line.
  EXPECT_EQ(editor->Editor->toPlainText(), QStringLiteral("ИВАН,ПЕТРОВ\nx"));
  // Text converted from DOS does not carry the name of its source file, whereas the Windows file
  // further down keeps its full path. It also opens unmodified with the cursor at the start.
  EXPECT_EQ(editor->fileName(), QStringLiteral("Untitled"));
  EXPECT_EQ(editor->Editor->textCursor().position(), 0);
  EXPECT_FALSE(editor->Editor->document()->isModified());
  EXPECT_TRUE(editor->ModifiedPanel->text().isEmpty());
  // The open window is reused for the next definition.
  form.tblImport.next();
  form.OpenEditor();
  EXPECT_EQ(TImport::editor().data(), editor.data());
  EXPECT_EQ(editor->Editor->toPlainText(), QStringLiteral("ДРУГ"));
  EXPECT_EQ(editor->fileName(), folder + QStringLiteral("/win.txt"));
}

TEST_F(ImportFormTest, ASuccessfulImportClosesTheFormAndOpensTheCurrentData)
{
  const QString line = QStringLiteral("1,2020,\"123\",\"7501010010\",0,\"ИВАНОВ\"");
  // The comma added after the line closes its last field, since the comma reader gives back a
  // field only when a comma follows it.
  addDefinition(QStringLiteral("Д1"), writeFile(QStringLiteral("d1.txt"), WideStringToString(line + QStringLiteral(",\r\n"), 1251)), 11, 1);
  bool driven = false;
  // ShowImport blocks until its window closes, so the clicking is set up beforehand and runs
  // inside the modal loop. An ASSERT in the lambda leaves the lambda only, which is why driven is
  // checked afterwards.
  ModalDriver::onNextModal([&driven](QWidget* w) {
    auto* form = qobject_cast<TImport*>(w);
    ASSERT_NE(form, nullptr);
    driven = true;
    form->btnImport->click();
    // If the import failed the form would stay up and the test would hang in the modal loop, so it
    // is reported and closed by hand.
    if (form->isVisible()) {
      ADD_FAILURE() << "the form stayed open";
      form->reject();
    }
  });
  ShowImport();
  EXPECT_TRUE(driven);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr1_2015\" where \"Status\" = 0")).toInt(), 1);
  TDeclr12015Data* data = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* f = qobject_cast<TDeclr12015Data*>(w); f && f->isVisible()) {
      data = f;
    }
  }
  EXPECT_NE(data, nullptr);
}

TEST_F(ImportFormTest, EveryKindWithACurrentDataFormOpensIt)
{
  for (const int kind : {2, 3, 4, 5, 11}) {
    EXPECT_TRUE(HasImportDataForm(kind)) << kind;
  }
  EXPECT_FALSE(HasImportDataForm(13));
  // Kinds 2, 3 and 5 are opened here as TDeclrKindData forms. Each is closed before the next, so
  // that the search for a visible form cannot find the one of the previous kind.
  for (const int kind : {2, 3, 5}) {
    OpenImportDataForm(kind);
    TDeclrKindData* data = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* f = qobject_cast<TDeclrKindData*>(w); f && f->isVisible()) {
        data = f;
      }
    }
    ASSERT_NE(data, nullptr) << kind;
    data->close();
    QApplication::processEvents();
  }
}

// "Поглъщане" imports the file the grid shows: a name still in the file
// cell's editor is posted with its row first and is the file read.
TEST_F(ImportFormTest, TheImportReadsTheFileNameStillInTheCellsEditor)
{
  // The two files differ in year and number of rows: one row of 2021 against two of 2022. The
  // counts at the end thus tell which file was read.
  const QString stored = writeFile(QStringLiteral("stored.txt"), "5,2021,x,1,7501010010,0,I,I,1,31,100,1,0,\r\n");
  const QString typed = writeFile(QStringLiteral("typed.txt"), "6,2022,x,1,7501010010,0,P,P,1,30,200,1,0,\r\n"
                                                               "7,2022,x,1,7501010010,0,P,P,1,31,300,1,0,\r\n");
  addDefinition(QStringLiteral("Д3"), stored, 5, 1);
  TImport form;
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // Column 1 is the file name; the grid's columns follow name, file, kind, format.
  const QModelIndex cell = form.DBGrid1->Model()->index(0, 1);
  form.DBGrid1->setFocus();
  form.DBGrid1->setCurrentIndex(cell);
  form.DBGrid1->edit(cell);
  QApplication::processEvents();
  auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(line, nullptr) << "the file cell's editor is open";
  line->selectAll();
  line->insert(typed);
  line->setModified(true);
  // click() runs the button's handler without moving the focus, so the cell's editor is still open
  // at that moment. The import itself has to take over the typed name and post the row before it
  // reads the definition.
  form.btnImport->click();
  EXPECT_EQ(form.importedKind(), 5);
  EXPECT_EQ(definitions(), QStringList{QStringLiteral("Д3|") + typed + QStringLiteral("|5|1")});
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr3\" where \"Godina\" = 2022")).toInt(), 2);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr3\"")).toInt(), 2);
}

// Enter in a cell of a new definition ends the cell's edit: the form's
// default button ("Поглъщане") does not run, the typed definition is kept.
// Enter outside the grid still answers it.
TEST_F(ImportFormTest, EnterInACellConfirmsTheCellAndRunsNoButton)
{
  const QString file = writeFile(QStringLiteral("d3.txt"), "5,2021,x,1,7501010010,0,I,I,1,31,100,1,0,\r\n");
  TImport form;
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ASSERT_TRUE(form.btnImport->isDefault()) << "the form's default button";
  form.DBGrid1->setFocus();
  // The new row is filled except for its format, which is chosen through the list in column 3
  // during the loop.
  form.tblImport.insert();
  form.tblImport.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Нова"));
  form.tblImport.fieldByName(QStringLiteral("FileName"))->setAsString(file);
  form.tblImport.fieldByName(QStringLiteral("Tip"))->setValue(5);
  QApplication::processEvents();
  // Each cell of the row: the name (a line edit), the kind and the format (lists).
  for (const int column : {0, 2, 3}) {
    SCOPED_TRACE(column);
    // recNo() counts from 1 and the model's rows from 0, so record 1 is row 0.
    const QModelIndex cell = form.DBGrid1->Model()->index(form.tblImport.recNo() - 1, column);
    form.DBGrid1->setCurrentIndex(cell);
    form.DBGrid1->edit(cell);
    QApplication::processEvents();
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, form.DBGrid1) << "the cell's editor is open";
    if (column == 3) {
      auto* combo = qobject_cast<QComboBox*>(editor);
      ASSERT_NE(combo, nullptr);
      combo->setCurrentIndex(combo->findText(QStringLiteral("WINDOWS")));
    }
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.importedKind(), 0) << "no import ran";
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr3\"")).toInt(), 0);
  }
  QTest::keyClick(form.DBGrid1, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(form.importedKind(), 0) << "Enter on the grid with its row in edit";
  // Leaving the edit posts the pending row. It passes the check of the four fields because WINDOWS
  // was picked in the list, stored as format 1.
  form.tblImport.checkBrowseMode();
  EXPECT_EQ(definitions(), QStringList{QStringLiteral("Нова|") + file + QStringLiteral("|5|1")});
  // Outside the grid Enter answers the default button.
  form.btnExit->setFocus();
  // In a dialog a focused auto-default button becomes the default one, so focusing the exit button
  // may have moved that role. It is given back before Enter is sent to the form.
  form.btnImport->setDefault(true);
  QTest::keyClick(&form, Qt::Key_Return);
  EXPECT_EQ(form.importedKind(), 5);
}

// The "x" in place of the month makes the line fail, and the queued No ends the run. The form then
// reports no imported kind and keeps result 0, meaning it has not been closed.
TEST_F(ImportFormTest, ALineRefusedWithNoLeavesTheFormOpen)
{
  addDefinition(QStringLiteral("Д3"), writeFile(QStringLiteral("d3.txt"), "x,2021,\r\n"), 5, 1);
  TImport form;
  ScriptedAnswers::push(mrNo);
  EXPECT_FALSE(form.Import());
  EXPECT_EQ(form.importedKind(), 0);
  EXPECT_EQ(form.result(), 0);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr3\"")).toInt(), 0);
}

} // namespace
