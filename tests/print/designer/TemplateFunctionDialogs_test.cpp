/*
 * Covers dialogs that build a template function call, such as InWords or FormatDate, from edits
 * and lists, and that read such a call back into them. A call text goes in through FillFromCall or
 * LoadFromCall, the widgets are checked, and BuildCall gives the text again. The fixture's two
 * data sets, master and params, feed the codes menus of the edits and the browse buttons. Some
 * tests replace a process-wide hook, the codes chooser or the file name provider, and put the
 * previous one back before they end.
 */
#include "DesignerChoosers.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "PrintCyrToLatinU.h"
#include "PrintFormatDateU.h"
#include "PrintInWordsU.h"
#include "PrintTextFromTemplateU.h"
#include "QStringPrint.h"
#include "QorDialogs.h"
#include "QorListView.h"
#include "SetXMLTransfU.h"
#include "TemplateCodesMenu.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace TemplateFunctionDialogsTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// A missing widget is reported by its object name and null is returned. EXPECT is used because the
// fatal ASSERT macros need a function that returns nothing.
template <class T> T* child(QWidget* w, const char* name)
{
  T* c = w->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// Searches the whole tree below w and gathers labels, then group titles, then button texts. Check
// boxes and tool buttons count as buttons here. The callers only ask whether a caption is
// contained, so the order does not matter to them.
QStringList texts(QWidget* w)
{
  QStringList out;
  for (QLabel* l : w->findChildren<QLabel*>())
    out << l->text();
  for (QGroupBox* g : w->findChildren<QGroupBox*>())
    out << g->title();
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
    out << b->text();
  return out;
}

QStringList items(QComboBox* c)
{
  QStringList out;
  for (int i = 0; i < c->count(); ++i)
    out << c->itemText(i);
  return out;
}

// The codes menu is a child object of its edit and can be read without being opened. An edit
// without a menu gives an empty list, which a test uses to show that it has none.
QStringList menuItems(QLineEdit* e)
{
  QStringList out;
  if (QMenu* m = e->findChild<QMenu*>())
    for (QAction* a : m->actions())
      out << a->text();
  return out;
}

class Dialogs : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Field names and display labels differ on purpose for the checks: lists show the label, while
    // the inserted code is built from the name, so the field labelled Име gives F.Name.F.
    master.addField(S("Sum"), FieldType::Float)->setDisplayLabel(S("Сума"));
    master.addField(S("Name"), FieldType::WideString, 40)->setDisplayLabel(S("Име"));
    master.open();
    params.addField(S("Year"), FieldType::Integer)->setDisplayLabel(S("Година"));
    params.open();
  }
  // The dialogs receive pointers to these data sets. As fixture members they outlive the dialogs,
  // which are locals of the tests.
  MemDataSet master, params;
};

