#pragma once
// Fixtures of the grid output tests: a memory table of items with a look-up
// of towns, read-only, calculated and "RightEdit" fields; answers to the
// message boxes a command shows; and the test libraries' folder.

#include "../../core/ModalDriver.h"
#include "../../core/QStringPrint.h"
#include "../../core/TestLibBinding.h"
#include "qordbgrid/GridFixture.h"

#include "GlobalUMessages.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace OutputTest {

// Items: ID, Name (10), Qty (small integer), Amount ("0.00"), Price
// ("0.000"), TownID with the look-up Town, Calc (calculated), RightEdit, Locked
// (read-only). Row i: Name "item<i>", Qty i, Amount i * 1.5, Price i / 3, TownID 1 + i % 2.
struct Items {
  MemDataSet towns;
  MemDataSet items;
  Items(int rows = 4)
  {
    towns.addField(QStringLiteral("ID"), FieldType::Integer);
    towns.addField(QStringLiteral("Name"), FieldType::WideString, 30);
    towns.open();
    for (const auto& [id, name] : {std::pair{1, "София"}, std::pair{2, "Пловдив"}}) {
      towns.append();
      towns.field(0)->setAsInteger(id);
      towns.field(1)->setAsString(QString::fromUtf8(name));
      towns.post();
    }
    items.addField(QStringLiteral("ID"), FieldType::Integer);
    items.addField(QStringLiteral("Name"), FieldType::String, 10)->setDisplayLabel(QStringLiteral("Име"));
    items.addField(QStringLiteral("Qty"), FieldType::SmallInt)->setDisplayLabel(QStringLiteral("Брой"));
    Field* amount = items.addField(QStringLiteral("Amount"), FieldType::Float);
    amount->displayFormat = QStringLiteral("0.00");
    amount->setDisplayLabel(QStringLiteral("Сума"));
    Field* price = items.addField(QStringLiteral("Price"), FieldType::Float);
    price->displayFormat = QStringLiteral("0.000");
    price->setDisplayLabel(QStringLiteral("Цена"));
    items.addField(QStringLiteral("TownID"), FieldType::Integer);
    Field* town = items.addField(QStringLiteral("Town"), FieldType::WideString, 30, FieldKind::Lookup);
    town->lookupDataSet = &towns;
    town->keyFields = QStringLiteral("TownID");
    town->lookupKeyFields = QStringLiteral("ID");
    town->lookupResultField = QStringLiteral("Name");
    town->setDisplayLabel(QStringLiteral("Град"));
    Field* calc = items.addField(QStringLiteral("Calc"), FieldType::Integer, 0, FieldKind::Calculated);
    items.addField(QStringLiteral("RightEdit"), FieldType::Integer);
    items.addField(QStringLiteral("Locked"), FieldType::Integer)->readOnly = true;
    items.events.onCalcFields = [calc](DataSet& d) { calc->setAsInteger(d.fieldByName(QStringLiteral("Qty"))->asInteger() * 10); };
    items.open();
    for (int i = 1; i <= rows; ++i) {
      items.append();
      items.fieldByName(QStringLiteral("ID"))->setAsInteger(i);
      items.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("item%1").arg(i));
      items.fieldByName(QStringLiteral("Qty"))->setAsInteger(i);
      items.fieldByName(QStringLiteral("Amount"))->setAsFloat(i * 1.5);
      items.fieldByName(QStringLiteral("Price"))->setAsFloat(i / 3.0);
      items.fieldByName(QStringLiteral("TownID"))->setAsInteger(1 + i % 2);
      items.fieldByName(QStringLiteral("RightEdit"))->setAsInteger(5);
      items.post();
    }
    items.fieldByName(QStringLiteral("Locked"))->readOnly = false;
    for (items.first(); !items.eof(); items.next()) {
      items.edit();
      items.fieldByName(QStringLiteral("Locked"))->setAsInteger(9);
      items.post();
    }
    items.fieldByName(QStringLiteral("Locked"))->readOnly = true;
    items.first();
  }
};

// The columns of the items grid: ID, Name, Qty, Amount, Price, Town.
inline std::vector<GridColumn> itemColumns()
{
  std::vector<GridColumn> cols;
  for (const char* n : {"ID", "Name", "Qty", "Amount", "Price", "Town"}) {
    GridColumn c;
    c.fieldName = QString::fromLatin1(n);
    cols.push_back(c);
  }
  return cols;
}

// Answers the next message boxes in turn with results (mrYes, mrOK, ...),
// recording their texts into seen.
inline void answerBoxes(QStringList* seen, QList<int> results)
{
  if (results.isEmpty())
    return;
  ModalDriver::onNextModal([seen, results](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box) {
      w->close();
      return;
    }
    *seen << box->text();
    QList<int> rest = results;
    const int result = rest.takeFirst();
    for (QAbstractButton* b : box->buttons())
      if (b->property("modalResult").toInt() == result) {
        answerBoxes(seen, rest);
        b->click();
        return;
      }
    ADD_FAILURE() << "no button for the answer " << result;
    box->close();
  });
}

} // namespace OutputTest
