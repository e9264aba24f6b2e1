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
  QString writeFile(const QString& name, const QByteArray& bytes)
  {
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  static void addDefinition(const QString& name, const QString& file, const QVariant& kind, const QVariant& dosWin)
  {
    exec(QStringLiteral("insert into \"Import\" (\"Name\", \"FileName\", \"Tip\", \"DosWin\") values (?, ?, ?, ?)"),
         {name, file, kind, dosWin});
  }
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
    EXPECT_EQ(form.tblImport.state(), DataSetState::Insert);
    form.tblImport.fieldByName(QLatin1String(step.field))->setValue(step.value);
  }
  form.tblImport.post();
  EXPECT_EQ(definitions(), QStringList{"Заплати|/srv/a.txt|3|2"});
  EXPECT_EQ(form.tblImport.fieldByName(QStringLiteral("TipText"))->asString(), QStringLiteral("Регистрация на договори"));
  EXPECT_EQ(form.tblImport.fieldByName(QStringLiteral("DosWinText"))->asString(), QStringLiteral("DOS"));
}

TEST_F(ImportFormTest, LeavingTheGridPostsThePendingEdit)
{
  addDefinition(QStringLiteral("Стара"), QStringLiteral("/srv/x.txt"), 3, 1);
  TImport form;
  form.show();
  QApplication::setActiveWindow(&form);
  form.DBGrid1->setFocus();
  QCoreApplication::processEvents();
  form.tblImport.edit();
  form.tblImport.fieldByName(QStringLiteral("Name"))->clear();
  QuietProcessingMessage.clear();
  form.btnExit->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(QuietProcessingMessage.trimmed(), QStringLiteral("Попълнете полето \"Наименование\"!"));
  EXPECT_EQ(form.tblImport.state(), DataSetState::Edit);
  form.tblImport.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Нова"));
  form.DBGrid1->setFocus();
  QCoreApplication::processEvents();
  form.btnExit->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(form.tblImport.state(), DataSetState::Browse);
  EXPECT_EQ(definitions(), QStringList{"Нова|/srv/x.txt|3|1"});
}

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
  form.chooseFile = [&asked](const QString& initial, int filter) {
    asked << QStringLiteral("%1|%2").arg(initial).arg(filter);
    return QStringLiteral("  /srv/Import/./Заплати.TXT ");
  };
  form.ChooseFileName();
  form.tblImport.post();
  form.tblImport.next();
  form.ChooseFileName();
  form.tblImport.post();
  EXPECT_EQ(asked, (QStringList{"/srv/Spr.xml|2", "|1"}));
  EXPECT_EQ(definitions(), (QStringList{"XML|/srv/Import/Заплати.TXT|13|1", "TXT|/srv/Import/Заплати.TXT|3|1"}));
}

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
  EXPECT_EQ(editor->Editor->toPlainText(), QStringLiteral("ИВАН,ПЕТРОВ\nx"));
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
  addDefinition(QStringLiteral("Д1"), writeFile(QStringLiteral("d1.txt"), WideStringToString(line + QStringLiteral(",\r\n"), 1251)), 11, 1);
  bool driven = false;
  ModalDriver::onNextModal([&driven](QWidget* w) {
    auto* form = qobject_cast<TImport*>(w);
    ASSERT_NE(form, nullptr);
    driven = true;
    form->btnImport->click();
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