TEST_F(Dialogs, EachOpensWithItsCaptionsAndDefaults)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  struct Case {
    std::unique_ptr<QDialog> dialog;
    const char* title;
    QStringList captions;
  };
  // The array owns the dialogs because two of them are examined again after the loop. They are
  // taken by index and cast without a check, 0 as TPrintInWords and 4 as TSetXMLTransf, so a case
  // inserted before them would break those casts.
  Case cases[] = {
      {std::make_unique<TPrintInWords>(nullptr, &master, &params, QString()),
       "Словом",
       {S("Стойност"), S("Текст след цяла част"), S("Текст след дробна част"), S("Само цяла част"), S("Род"),
        S("Език")}},
      {std::make_unique<TPrintTextFromTemplate>(nullptr, &master, &params, QString()),
       "Текст по шаблон",
       {S("Шаблон"), S("Ключ"), S("Сепаратор"), S("Параметри разделени със сепаратор")}},
      {std::make_unique<TPrintFormatDate>(nullptr, &master, &params, QString()),
       "Форматиране на дата",
       {S("Дата"), S(" Стари настройки "), S(" Нови настройки "), S("Формат"), S("Сепаратор")}},
      {std::make_unique<TPrintCyrToLatin>(nullptr, &master, &params, QString()),
       "Трансформация на кирилица в латиница",
       {S("Текст")}},
      {std::make_unique<TSetXMLTransf>(nullptr, &master, &params),
       "Транслиране на XML чрез XSL",
       {S(" Източник(XML) "), S(" Транслатор(XSL) "), S("Тип"), S("Път / Име"), S("Потребител"), S("Парола"),
        S("Параметри"), S("Съобщение при грешка")}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.title);
    c.dialog->show();
    EXPECT_EQ(c.dialog->windowTitle(), S(c.title));
    const QStringList shown = texts(c.dialog.get());
    for (const QString& caption : c.captions)
      EXPECT_TRUE(shown.contains(caption)) << caption.toStdString();
    EXPECT_EQ(child<QPushButton>(c.dialog.get(), "btnAdd")->text(), S("Добави"));
    EXPECT_EQ(child<QPushButton>(c.dialog.get(), "btnCancel")->text(), S("Отказ"));
  }

  auto* words = static_cast<TPrintInWords*>(cases[0].dialog.get());
  // The place of an entry is what the call stores: InWords with 2 and 1 selects the third gender
  // and the second language.
  EXPECT_EQ(items(words->ComboBox1), (QStringList{S("Среден"), S("Женски"), S("Мъжки")}));
  EXPECT_EQ(items(words->ComboBox2), (QStringList{S("Български"), S("Английски")}));
  EXPECT_EQ(words->ComboBox1->currentIndex(), 0);
  EXPECT_EQ(words->ComboBox2->currentIndex(), 0);
  EXPECT_TRUE(words->ComboBox2->isEditable());
  EXPECT_FALSE(words->chbTruncValue->isChecked());
  EXPECT_TRUE(words->btnAdd->isDefault());
  // Only the value edit carries the codes menu.
  EXPECT_EQ(menuItems(words->Edit1), (QStringList{S("Полета"), S("Параметри")}));
  EXPECT_EQ(menuItems(words->Edit2), QStringList());

  auto* xml = static_cast<TSetXMLTransf*>(cases[4].dialog.get());
  EXPECT_EQ(items(xml->cbXML), (QStringList{S("Файл (Фиксиран)"), S("Файл (Избор при изпълнение)"), S("Поле"),
                                            S("Параметър"), S("Уеб услуга"), S("Файл от номенклатура Файлове")}));
  // This list has no web service entry, so the file from the nomenclature is kind 4 here but kind
  // 5 in the XML list. The two numberings must not be mixed when a call is read or built.
  EXPECT_EQ(items(xml->cbXSL), (QStringList{S("Файл (Фиксиран)"), S("Файл (Избор при изпълнение)"), S("Поле"),
                                            S("Параметър"), S("Файл от номенклатура Файлове")}));
  EXPECT_FALSE(xml->btnAdd->isDefault());
  EXPECT_EQ(xml->editPass->echoMode(), QLineEdit::Password);
  EXPECT_EQ(xml->editParams->toolTip(), S("Param1=Value1;Param2=Value2;Param3=Value3"));
  EXPECT_EQ(xml->OpenDialog1->windowTitle(), S("Избор на файл"));
  EXPECT_EQ(xml->OpenDialog1->nameFilters(), (QStringList{S("XML (*.XML)"), S("XSL (*.XSL*)"), S("All files (*.*)")}));
  EXPECT_EQ(xml->OpenDialog1->selectedNameFilter(), S("All files (*.*)"));
  for (QLineEdit* e : {xml->EditXML, xml->editUser, xml->editPass, xml->editParams, xml->EditXSL})
    EXPECT_EQ(menuItems(e), (QStringList{S("Полета"), S("Параметри"), S("Променливи")}));
}

