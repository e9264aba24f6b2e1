/*
 * Sets up the data window for Declaration 1: a configuration of columns, editor fields and row
 * check, plus handlers for sending, the ellipsis choosers, the editor's buttons and the Delete
 * key. The choosers exist in two forms. From the grid they put the current row in edit, write the
 * fields and post; from the record editor they only fill its line edits. Both forms ask the same
 * questions and take the first day of the declared month as their date, falling back to today.
 */
#include "Declr1DataForm.h"

#include "DataModules.h"
#include "Declr1Batches.h"
#include "Declr1Checks.h"
#include "Declr1Record.h"
#include "GlobalUClock.h"
#include "GlobalUMessages.h"
#include "LegacyQorDBGrid.h"
#include "QorException.h"
#include "ReferenceWindows.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::Declr1DataFormImpl {

// One answer covers both fields: PKod and Oblast are filled together or left alone together. The
// town name itself is written whatever the answer.
const char kTownQuestion[] = "Желаете ли да се попълнат полетата \"Пощенски код\" и \"Област\"?";
const char kActivityQuestion[] = "Да се попълни ли полето \"Номер ик.дейност\"?";

bool yes(const char* question)
{
  return AskAgencyQuestion(QString::fromUtf8(question), mtConfirmation, mbYes | mbNo, mbYes, mrNo) == mrYes;
}

// The row in edit for a chooser: a browsing row is put in edit (when it is
// still current). A chooser left without a choice gives up only the edit it
// started itself; changes typed into the row before stay.
class ChooserEdit {
public:
  // Three cases arise. An empty table that is only being browsed gives no row; a browsed row is
  // rechecked and put in edit; a row already being edited or inserted is taken as it stands, even
  // in an otherwise empty table. No destructor ends the edit, so each chooser has to finish with
  // giveUp() or post().
  explicit ChooserEdit(TDeclrKindData& form) : form_(form)
  {
    if (form.table.isEmpty() && form.table.state() == DataSetState::Browse) {
      return;
    }
    row_ = true;
    if (form.table.state() == DataSetState::Browse) {
      // The recheck comes before edit(), so a row that is no longer current raises the error
      // without an edit having been started.
      if (!form.table.recheckCurrentRow()) {
        throw EQorException(QString::fromUtf8(kDeclrRowNotCurrent));
      }
      form.table.edit();
      started_ = true;
    }
  }
  bool hasRow() const { return row_; }
  // Cancelling without this test would throw away what the user had typed before opening the
  // chooser.
  void giveUp()
  {
    if (started_) {
      form_.table.cancel();
    }
  }

private:
  TDeclrKindData& form_;
  bool row_ = false;
  bool started_ = false;
};

// Post saves the whole row, so values typed before the chooser was opened are written along with
// the town.
void chooseTown(TDeclrKindData& form)
{
  ChooserEdit edit(form);
  if (!edit.hasRow()) {
    return;
  }
  QString name;
  QString pkod;
  QString region;
  if (!ChooseTown(name, pkod, region)) {
    edit.giveUp();
    return;
  }
  form.table.fieldByName(QStringLiteral("Naseleno__mjasto"))->setAsString(name);
  if (yes(kTownQuestion)) {
    Field* code = form.table.fieldByName(QStringLiteral("PKod"));
    bool ok = false;
    // PKod is written as an integer: "1000" becomes 1000, while an empty or non-numeric code
    // clears the field, so the old town's code does not remain.
    const int n = pkod.trimmed().toInt(&ok);
    if (ok) {
      code->setAsInteger(n);
    } else {
      code->clear();
    }
    form.table.fieldByName(QStringLiteral("Oblast"))->setAsString(region);
  }
  form.table.post();
}

void chooseProfession(TDeclrKindData& form)
{
  ChooserEdit edit(form);
  if (!edit.hasRow()) {
    return;
  }
  const Field* prof = form.table.fieldByName(QStringLiteral("ProfNo"));
  QString code = prof->isNull() ? QString() : prof->asString();
  // A blank code is treated like a cancelled choice, so the stored group is not overwritten with
  // nothing.
  if (!ChooseProfession(code, Declr1ChooserDate(form.table)) || code.trimmed().isEmpty()) {
    edit.giveUp();
    return;
  }
  // Only the first character is kept, so a chosen "4110" is stored as "4". The trim has to come
  // first, or a leading blank would be stored instead.
  form.table.fieldByName(QStringLiteral("ProfNo"))->setAsString(code.trimmed().left(1));
  form.table.post();
}

