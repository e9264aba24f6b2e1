#include "App9Document.h"
#include "ApplicationForm.h"
#include "ApplicationsTestSupport.h"
#include "DocumentFixture.h"
#include "CodeListCombo.h"
#include "DateFieldTabs.h"
#include "GlobalUClock.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QorDBGrid.h"
#include "QorDateTimePicker.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace AppTest;

namespace {

const QString kStored = QStringLiteral(
    "<Pril9><Cert CodeOperation=\"1\" CertFlag=\"2\" CertDate=\"45890\" DateSaved=\"45900\" TimeSaved=\"0.25\"/>"
    "<BaseData><BL Number=\"Е1\" Date=\"45870\"/><InsuredInfo FirstName=\"Мария\" FlagEGN=\"2\" EGN=\"1\" "
    "Phone=\"02\"/></BaseData><Declaration><Data1 RiskInsured=\"True\" EmploymentType=\"1\" "
    "SixMonthsInsurance=\"1\" InsuranceRightsOZM=\"0\" TypeOfIsured=\"01\"/><WorkDayHours><Row Mesec=\"3\"/>"
    "</WorkDayHours><Anketa FromDate=\"45005\" ToDate=\"45055\"/><Bank BankDeclared=\"7\" "
    "BankDocFileName=\"a.pdf\">QQ==</Bank></Declaration></Pril9>");

// Questions are answered by script; none may be left over or missing.
struct Answers {
  ~Answers() { ScriptedAnswers::clear(); }
};

} // namespace

TEST(ApplicationForm, TheFormKeepsEveryValueOfTheDocument)
{
  auto form = CreateApplicationForm(9, QString(), QString(), kStored);
  ASSERT_TRUE(form);
  TApp9Document doc;
  ASSERT_EQ(doc.LoadFromXML(kStored), TLoadOutcome::Loaded);
  // The widgets give back what the document holds, a list index the list
  // lacks (BankDeclared 7) included.
  EXPECT_EQ(form->SaveToXML(false), doc.SaveToXML(false));
  EXPECT_TRUE(qobject_cast<QCheckBox*>(form->Edit(QStringLiteral("Declaration/Data1"), QStringLiteral("RiskInsured")))
                  ->isChecked());
  const auto options = form->Edit(QStringLiteral("Declaration/Data1"), QStringLiteral("InsuranceRightsOZM"))
                           ->findChildren<QRadioButton*>();
  ASSERT_EQ(options.size(), 2);
  EXPECT_FALSE(options[0]->isChecked());
  EXPECT_TRUE(options[1]->isChecked());
  EXPECT_EQ(form->Document()->Table(QStringLiteral("AnketaMonths"))->recordCount(), 3);
  EXPECT_TRUE(form->Grid(QStringLiteral("AnketaMonths")));

  // Typed values reach the document.
  qobject_cast<QLineEdit*>(form->Edit(QStringLiteral("BaseData/InsuredInfo"), QStringLiteral("Phone")))
      ->setText(QStringLiteral("0888"));
  const auto saved = parsed(form->SaveToXML(false));
  EXPECT_EQ(at(saved.get(), QStringLiteral("BaseData/InsuredInfo"))->attribute(QStringLiteral("Phone")),
            QStringLiteral("0888"));
}