TEST_F(Dialogs, InWordsFillsFromACallAndBuildsItWithoutBlanks)
{
  TPrintInWords dialog(nullptr, &master, &params, QString());
  // The six arguments go in turn to Edit1, Edit2, Edit3, ComboBox1, ComboBox2 and chbTruncValue.
  dialog.FillFromCall(S("InWords(F.S.F,'лева и','ст.',2,1,1)"));
  EXPECT_EQ(dialog.Edit1->text(), S("F.S.F"));
  EXPECT_EQ(dialog.Edit2->text(), S("лева и"));
  EXPECT_EQ(dialog.Edit3->text(), S("ст."));
  EXPECT_EQ(dialog.ComboBox1->currentIndex(), 2);
  EXPECT_EQ(dialog.ComboBox2->currentIndex(), 1);
  EXPECT_TRUE(dialog.chbTruncValue->isChecked());
  // A blank inside a text argument is written as #lsp, so the built call differs from the one read
  // although the meaning is the same.
  EXPECT_EQ(dialog.BuildCall(), S("InWords(F.S.F,'лева#lspи','ст.',2,1,1)"));

  // A gender that is no number stops the filling: the texts stay, the rest keeps its state.
  TPrintInWords other(nullptr, &master, &params, QString());
  other.FillFromCall(S("InWords(P.X.P,'евро','цента',ж,1,1)"));
  EXPECT_EQ(other.Edit2->text(), S("евро"));
  // The 1,1 after the bad gender are valid numbers and are still ignored: reading ends at the
  // first bad one instead of skipping over it.
  EXPECT_EQ(other.ComboBox1->currentIndex(), 0);
  EXPECT_EQ(other.ComboBox2->currentIndex(), 0);
  EXPECT_FALSE(other.chbTruncValue->isChecked());
  // No call: the defaults, and a new call is built from them.
  TPrintInWords empty(nullptr, &master, &params, QString());
  // The blank between the name and the bracket is enough for the text not to be taken as a call.
  empty.FillFromCall(S("InWords (1)"));
  // The value is written without quotes, so an empty one leaves nothing before the first comma,
  // while empty texts still show as quote pairs.
  EXPECT_EQ(empty.BuildCall(), S("InWords(,'','',0,0,0)"));
}

TEST_F(Dialogs, SimpleDialogsReadTheirCallsBack)
{
  TPrintTextFromTemplate text(nullptr, &master, &params, QString());
  // With three arguments there is no template name: the first one goes to the key, and the name
  // edit shows Шаблон_0. BuildCall always writes four here, with the name in front.
  text.FillFromCall(S("TextTemplate('ключ','-','a-b')"));
  EXPECT_EQ(text.eTemplateName->text(), S("Шаблон_0"));
  EXPECT_EQ(text.eKey->text(), S("ключ"));
  text.eTemplateName->setText(S("Пол и род"));
  EXPECT_EQ(text.BuildCall(), S("TextTemplate('Пол#lspи#lspрод','ключ','-','a-b')"));

  TPrintFormatDate date(nullptr, &master, &params, QString());
  // Blanks around the whole call are accepted, unlike the blank before the bracket in the
  // CyrToLatin case below.
  date.FillFromCall(S(" FormatDate('F.D.F','dd.mm.yyyy','.','yyyy-mm-dd','-') "));
  EXPECT_EQ(date.eOldSeparator->text(), S("."));
  EXPECT_EQ(date.eNewFormat->text(), S("yyyy-mm-dd"));
  EXPECT_EQ(date.BuildCall(), S("FormatDate('F.D.F','dd.mm.yyyy','.','yyyy-mm-dd','-')"));

  TPrintCyrToLatin cyr(nullptr, &master, &params, QString());
  cyr.FillFromCall(S("CyrToLatin('F.Name.F')"));
  EXPECT_EQ(cyr.EditText->text(), S("F.Name.F"));
  // A text that is not recognised leaves the edit alone, so the name from the previous call is
  // still there.
  cyr.FillFromCall(S("CyrToLatin ('x')"));
  EXPECT_EQ(cyr.EditText->text(), S("F.Name.F"));
  EXPECT_EQ(cyr.BuildCall(), S("CyrToLatin('F.Name.F')"));
}

TEST_F(Dialogs, CodesMenuRunsTheChooserOverTheDialogsDataSets)
{
  QStringList seen;
  // The lambda captures locals by reference and is installed for the whole process, so the
  // previous chooser has to be restored before this test returns.
  const TTemplateCodesChooser previous =
      SetTemplateCodesChooser([&](DataSet* ds, int kind, const QString& categories, QLineEdit* target) {
        seen << QStringLiteral("%1 %2 %3 %4")
                    .arg(ds == &master ? S("master") : S("params"))
                    .arg(kind)
                    .arg(categories, target->objectName());
        target->insert(kind == 0 ? S("F.Sum.F") : S("P.Year.P"));
      });
  TPrintFormatDate date(nullptr, &master, &params, S("<FieldCategories/>"));
  QMenu* menu = date.eOldFormat->findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  // Action 0 asks for a field with the master data set and kind 0, action 1 for a parameter with
  // params and kind 1. The category text given to the constructor is handed on unchanged.
  menu->actions().at(0)->trigger();
  menu->actions().at(1)->trigger();
  SetTemplateCodesChooser(previous);
  EXPECT_EQ(seen,
            (QStringList{S("master 0 <FieldCategories/> eOldFormat"), S("params 1 <FieldCategories/> eOldFormat")}));
  // insert() writes at the cursor, so the second code follows the first directly.
  EXPECT_EQ(date.eOldFormat->text(), S("F.Sum.FP.Year.P"));
}