void chooseActivity(TDeclrKindData& form)
{
  ChooserEdit edit(form);
  if (!edit.hasRow()) {
    return;
  }
  // Read once and used for both the chooser and the number look-up, so the code and EcActNo refer
  // to the same month.
  const QDate date = Declr1ChooserDate(form.table);
  const Field* current = form.table.fieldByName(QStringLiteral("KodNKID"));
  QString code = current->isNull() ? QString() : current->asString();
  if (!ChooseEconomActivity(code, date)) {
    edit.giveUp();
    return;
  }
  form.table.fieldByName(QStringLiteral("KodNKID"))->setAsString(code);
  if (yes(kActivityQuestion)) {
    form.table.fieldByName(QStringLiteral("EcActNo"))->setAsInteger(GetMinOsigDohNom(code, date));
  }
  form.table.post();
}

// The editor's speed buttons fill its edits; the row is written by "Запис".
void addEditorButtons(TDeclrRecordEdit& editor)
{
  // The title has to equal the tab name given to the personal fields in Declr1DataConfig; if no
  // such tab is found, the editor simply gets no buttons.
  QVBoxLayout* page = editor.tabLayout(QStringLiteral("Лични дани"));
  if (!page) {
    return;
  }
  // The page's widget becomes the parent and so owns the button. This lambda captures by reference
  // and is called only while addEditorButtons runs; the ones used in click handlers must not
  // depend on locals that way.
  const auto button = [&](const char* name, const char* hint) {
    auto* b = new QToolButton(page->parentWidget());
    b->setObjectName(QLatin1String(name));
    b->setToolTip(QString::fromUtf8(hint));
    b->setText(QString::fromUtf8(hint));
    page->addWidget(b);
    return b;
  };
  // An edit the editor does not have reads as empty text, and setText below ignores it, so
  // dropping a field from the configuration does not crash the buttons.
  const auto text = [&editor](const char* field) {
    QLineEdit* e = editor.edit(QLatin1String(field));
    return e ? e->text() : QString();
  };
  const auto setText = [&editor](const char* field, const QString& value) {
    if (QLineEdit* e = editor.edit(QLatin1String(field))) {
      e->setText(value);
    }
  };
  // The date of the choosers as the edits give it.
  const auto date = [text] {
    const QDate d(text("Gody").trimmed().toInt(), text("My").trimmed().toInt(), 1);
    return d.isValid() ? d : QorToday();
  };
  // The editor is the context object, so the connection ends when it is destroyed and the handler
  // cannot reach a dead editor through the captured reference.
  QObject::connect(button("SpeedButton1", "Избор на населено място"), &QToolButton::clicked, &editor, [=] {
    RunFormCommand([=] {
      QString name;
      QString pkod;
      QString region;
      if (!ChooseTown(name, pkod, region)) {
        return;
      }
      setText("Naseleno__mjasto", name);
      if (yes(kTownQuestion)) {
        // Unlike the grid chooser, the code goes in as trimmed text without conversion to a
        // number, since the target is a line edit.
        setText("PKod", pkod.trimmed());
        setText("Oblast", region);
      }
    });
  });
  QObject::connect(button("SpeedButton2", "Избор на професия"), &QToolButton::clicked, &editor, [=] {
    RunFormCommand([=] {
      QString code = text("ProfNo");
      // The date is worked out at the click, so a month or year changed since the editor opened is
      // taken into account.
      if (ChooseProfession(code, date()) && !code.trimmed().isEmpty()) {
        setText("ProfNo", code.trimmed().left(1));
      }
    });
  });
  QObject::connect(button("SpeedButton3", "Избор на Код НКИД"), &QToolButton::clicked, &editor, [=] {
    RunFormCommand([=] {
      QString code = text("KodNKID");
      // Kept for the whole command, so the chosen code and its activity number are looked up for
      // the same date.
      const QDate d = date();
      if (!ChooseEconomActivity(code, d)) {
        return;
      }
      setText("KodNKID", code);
      if (yes(kActivityQuestion)) {
        setText("EcActNo", QString::number(GetMinOsigDohNom(code, d)));
      }
    });
  });
}

} // namespace Internal::Declr1DataFormImpl

