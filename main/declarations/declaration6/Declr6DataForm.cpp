/*
 * Sets up the shared current-data form for Declaration 6: its columns, print boxes, editor and
 * send. It adds one key of its own, Delete on the payment kind, which empties the stored code
 * behind the text shown.
 */
#include "Declr6DataForm.h"

#include "Declr6Batches.h"
#include "Declr6Record.h"
#include "LegacyQorDBGrid.h"

#include <QKeyEvent>

DeclrKindDataConfig Declr6DataConfig()
{
  DeclrKindDataConfig c;
  c.kind = &Declr6::Record().batch;
  c.objectName = QStringLiteral("Declr6Data");
  c.caption = QStringLiteral("Текущи данни по Декларация 6");
  c.listDefs = Declr6::Record().codeLists;
  c.columns = Declr6::Record().columns;
  c.lookups = Declr6::Record().lookups;
  // The order matters: the send reads box 0 for the protocol and box 1 for the sheets.
  c.printBoxes = {QStringLiteral("Печат на протокол"), QStringLiteral("Печат на бланка")};
  c.reportsKind = 3;
  c.editorName = QStringLiteral("Declr6Edit");
  c.editorCaption = QStringLiteral("Декларация 6");
  c.editorFields = {{"PopulnenoOt", "Попълнено от"},
                    {"Mesec", "Месец"},
                    {"Godina", "Година"},
                    {"VnDOO", "Вноски за ДОО"},
                    {"VnUchPF", "Вноски за Уч. ПФ"},
                    {"VnDZPO", "Вноски за ДЗПО"},
                    {"VnPPF", "Вноски за ППФ"},
                    {"VnZO", "Вноски за ЗО"},
                    {"VnFGVRS", "Вноски за ФГВРС"},
                    {"DanukZODFL", "Данък ЗОДФЛ"},
                    {"FlagChange", "Флаг за промяна", &FillCorrectionCodes01},
                    {"DatePay", "Дата на изплащане"},
                    {"KindPay", "Флаг за вид плащане", &FillPayKinds},
                    {"AvDanukZDDFL", "Ав.данък по чл.42(6) ЗДДФЛ"}};
  return c;
}

TDeclrKindData* MakeDeclr6Data(QWidget* parent)
{
  auto* form = new TDeclrKindData(Declr6DataConfig(), parent);
  form->send = [](TDeclrKindData& f) {
    Declr6SendSteps steps;
    steps.sendDate = f.sendDate;
    steps.printProtocol = f.printBox(0);
    steps.printForm = f.printBox(1);
    return SendDeclr6(steps);
  };
  form->onGridKey = [](TDeclrKindData& f, QKeyEvent* key) {
    // Delete is taken only without modifiers, on a valid cell of KindPayL in a table with rows. In
    // every other case false is returned and the row is not changed.
    if (key->key() != Qt::Key_Delete || key->modifiers() != Qt::NoModifier || !f.QorDBGrid1->currentIndex().isValid() ||
        f.table.isEmpty() || f.QorDBGrid1->currentIndex().column() != f.columnOf(QStringLiteral("KindPayL"))) {
      return false;
    }
    RunFormCommand([&f] {
      // A field can be changed only while its row is in edit. A row already being edited or
      // inserted is left in its state.
      if (f.table.state() == DataSetState::Browse) {
        f.table.edit();
      }
      // The grid shows the look-up KindPayL, but the value lives in KindPay, so that is the field
      // to clear. The row is not posted here.
      f.table.fieldByName(QStringLiteral("KindPay"))->clear();
    });
    return true;
  };
  return form;
}

TDeclrKindData* ShowDeclr6Data()
{
  return ShowDeclrKindData(QStringLiteral("Declr6Data"), [] { return MakeDeclr6Data(); }, true);
}