TEST(ApplicationForm, ClosingAsksOnlyWhenSomethingChanged)
{
  Answers answers;
  QuietProcessing = false;
  // A document this form wrote, closed with "Отказ" untouched: no question.
  QString written;
  {
    auto form = CreateApplicationForm(9, QString(), kStored, QString());
    written = form->SaveToXML(false);
  }
  {
    auto form = CreateApplicationForm(9, QString(), QString(), written);
    form->reject();
    EXPECT_EQ(form->result(), QDialog::Rejected);
  }
  // A new one asks; Yes takes the document.
  {
    auto form = CreateApplicationForm(9, QString(), kStored, QString());
    ScriptedAnswers::push(mrYes);
    form->reject();
    EXPECT_FALSE(ScriptedAnswers::hasAnswer());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(parsed(form->ResultXml())->name(), QStringLiteral("Pril9"));
  }
  // Cancel keeps it open.
  {
    auto form = CreateApplicationForm(9, QString(), kStored, QString());
    int finished = 0;
    QObject::connect(form.get(), &QDialog::finished, [&] { ++finished; });
    ScriptedAnswers::push(mrCancel);
    form->reject();
    EXPECT_FALSE(ScriptedAnswers::hasAnswer());
    EXPECT_EQ(finished, 0);
    ScriptedAnswers::push(mrNo);
    form->reject();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(form->result(), QDialog::Rejected);
  }
  // Viewing never asks and gives nothing.
  {
    auto form = CreateApplicationForm(9, QString(), kStored, QString());
    form->SetReadOnlyMode(true);
    ScriptedAnswers::push(mrYes);
    form->reject();
    EXPECT_TRUE(ScriptedAnswers::hasAnswer());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_TRUE(form->ResultXml().isEmpty());
    EXPECT_FALSE(form->findChild<QPushButton*>(QStringLiteral("btnSave"))->isVisibleTo(form.get()));
  }
  EXPECT_TRUE(CreateApplicationForm(10, QString(), QString(), QString()));
  EXPECT_FALSE(CreateApplicationForm(12, QString(), QString(), QString()));
}

// Enter in an edit presses "Запис" and never "Синхронизация", whose Yes
// replaces what was typed; pressed by hand, its question takes Enter as No.
TEST(ApplicationForm, EnterKeepsWhatWasTyped)
{
  Answers answers;
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QuietProcessing = false;
  auto form = CreateApplicationForm(9, QString(), kStored, QString());
  auto* number = qobject_cast<QLineEdit*>(form->Edit(QStringLiteral("BaseData/BL"), QStringLiteral("Number")));
  ASSERT_TRUE(number);
  ModalDriver::expectEnterRule(*form, QStringLiteral("btnSave"), {number});

  form->show();
  number->setText(QStringLiteral("777"));
  QString asked;
  ModalDriver::onNextModal([&asked](QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w))
      asked = box->text();
    QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Return);
  });
  form->findChild<QPushButton*>(QStringLiteral("btnSynch"))->click();
  EXPECT_EQ(asked, QStringLiteral("Желаете ли да синхронизирате данните?"));
  EXPECT_EQ(number->text(), QStringLiteral("777"));
  EXPECT_EQ(at(parsed(form->SaveToXML(false)).get(), QStringLiteral("BaseData/BL"))->attribute(QStringLiteral("Number")),
            QStringLiteral("777"));
}

// Applications 10 and 11 as 9: Enter in an edit presses "Запис"; Enter on
// a button tabbed to ("Отказ", "Синхронизация") presses that button.
TEST(ApplicationForm, EnterInEveryKindSavesFromAFieldAndPressesAFocusedButton)
{
  Answers answers;
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QuietProcessing = false;
  for (const int kind : {10, 11}) {
    SCOPED_TRACE(kind);
    auto form = CreateApplicationForm(kind, QString(), QString(), QString());
    ASSERT_TRUE(form);
    form->show();
    QLineEdit* typed = nullptr;
    for (QLineEdit* e : form->findChildren<QLineEdit*>())
      if (!typed && e->isVisible() && !e->isReadOnly() && !qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
        typed = e;
    ASSERT_NE(typed, nullptr);
    ModalDriver::expectEnterRule(*form, QStringLiteral("btnSave"), {typed});
    form->hide();
  }
}

// A date its field refuses is told by the caption beside its edit.
TEST(ApplicationForm, ARefusedDateNamesItsCaption)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QuietProcessing = true;
  QuietProcessingMessage.clear();
  auto form = CreateApplicationForm(9, QString(), kStored, QString());
  auto* number = qobject_cast<QLineEdit*>(form->Edit(QStringLiteral("BaseData/BL"), QStringLiteral("Number")));
  auto* from = qobject_cast<TQorDateTimePicker*>(form->Edit(QStringLiteral("BaseData/BL"), QStringLiteral("FromDate")));
  ASSERT_TRUE(number && from);
  form->show();
  QApplication::setActiveWindow(form.get());
  from->setFocus();
  QTest::keyClicks(from, QStringLiteral("32.13.2026"));
  number->setFocus();
  QApplication::processEvents(); // the refusal is said once the focus has moved
  const QString said = QuietProcessingMessage.trimmed();
  EXPECT_TRUE(said.contains(QStringLiteral("\"В отпуск от\""))) << said.toStdString();
  EXPECT_FALSE(said.contains(QStringLiteral("непредвидена"))) << said.toStdString();
  EXPECT_FALSE(said.contains(QStringLiteral("BaseData_BL_FromDate"))) << said.toStdString();
  form->hide();
  QApplication::processEvents();
  QuietProcessing = false;
  QuietProcessingMessage.clear();
}