// Gives the first day of the row's month: My "5" with Gody 2009 is 1 May 2009. A NULL or
// non-numeric month becomes 0 and a NULL year becomes 0; neither makes a valid QDate, nor does
// month 13, so today is returned.
QDate Declr1ChooserDate(const DataSet& row)
{
  const Field* month = row.fieldByName(QStringLiteral("My"));
  const Field* year = row.fieldByName(QStringLiteral("Gody"));
  bool ok = false;
  const int m = month->isNull() ? 0 : month->asString().trimmed().toInt(&ok);
  const QDate d(year->isNull() ? 0 : year->asInteger(), ok ? m : 0, 1);
  return d.isValid() ? d : QorToday();
}

// Describes the window as data and creates no widget. MakeDeclr1Data passes the result to the form
// and adds the behaviour.
DeclrKindDataConfig Declr1DataConfig()
{
  DeclrKindDataConfig c;
  // Held as an address, not a copy, so the record description has to outlive every form built from
  // it.
  c.kind = &Declr1::Record().batch;
  c.objectName = QStringLiteral("EmpData");
  c.caption = QStringLiteral("Текущи данни по Декларация 1- до 2014");
  c.listDefs = Declr1::Record().codeLists;
  c.columns = Declr1::Record().columns;
  c.lookups = Declr1::Record().lookups;
  // The position counts: the send handler reads this box as printBox(0), so a new box belongs
  // after it.
  c.printBoxes = {QStringLiteral("Печат на протокол")};
  c.reportsKind = 1;
  // The lambda picks the two-argument overload, which works on the company database with the
  // operator's UseControlTables.
  c.checkRow = [](const DataSet& row, DeclrErrorList& errors) { CheckDeclr1Row(row, errors); };
  // Each name here needs a branch in onEllipsis in MakeDeclr1Data; a field without one does
  // nothing there.
  c.ellipsisFields = {QStringLiteral("Naseleno__mjasto"), QStringLiteral("ProfNo"), QStringLiteral("KodNKID")};
  c.editorName = QStringLiteral("EmpDataEdit");
  c.editorCaption = QStringLiteral("Редакция");
  // These titles group the editor fields into tabs. Changing this one also requires changing the
  // tab name that addEditorButtons looks for, or the chooser buttons disappear.
  const char* personal = "Лични дани";
  const char* insurance = "Осигуровки";
  const char* incomes = "Доходи";
  const char* health = "Здравни";
  const char* others = "Други лица";
  const char* added = "Нови";
  // Each entry gives the field name, its caption, an optional function that fills a list of
  // choices (nullptr for none) and the tab. Fields of one tab need not stand together: more
  // personal ones follow the family members. Gody, My, ProfNo, KodNKID, EcActNo and the address
  // fields are also used by name in addEditorButtons, where a misspelt name is silently ignored.
  c.editorFields = {
      {"My", "Месец", nullptr, personal},
      {"Gody", "Година", nullptr, personal},
      {"EGN", "ЕГН", nullptr, personal},
      {"F__EGNxLNCH", "Флаг ЕГН/ЛНЧ", &FillEgnLnchKinds, personal},
      {"Familija__po__pasport", "Фамилия", nullptr, personal},
      {"IP", "Инициали", nullptr, personal},
      {"PKod", "Пощенски код", nullptr, personal},
      {"Oblast", "Област", nullptr, personal},
      {"Naseleno__mjasto", "Населено място", nullptr, personal},
      {"Adres__po__mestozhiveene", "Адрес", nullptr, personal},
      {"VOsiguren", "Вид осигурен", nullptr, insurance},
      {"Prodqlzhavane", "Продължаване", &FillContinueKinds, insurance},
      {"Z1", "З1", nullptr, insurance},
      {"P1", "П1", nullptr, insurance},
      {"Z2", "З2", nullptr, insurance},
      {"P2", "П2", nullptr, insurance},
      {"Z3", "З3", nullptr, insurance},
      {"P3", "П3", nullptr, insurance},
      {"Z4", "З4", nullptr, insurance},
      {"P4", "П4", nullptr, insurance},
      {"Z5", "З5", nullptr, insurance},
      {"P5", "П5", nullptr, insurance},
      {"DStazh", "ДСтаж", nullptr, insurance},
      {"OD", "ОД", nullptr, insurance},
      {"BD", "БД", nullptr, insurance},
      {"MCH", "МЧ", nullptr, insurance},
      {"S1", "С1", nullptr, insurance},
      {"S2", "С2", nullptr, insurance},
      {"Osnova__bolnichni", "Основа болнични", nullptr, incomes},
      {"Q__BOLN__R", "% БОЛН Р", nullptr, incomes},
      {"Q__BOLN__RS", "% БОЛН РС", nullptr, incomes},
      {"Socialni", "Социални", nullptr, incomes},
      {"Q__SC__R", "% СЦ Р", nullptr, incomes},
      {"Q__SC__RS", "% СЦ РС", nullptr, incomes},
      {"Brutno__vqzny", "Брутно възн.", nullptr, incomes},
      {"Q__DOO__R", "% ДОО Р", nullptr, incomes},
      {"Q__DOO__RS", "% ДОО РС", nullptr, incomes},
      {"Q__U__R", "% У Р", nullptr, incomes},
      {"Q__PKB__R", "% ПКБ Р", nullptr, incomes},
      {"Q__PKB__RS", "% ПКБ РС", nullptr, incomes},
      {"DZPO__kod", "ПДЗПО код", nullptr, incomes},
      {"Q__DZPO__R", "% ПДЗПО Р", nullptr, incomes},
      {"PDZPO__kod", "ДЗПО код", nullptr, incomes},
      {"Q__PDZPO__R", "% ДЗПО Р", nullptr, incomes},
      {"Q__PDZPO__RS", "% ДЗПО РС", nullptr, incomes},
      {"VZOsiguren", "ВЗОсигурен", nullptr, health},
      {"ZProdqlzhavane", "ЗПродължаване", &FillContinueKinds, health},
      {"Ot__den", "От ден", nullptr, health},
      {"Do__den", "До ден", nullptr, health},
      {"Osnova__ZOV", "Основа ЗОВ", nullptr, health},
      {"ZOV__R", "ЗОВ Р", nullptr, health},
      {"ZOV__RS", "ЗОВ РС", nullptr, health},
      {"ZyBolnyOsnova", "З.Болн.Основа", nullptr, health},
      {"ZOVB__R", "ЗОВБ Р", nullptr, health},
      {"NO__Osnova", "НО Основа", nullptr, health},
      {"Q__NO__R", "% НО Р", nullptr, health},
      {"CHlysemy(broj)", "Чл.сем.(брой)", nullptr, others},
      {"EGNxLNCH__1", "ЕГН/ЛНЧ 1", nullptr, others},
      {"F__EGNxLNCH__1", "Чужденец 1", &FillEgnLnchKinds, others},
      {"EGNxLNCH__2", "ЕГН/ЛНЧ 2", nullptr, others},
      {"F__EGNxLNCH__2", "Чужденец 2", &FillEgnLnchKinds, others},
      {"EGNxLNCH__3", "ЕГН/ЛНЧ 3", nullptr, others},
      {"F__EGNxLNCH__3", "Чужденец 3", &FillEgnLnchKinds, others},
      {"EGNxLNCH__4", "ЕГН/ЛНЧ 4", nullptr, others},
      {"F__EGNxLNCH__4", "Чужденец 4", &FillEgnLnchKinds, others},
      {"EGNxLNCH__5", "ЕГН/ЛНЧ 5", nullptr, others},
      {"F__EGNxLNCH__5", "Чужденец 5", &FillEgnLnchKinds, others},
      {"EGNxLNCH__6", "ЕГН/ЛНЧ 6", nullptr, others},
      {"F__EGNxLNCH__6", "Чужденец 6", &FillEgnLnchKinds, others},
      {"EcActNo", "Номер ик.дейност", nullptr, personal},
      {"KodNKID", "Код НКИД", nullptr, personal},
      {"ProfNo", "Номер професия", nullptr, personal},
      {"DayBD", "Ден на раждане", nullptr, personal},
      {"MonthBD", "Месец на раждане", nullptr, personal},
      {"YearBD", "Година на раждане", nullptr, personal},
      {"Pol", "Пол", &FillSexKinds, personal},
      {"ODDZPO", "Ос. доход за ДЗПО", nullptr, personal},
      {"Korekcija", "Корекция", &FillCorrectionCodes018, personal},
      {"AllDay", "Работни дни", nullptr, added},
      {"DayProfB", "Дни проф. болест", nullptr, added},
      {"DayTrZl", "Дни труд. злополука", nullptr, added},
      {"DohParOb", "Доход за пар. обезщ.", nullptr, added},
      {"ParObDete", "Пар. обезщ. за отгл. дете 2г.", nullptr, added},
      {"TrUst", "Трудоустроен", &FillYesNo, added},
      {"VnZGVRS", "Вноски по ЗГВРС", &FillYesNo, added},
      {"OtrCh", "Отработени часове", nullptr, added},
      {"ChIT", "Часове ИТ", nullptr, added},
      {"ProcTZPB", "% ТЗПБ", nullptr, added},
      {"BTV", "БТВ", nullptr, added},
      {"ProcFGVRS", "% ФГВРС", nullptr, added},
      {"ObDohZODFL", "ОБлагаем доход по ЗОДФЛ", nullptr, added},
      {"DobPensOsig", "Доброволно пенс. осиг.", nullptr, added},
      {"DobVnZOZ", "Доброволни вноски за ЗО и застраховки", nullptr, added},
      {"NetnVuzn", "Нетно възнаграждение", nullptr, added},
      {"DayBolnRab2007", "Дни във временна неработоспособност с изплатено възнаграждение от работодателя", nullptr,
       added},
      {"NachDanuk2007", "Начислен месечен данък", nullptr, added},
  };
  return c;
}