TEST_F(Dialogs, CodesMenuOpensTheFieldChooserByDefault)
{
  TPrintFormatDate date(nullptr, &master, &params, QString());
  QMenu* menu = date.eOldFormat->findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  QString caption;
  // trigger() stays inside the chooser's own event loop until it is closed. The zero timer is
  // queued beforehand and fires within that loop, where the chooser is the active modal window.
  QTimer::singleShot(0, [&caption] {
    auto* chooser = dynamic_cast<TChoiceFieldsOrParams*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    caption = chooser->windowTitle();
    // Records count from 1, so 2 is the second field, Name.
    chooser->mem->setRecNo(2);
    chooser->btnOK->click();
  });
  menu->actions().at(0)->trigger();
  EXPECT_EQ(caption, S("Избор на полета"));
  EXPECT_EQ(date.eOldFormat->text(), S("F.Name.F"));
}

TEST_F(Dialogs, VariablesSubmenuInsertsTheChosenVariable)
{
  TSetXMLTransf dialog(nullptr, &master, &params);
  QMenu* variables = dialog.findChild<QMenu*>(S("NVariables"));
  ASSERT_NE(variables, nullptr);
  // The owning edit is found by going up from the submenu: its parent is the codes menu, and that
  // menu's parent is the edit.
  QLineEdit* edit = qobject_cast<QLineEdit*>(variables->parent()->parent());
  ASSERT_NE(edit, nullptr);
  // setText leaves the cursor at the end, so the variable is expected after this text and not in
  // its place.
  edit->setText(S("стр. "));
  QAction* pageCount = nullptr;
  QAction* userVariable = nullptr;
  for (QAction* a : variables->actions()) {
    if (a->text() == S("Брой страници"))
      pageCount = a;
    if (a->text() == S("Потребителски променливи"))
      userVariable = a;
  }
  ASSERT_NE(pageCount, nullptr);
  ASSERT_NE(userVariable, nullptr);
  pageCount->trigger();
  EXPECT_EQ(edit->text(), S("стр. V.PageCount.V"));
  userVariable->trigger(); // no user-variable dialog: no name, nothing inserted
  EXPECT_EQ(edit->text(), S("стр. V.PageCount.V"));
}

TEST_F(Dialogs, WebServiceKindSwitchesTheUserPasswordAndHeaders)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TSetXMLTransf dialog(nullptr, &master, &params);
  const QList<QWidget*> webOnly{dialog.editUser, dialog.editPass, dialog.editParams, dialog.chbErrMessage};
  dialog.show();
  for (QWidget* w : webOnly)
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_TRUE(dialog.btnXML->isEnabled());
  // Index 4 is the web service. It enables the user, password, parameter and error message
  // controls and disables the browse button.
  dialog.cbXML->setCurrentIndex(4);
  for (QWidget* w : webOnly)
    EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_FALSE(dialog.btnXML->isEnabled());
  for (int kind : {0, 1, 2, 3, 5}) {
    // Every other kind is entered from the web service, so each pass proves that the controls are
    // switched off again and not merely that they were never on.
    dialog.cbXML->setCurrentIndex(4);
    dialog.cbXML->setCurrentIndex(kind);
    for (QWidget* w : webOnly)
      EXPECT_FALSE(w->isEnabled()) << kind;
    EXPECT_TRUE(dialog.btnXML->isEnabled()) << kind;
  }
}