TEST(ApplicationForm, AnotherKindIsRefusedWithTheFormatWarning)
{
  QuietProcessing = true;
  QuietProcessingMessage.clear();
  auto form = CreateApplicationForm(9, QString(), QString(), kStored);
  form->LoadFromXML(QStringLiteral("<Pril11><BaseData><BL Number=\"X\"/></BaseData></Pril11>"));
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Форматът на XML данните е неподходящ!"));
  EXPECT_EQ(form->Document()->Value(QStringLiteral("BaseData/BL"), QStringLiteral("Number")), QStringLiteral("Е1"));
  QuietProcessing = false;
  QuietProcessingMessage.clear();
}

namespace ApplicationFormTest {

QStringList tabTexts(const QTabWidget* tabs)
{
  QStringList texts;
  for (int i = 0; i < tabs->count(); ++i)
    texts << tabs->tabText(i);
  return texts;
}

// Makes the page current in every tab widget it stands in.
void bringForward(QWidget* page)
{
  for (QWidget* w = page->parentWidget(); w; w = w->parentWidget()) {
    auto* tabs = qobject_cast<QTabWidget*>(w);
    for (int i = 0; tabs && i < tabs->count(); ++i) {
      if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
        tabs->setCurrentIndex(i);
    }
  }
}

// The caption a value's edit shows: a check box's own text, else the label
// of its row.
QString captionOf(const TApplicationForm& form, const QString& path, const QString& attr)
{
  QWidget* edit = form.Edit(path, attr);
  if (!edit)
    return QStringLiteral("<no edit>");
  if (auto* check = qobject_cast<QCheckBox*>(edit)) {
    // The label beside the box that names it.
    for (const QLabel* label : check->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
      if (label->buddy() == check)
        return label->text();
    return check->text();
  }
  auto* rows = qobject_cast<QFormLayout*>(edit->parentWidget()->layout());
  auto* label = rows ? qobject_cast<QLabel*>(rows->labelForField(edit)) : nullptr;
  return label ? label->text() : QString();
}

} // namespace ApplicationFormTest

TEST(ApplicationForm, Application9ShowsItsCircumstancesOnFourInnerPages)
{
  using namespace ApplicationFormTest;
  auto form = CreateApplicationForm(9, QString(), QString(), kStored);
  auto* pages = form->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
  auto* inner = form->findChild<QTabWidget*>(QStringLiteral("PageControl2"));
  ASSERT_TRUE(pages && inner);
  EXPECT_EQ(tabTexts(pages), (QStringList{QStringLiteral("Основни данни"), QStringLiteral("Удостоверени обстоятелства"),
                                          QStringLiteral("Удостоверени промени в обстоятелствата")}));
  EXPECT_EQ(pages->widget(1), inner);
  EXPECT_EQ(tabTexts(inner), (QStringList{QStringLiteral("Осигуряване"), QStringLiteral("Трудоустрояване и отпуск"),
                                          QStringLiteral("Деца"), QStringLiteral("Други обстоятелства")}));
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(inner->currentIndex(), 0);
  // Each inner page holds its own elements.
  const struct {
    const char* table; // a grid of the page, or empty
    const char* path;  // an edit of the page
    const char* attr;
    int page;
  } cases[] = {
      {"WorkDayHours", "Declaration/Data1", "RiskInsured", 0},
      {"AnketaMonths", "Declaration/Disability", "Flag", 1},
      {"OtpMonths", "Declaration/Otp", "DocNumber", 1},
      {"Children", "Declaration/Children", "FlagTwins", 2},
      {"", "Declaration/BLInEmplReg", "Number", 3},
      {"", "Declaration/Bank", "IBAN", 3},
  };
  for (const auto& c : cases) {
    QWidget* page = inner->widget(c.page);
    QWidget* edit = form->Edit(QString::fromLatin1(c.path), QString::fromLatin1(c.attr));
    ASSERT_TRUE(edit) << c.path;
    EXPECT_TRUE(page->isAncestorOf(edit)) << c.path << "@" << c.attr;
    if (*c.table) {
      EXPECT_TRUE(page->isAncestorOf(form->Grid(QString::fromLatin1(c.table)))) << c.table;
    }
  }
  EXPECT_FALSE(inner->isAncestorOf(form->Grid(QStringLiteral("ChangesOtpMonths"))));
}

TEST(ApplicationForm, EachPageThatScrollsWidensTheFormByAScrollBar)
{
  using namespace ApplicationFormTest;
  ModalDriver::PlatformLimitWarningsAllowed platform;
  const int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  ASSERT_GT(bar, 0);
  const struct {
    int kind;
    int pages; // scrolling page areas
  } kinds[] = {{9, 6}, {10, 3}, {11, 3}};
  for (const auto& k : kinds) {
    // Too low for any page, and tall enough for every page.
    for (const bool low : {true, false}) {
      auto form = CreateApplicationForm(k.kind, QString(), QString(), QString());
      const QList<QScrollArea*> areas =
          form->findChildren<QScrollArea*>(QRegularExpression(QStringLiteral("^ScrollBox")));
      ASSERT_EQ(areas.size(), k.pages) << k.kind;
      form->resize(767, low ? 260 : 6000);
      form->show();
      EXPECT_EQ(form->width(), 767 + (low ? k.pages * bar : 0)) << k.kind << " " << low;
      // What the form measured is what each page shows once it is brought forward.
      for (QScrollArea* area : areas) {
        bringForward(area);
        QApplication::processEvents();
        EXPECT_EQ(area->verticalScrollBar()->isVisible(), low) << k.kind << " " << area->objectName().toStdString();
      }
      form->hide();
    }
  }
}

TEST(ApplicationForm, EveryInputLiesWithinThePageAtTheOpeningSize)
{
  using namespace ApplicationFormTest;
  ModalDriver::PlatformLimitWarningsAllowed platform;
  for (int kind : {9, 10, 11}) {
    auto form = CreateApplicationForm(kind, QString(), QString(), QString());
    form->show();
    const QList<QScrollArea*> areas =
        form->findChildren<QScrollArea*>(QRegularExpression(QStringLiteral("^ScrollBox")));
    ASSERT_FALSE(areas.isEmpty()) << kind;
    for (QScrollArea* area : areas) {
      bringForward(area);
      QApplication::processEvents();
      const QWidget* view = area->viewport();
      // Nothing to scroll sideways, and every input shows whole within the page's width.
      EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << kind << " " << area->objectName().toStdString();
      int inputs = 0;
      for (QWidget* w : area->widget()->findChildren<QWidget*>()) {
        if (!(qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w) ||
              qobject_cast<QLabel*>(w)) ||
            !w->isVisibleTo(area->widget()))
          continue;
        ++inputs;
        const QRect shown(w->mapTo(view, QPoint(0, 0)), w->size());
        EXPECT_GE(shown.left(), 0) << kind << " " << w->metaObject()->className();
        EXPECT_LE(shown.right(), view->width() - 1)
            << kind << " " << area->objectName().toStdString() << " " << w->metaObject()->className() << " "
            << w->property("text").toString().toStdString();
      }
      EXPECT_GT(inputs, 0) << kind << " " << area->objectName().toStdString();
    }
    form->hide();
  }
}