// The handlers receive the form as an argument instead of capturing the pointer, so they hold
// nothing that could outlast it.
TDeclrKindData* MakeDeclr1Data(QWidget* parent)
{
  using namespace Internal::Declr1DataFormImpl;
  auto* form = new TDeclrKindData(Declr1DataConfig(), parent);
  // The form only supplies the steps: checking the rows, showing or hiding the error box, the date
  // and the print choice. Their order is decided in SendDeclr1. The steps refer to the form by
  // reference, so it has to exist while they are in use.
  form->send = [](TDeclrKindData& f) {
    Declr1SendSteps steps;
    steps.checkRows = [&f] { return f.CheckAllRows(false); };
    steps.showErrors = [&f] { f.ShowErrorBox(true); };
    steps.hideErrors = [&f] { f.ShowErrorBox(false); };
    steps.sendDate = f.sendDate;
    steps.printProtocol = f.printBox(0);
    return SendDeclr1(steps);
  };
  form->onEllipsis = [](TDeclrKindData& f, const QString& field) {
    if (field == QLatin1String("Naseleno__mjasto")) {
      chooseTown(f);
    } else if (field == QLatin1String("ProfNo")) {
      chooseProfession(f);
    } else if (field == QLatin1String("KodNKID")) {
      chooseActivity(f);
    }
  };
  form->setupEditor = [](TDeclrKindData& f, TDeclrRecordEdit& editor) {
    (void)f;
    addEditorButtons(editor);
  };
  // True means the key was used up here, false leaves it to the grid. Only Delete on the
  // ZProdqlzhavaneL column of a non-empty table is taken.
  form->onGridKey = [](TDeclrKindData& f, QKeyEvent* key) {
    if (key->key() != Qt::Key_Delete || !f.QorDBGrid1->currentIndex().isValid() || f.table.isEmpty()) {
      return false;
    }
    const Field* column = f.model->fieldAt(f.QorDBGrid1->currentIndex().column());
    if (!column || column->fieldName() != QLatin1String("ZProdqlzhavaneL")) {
      return false;
    }
    RunFormCommand([&f] {
      // A row already in edit skips the recheck and keeps its other typed changes, which the post
      // below then saves as well.
      if (f.table.state() == DataSetState::Browse) {
        if (!f.table.recheckCurrentRow()) {
          throw EQorException(QString::fromUtf8(kDeclrRowNotCurrent));
        }
        f.table.edit();
      }
      // The grid shows ZProdqlzhavaneL, but the value to empty is in ZProdqlzhavane, so that field
      // is cleared to NULL.
      f.table.fieldByName(QStringLiteral("ZProdqlzhavane"))->clear();
      f.table.post();
    });
    return true;
  };
  return form;
}

// The name repeats the objectName set in Declr1DataConfig, so the two should be changed together.
// The form is built through the factory, without a parent being passed.
TDeclrKindData* ShowEmpData()
{
  return ShowDeclrKindData(QStringLiteral("EmpData"), [] { return MakeDeclr1Data(); });
}