TEST_F(Dialogs, XmlTransformationReadsAndBuildsItsCall)
{
  const TCommonFileNameProvider previous =
      SetCommonFileNameProvider([](int id) { return QStringLiteral("Файл %1").arg(id); });
  TSetXMLTransf dialog(nullptr, &master, &params);
  // The arguments are XML kind and source, XSL kind and source, user, password, parameters and the
  // error flag. For the nomenclature kinds, 5 and 4, the source is a number: it is kept in xmlTag
  // or xslTag, while the edit shows the name the provider returns for it.
  dialog.LoadFromCall(S("TransXMLwithXSL('5','17','4','23','потр#lspедно','p','A=1;B=2','1')"));
  EXPECT_EQ(dialog.cbXML->currentIndex(), 5);
  EXPECT_EQ(dialog.cbXSL->currentIndex(), 4);
  EXPECT_EQ(dialog.xmlTag, 17);
  EXPECT_EQ(dialog.EditXML->text(), S("Файл 17"));
  EXPECT_EQ(dialog.xslTag, 23);
  EXPECT_EQ(dialog.EditXSL->text(), S("Файл 23"));
  EXPECT_EQ(dialog.editUser->text(), S("потр едно"));
  EXPECT_EQ(dialog.editParams->text(), S("A=1;B=2"));
  EXPECT_TRUE(dialog.chbErrMessage->isChecked());
  // The numbers 17 and 23 are written back, not the file names on show.
  EXPECT_EQ(dialog.BuildCall(), S("TransXMLwithXSL('5','17','4','23','потр#lspедно','p','A=1;B=2','1')"));

  // A nomenclature source that is no number leaves its edit unset and the filling goes on.
  TSetXMLTransf named(nullptr, &master, &params);
  named.LoadFromCall(S("TransXMLwithXSL('5','x','0','/a b.xsl')"));
  EXPECT_EQ(named.EditXML->text(), QString());
  EXPECT_EQ(named.xmlTag, 0);
  EXPECT_EQ(named.EditXSL->text(), S("/a b.xsl"));
  // Kind 5 writes its tag, still 0, and kind 0 writes the path from the edit with its blank as
  // #lsp. The four arguments absent from the text read come out as three empty ones and 0.
  EXPECT_EQ(named.BuildCall(), S("TransXMLwithXSL('5','0','0','/a#lspb.xsl','','','','0')"));

  // A kind that is no number stops the filling silently.
  TSetXMLTransf stopped(nullptr, &master, &params);
  stopped.LoadFromCall(S("TransXMLwithXSL('z','a.xml','0','b.xsl')"));
  EXPECT_EQ(stopped.cbXML->currentIndex(), 0);
  EXPECT_EQ(stopped.EditXML->text(), QString());
  // The provider is shared by the whole process, so the earlier one is put back.
  SetCommonFileNameProvider(previous);
}

TEST_F(Dialogs, FieldKindBrowsesTheMasterFields)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TSetXMLTransf dialog(nullptr, &master, &params);
  dialog.show();
  // Index 2 is a field as source, which makes the browse button list the fields of master.
  dialog.cbXML->setCurrentIndex(2);
  QString caption;
  QString button;
  QStringList listed;
  ModalDriver::onNextModal([&](QWidget* w) {
    caption = w->windowTitle();
    auto* list = w->findChild<TQorListView*>();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      listed << list->topLevelItem(i)->text(0);
    list->setCurrentItem(list->topLevelItem(1));
    list->topLevelItem(1)->setSelected(true);
    auto* choose = w->findChild<QPushButton*>(S("btnAdd"));
    button = choose->text();
    choose->click();
  });
  dialog.btnXMLClick();
  EXPECT_EQ(caption, S("Избор на поле"));
  EXPECT_EQ(button, S("Избор"));
  EXPECT_EQ(listed, (QStringList{S("Сума"), S("Име")}));
  // The list shows the label Име, but the edit receives the bare field name, without the F. marks
  // that the codes menu adds.
  EXPECT_EQ(dialog.EditXML->text(), S("Name"));

  dialog.cbXSL->setCurrentIndex(3);
  ModalDriver::onNextModal([&](QWidget* w) {
    caption = w->windowTitle();
    w->findChild<QPushButton*>(S("btnCancel"))->click();
  });
  dialog.btnXSLClick();
  EXPECT_EQ(caption, S("Избор на параметър"));
  // Cancelling the choice leaves the edit as it was.
  EXPECT_EQ(dialog.EditXSL->text(), QString());
}

} // namespace TemplateFunctionDialogsTest