// A check box's caption is the wrapped label beside it: a click on it
// toggles the box as a click on the box does, and a form only read leaves
// the box as it is.
TEST(ApplicationForm, AClickOnACheckBoxsCaptionTogglesTheBox)
{
  using namespace ApplicationFormTest;
  ModalDriver::PlatformLimitWarningsAllowed platform;
  for (int kind : {9, 10, 11}) {
    for (bool readOnly : {false, true}) {
      auto form = CreateApplicationForm(kind, QString(), QString(), QString());
      form->SetReadOnlyMode(readOnly);
      form->show();
      int boxes = 0;
      for (QCheckBox* box : form->findChildren<QCheckBox*>()) {
        QLabel* caption = nullptr;
        for (QLabel* label : box->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
          if (label->buddy() == box)
            caption = label;
        if (!caption)
          continue;
        ++boxes;
        bringForward(box);
        QApplication::processEvents();
        EXPECT_EQ(box->accessibleName(), caption->text());
        int clicks = 0;
        QObject::connect(box, &QCheckBox::clicked, box, [&clicks] { ++clicks; });
        const bool before = box->isChecked();
        QTest::mouseClick(caption, Qt::LeftButton);
        EXPECT_EQ(box->isChecked(), readOnly ? before : !before)
            << kind << " " << caption->text().toStdString();
        EXPECT_EQ(clicks, readOnly ? 0 : 1);
        QTest::mouseClick(caption, Qt::LeftButton);
        EXPECT_EQ(box->isChecked(), before) << kind << " " << caption->text().toStdString();
        // Another button than the left one leaves the box.
        QTest::mouseClick(caption, Qt::RightButton);
        EXPECT_EQ(box->isChecked(), before) << kind << " " << caption->text().toStdString();
      }
      EXPECT_GT(boxes, 0) << kind;
      form->hide();
    }
  }
}

TEST(ApplicationForm, EveryValueShowsItsOwnCaption)
{
  using namespace ApplicationFormTest;
  const struct {
    int kind;
    const char* path;
    const char* attr;
    const char* caption;
  } cases[] = {
      {9, "Declaration/Disability", "DocNumber", "№ на заповед за трудоустрояването"},
      {9, "Declaration/Otp", "DocNumber", "№ на заповед"},
      {9, "Declaration/Children", "ChildAlive", "Детето е живо"},
      {9, "DeclarationChanges/Data1", "InsuranceTerminationDate",
       "Дата на прекратяване на правоотношението/осигуряването"},
      {9, "DeclarationChanges/Children", "FamilyMemberIsDead",
       "Болният член на семейството, за който се изплаща обезщетение по болничен лист с причини за временна "
       "неработоспособност 25, 26 или 27 е починал "},
      {10, "DeclarationChanges", "A2ChildFlagStepFamily",
       "Настаняването на детето по реда на чл. 26 от ЗЗД е прекратено съгласно съдебно решение/заповед на директора "
       "на дирекция \"Социално подпомагане\""},
      {11, "Declaration", "ChildFlagStepFamily",
       "Съгласно съдебно решение/заповед на директора на дирекция \"Социално подпомагане\", детето е настанено по "
       "реда на чл. 26 от ЗЗД"},
  };
  for (const auto& c : cases) {
    auto form = CreateApplicationForm(c.kind, QString(), QString(), QString());
    EXPECT_EQ(captionOf(*form, QString::fromLatin1(c.path), QString::fromLatin1(c.attr)), QString::fromUtf8(c.caption))
        << c.kind << " " << c.path << "@" << c.attr;
  }
  // No edit, grid or group falls back to the stored name of its value or element.
  const QStringList gridCaptions[] = {{QStringLiteral("WorkDayHoursCaption"), QStringLiteral("AnketaMonthsCaption")},
                                      {QStringLiteral("SickLeaveMonthsCaption")},
                                      {}};
  for (int kind : {9, 10, 11}) {
    auto form = CreateApplicationForm(kind, QString(), QString(), QString());
    for (const TElementDescription& description : form->Document()->Descriptions()) {
      for (const TStoredAttrRule& a : description.attrs) {
        if (a.name == QLatin1String("FlagEGN"))
          continue; // the two options carry the texts
        const QString caption = captionOf(*form, description.path, a.name);
        EXPECT_FALSE(caption.isEmpty() || caption == a.name)
            << kind << " " << description.path.toStdString() << "@" << a.name.toStdString();
      }
    }
    for (const QGroupBox* group : form->findChildren<QGroupBox*>()) {
      const QString title = group->title().trimmed();
      EXPECT_TRUE(title.isEmpty() || !title.contains(QRegularExpression(QStringLiteral("^[A-Za-z0-9]+$"))))
          << kind << " " << title.toStdString();
    }
    for (const QString& name : gridCaptions[(kind - 9)]) {
      auto* label = form->findChild<QLabel*>(name);
      ASSERT_TRUE(label) << kind << " " << name.toStdString();
      EXPECT_FALSE(label->text().isEmpty());
    }
  }
}

// Every caption (beside an input or a check box, in the header and on every
// page) is as tall as its wrapped lines need at the form's opening size.
TEST(ApplicationForm, EveryCaptionShowsWholeAtTheOpeningSize)
{
  using namespace ApplicationFormTest;
  ModalDriver::PlatformLimitWarningsAllowed platform;
  for (int kind : {9, 10, 11}) {
    auto form = CreateApplicationForm(kind, QString(), QString(), QString());
    form->show();
    int captions = 0;
    for (QLabel* label : form->findChildren<QLabel*>()) {
      if (!label->wordWrap() || label->text().isEmpty())
        continue;
      bringForward(label);
      QApplication::processEvents();
      if (!label->isVisible())
        continue;
      ++captions;
      EXPECT_GE(label->height(), label->heightForWidth(label->width()))
          << kind << " " << label->text().toStdString() << " " << label->width();
    }
    EXPECT_GT(captions, 20) << kind;
    form->hide();
  }
}

// A stored value that a list of the form lacks (a requester kind outside
// the code list, an answer other than yes, no and none, a list index below
// the list) is shown as kept and given back unchanged by a save without an
// edit.
TEST(ApplicationForm, AStoredValueTheListLacksIsKept)
{
  const struct {
    int kind;
    const char* path;
    const char* attr;
    const char* stored;
  } cases[] = {
      {10, "BaseData/InsuredInfo", "RequestEGNType", "40"},
      {11, "BaseData/InsuredInfo", "RequestEGNType", "40"},
      {10, "BaseData/InsuredInfo", "RequestEGNType", "-7"},
      {10, "BaseData/InsuredInfo", "RequestEGNType", "2"},
      {9, "Declaration/Data1", "SixMonthsInsurance", "5"},
      {9, "Declaration/Data1", "SixMonthsInsurance", "1"},
      {9, "Declaration/Data1", "EmploymentType", "-3"},
      {9, "Declaration/Bank", "BankDeclared", "7"},
      {9, "Declaration/Bank", "BankDeclared", "-1"},
  };
  for (const auto& c : cases) {
    const QString path = QString::fromLatin1(c.path);
    const QString attr = QString::fromLatin1(c.attr);
    const int slash = path.indexOf(QLatin1Char('/'));
    const QString stored =
        QStringLiteral("<Pril%1><%2><%3 %4=\"%5\"/></%2></Pril%1>")
            .arg(QString::number(c.kind), path.left(slash), path.mid(slash + 1), attr, QString::fromLatin1(c.stored));
    auto form = CreateApplicationForm(c.kind, QString(), QString(), stored);
    const auto saved = parsed(form->SaveToXML(false));
    EXPECT_EQ(at(saved.get(), path)->attribute(attr), QString::fromLatin1(c.stored)) << c.kind << " " << c.attr;
    if (auto* kinds = qobject_cast<TCodeListCombo*>(form->Edit(path, attr))) {
      // A kind of the list is shown as the list names it.
      const bool listed = QByteArray(c.stored) == "2";
      EXPECT_EQ(kinds->showsKeptCode(), !listed) << c.stored;
      EXPECT_EQ(kinds->code().toInt(), QByteArray(c.stored).toInt() + 1) << c.stored;
    }
  }
}

namespace ApplicationFormTest {

// One date field of each kind, shown on its page with the focus in it.
struct DateField {
  int kind;
  const char* path;
  const char* attr;
  const char* caption;
};

const DateField kDateFields[] = {
    {9, "BaseData/BL", "FromDate", "В отпуск от"},
    {9, "Cert", "CertDate", "Дата на удостоверението"},
    {10, "Declaration", "OrderDate", "Дата на заповедта за  отпуск"},
    {11, "BaseData", "DateFromRequest", "Начална дата за изплащане на обезщетението"},
};

// A stored document of the kind holding the date (invalid: none).
QString storedDateOf(int kind, const QString& path, const QString& attr, const QDate& date)
{
  std::unique_ptr<TApplicationDocument> doc = newApplicationDocument(kind);
  doc->SetValue(path, attr, date);
  return doc->SaveToXML(false);
}

QString serialOf(const QDate& date)
{
  return QString::number(QDate(1899, 12, 30).daysTo(date));
}

} // namespace ApplicationFormTest

// The date fields of every kind take a whole date typed with or without
// dots as typed, refuse any other text with a message naming their caption
// (the stored date stays), and an empty one opens its calendar on today.
TEST(ApplicationForm, DateFieldsTakeAWholeTypedDateOrRefuseIt)
{
  using namespace ApplicationFormTest;
  ModalDriver::PlatformLimitWarningsAllowed platform;
  SetQorNow(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
  const struct {
    const char* typed;
    QDate saved; // invalid: refused
  } typings[] = {
      {"15022026", QDate(2026, 2, 15)},
      {"15.02.2026", QDate(2026, 2, 15)},
      {"1.2.2026", QDate(2026, 2, 1)},
      {"15.02.", QDate()},
      {"31.02.2026", QDate()},
  };
  const QDate stored(2026, 12, 17);
  for (const DateField& f : kDateFields) {
    const QString path = QString::fromLatin1(f.path);
    const QString attr = QString::fromLatin1(f.attr);
    for (const auto& t : typings) {
      SCOPED_TRACE(std::string(f.attr) + " " + t.typed);
      auto form = CreateApplicationForm(f.kind, QString(), QString(),
                                        storedDateOf(f.kind, path, attr, stored));
      auto* date = qobject_cast<TQorDateTimePicker*>(form->Edit(path, attr));
      ASSERT_TRUE(date);
      EXPECT_EQ(date->text(), QStringLiteral("17.12.2026"));
      form->show();
      bringForward(date);
      QApplication::setActiveWindow(form.get());
      QApplication::processEvents();
      QuietProcessing = true; // a refusal is collected, not shown
      QuietProcessingMessage.clear();
      date->setFocus(Qt::MouseFocusReason);
      QTest::keyClicks(date, QString::fromUtf8(t.typed));
      EXPECT_TRUE(date->IsTyping());
      // Leaving the field takes the typed text.
      form->findChild<QPushButton*>(QStringLiteral("btnSynch"))->setFocus(Qt::TabFocusReason);
      QApplication::processEvents();
      const QString said = QuietProcessingMessage;
      const auto saved = parsed(form->SaveToXML(false));
      EXPECT_EQ(at(saved.get(), path)->attribute(attr), serialOf(t.saved.isValid() ? t.saved : stored));
      if (t.saved.isValid()) {
        EXPECT_TRUE(said.isEmpty()) << said.toStdString();
      } else {
        EXPECT_TRUE(said.contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(t.typed)))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(f.caption)))) << said.toStdString();
        EXPECT_EQ(date->text(), QStringLiteral("17.12.2026"));
      }
      form->hide();
      QApplication::processEvents();
      QuietProcessing = false;
      QuietProcessingMessage.clear();
    }
    // An empty field shows blank, gives back no date and opens its calendar on today.
    auto form = CreateApplicationForm(f.kind, QString(), QString(), QString());
    auto* date = qobject_cast<TQorDateTimePicker*>(form->Edit(path, attr));
    ASSERT_TRUE(date);
    EXPECT_TRUE(date->text().trimmed().isEmpty()) << f.attr;
    EXPECT_FALSE(at(parsed(form->SaveToXML(false)).get(), path)->hasAttribute(attr)) << f.attr;
    form->show();
    bringForward(date);
    QApplication::setActiveWindow(form.get());
    QApplication::processEvents();
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 5, date->height() / 2));
    QCalendarWidget* calendar = date->calendarWidget();
    ASSERT_TRUE(calendar && calendar->isVisible()) << f.attr;
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 16)) << f.attr;
    QTest::keyClick(calendar, Qt::Key_Escape);
    EXPECT_FALSE(date->Date().isValid()) << f.attr;
    form->hide();
  }
  SetQorNow(QDateTime());
}

// Every date field of applications 9, 10 and 11, empty on a new document:
// a date typed and Tab leaves it with the date taken, a refused one leaves it
// too and names that field.
TEST(ApplicationForm, TabLeavesEveryEmptyDateField)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  SetQorNow(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
  for (const int kind : {9, 10, 11}) {
    SCOPED_TRACE(kind);
    auto form = CreateApplicationForm(kind, QString(), QString(), QString());
    ASSERT_TRUE(form);
    DateFieldTabs::expectTabLeavesEachEmptyDateField(*form, ApplicationFormTest::bringForward);
    form->hide();
    QApplication::processEvents();
  }
  SetQorNow(QDateTime());
}

// A date typed and not yet taken when the form is closed by its title bar
// (the focus still in the field): a whole date is a change the save
// question asks about and Yes stores it; a half-typed one is refused with a
// message and the stored date stays.
TEST(ApplicationForm, ClosingOverATypedDateAsksToSaveItOrSaysWhyNot)
{
  using namespace ApplicationFormTest;
  Answers answers;
  ModalDriver::PlatformLimitWarningsAllowed platform;
  const struct {
    const char* typed;
    QDate saved;
    bool asked;
  } cases[] = {
      {"15022026", QDate(2026, 2, 15), true},
      {"15.02.2026", QDate(2026, 2, 15), true},
      {"15.02.", QDate(2026, 12, 17), false},
  };
  for (const DateField& f : kDateFields) {
    const QString path = QString::fromLatin1(f.path);
    const QString attr = QString::fromLatin1(f.attr);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(f.attr) + " " + c.typed);
      // The stored document as the form writes it, so that an untouched close asks nothing.
      QString xml = CreateApplicationForm(f.kind, QString(), QString(),
                                          storedDateOf(f.kind, path, attr, QDate(2026, 12, 17)))
                        ->SaveToXML(false);
      QStringList questions;
      ModalDriver::onNextModal([&](QWidget* form) {
        QApplication::setActiveWindow(form);
        auto* date = qobject_cast<TQorDateTimePicker*>(static_cast<TApplicationForm*>(form)->Edit(path, attr));
        ASSERT_TRUE(date);
        bringForward(date);
        QApplication::processEvents();
        date->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(date, QString::fromUtf8(c.typed));
        if (c.asked)
          ModalDriver::answerNextBoxYes(questions, form);
        form->close();
      });
      QuietProcessing = !c.asked; // the refusal said after the close is collected
      QuietProcessingMessage.clear();
      QString result;
      const int accepted = OpenApplicationForm(f.kind, QString(), QString(), xml, false, nullptr, result);
      QApplication::processEvents();
      const QString said = QuietProcessingMessage;
      QuietProcessing = false;
      QuietProcessingMessage.clear();
      EXPECT_EQ(questions, c.asked ? QStringList{QStringLiteral("Да се запишат ли промените?")} : QStringList());
      EXPECT_EQ(accepted, c.asked ? 1 : 0);
      if (c.asked)
        EXPECT_EQ(at(parsed(result).get(), path)->attribute(attr), serialOf(c.saved));
      else
        EXPECT_TRUE(said.contains(QStringLiteral("\"15.02.\""))) << said.toStdString();
    }
  }
}
