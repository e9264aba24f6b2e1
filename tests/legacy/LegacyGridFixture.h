#pragma once
// A form with a legacy grid over a memory table of 300 rows, shared by the
// grid and composite-edit tests.
//
// Rows: ID 1..300; Name "Име N" (N = ID), City cycling through four towns,
// Amount = ID * 1.5 except every 10th row (Null), Note (invisible field).

#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "LegacyQorDBGrid.h"
#include "TestSupport.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

inline std::unique_ptr<MemDataSet> makeRows(int count)
{
  auto ds = std::make_unique<MemDataSet>();
  ds->addField(QStringLiteral("ID"), FieldType::Integer);
  ds->addField(QStringLiteral("Name"), FieldType::String, 30)->setDisplayLabel(QStringLiteral("Име"));
  ds->addField(QStringLiteral("City"), FieldType::String, 20)->setDisplayLabel(QStringLiteral("Град"));
  Field* amount = ds->addField(QStringLiteral("Amount"), FieldType::Float);
  amount->setDisplayLabel(QStringLiteral("Сума"));
  amount->displayFormat = QStringLiteral("0.00");
  ds->addField(QStringLiteral("Note"), FieldType::String, 10)->visible = false;
  ds->open();
  static const char* const towns[] = {"София", "Варна", "Пловдив", "Русе"};
  for (int i = 1; i <= count; ++i) {
    ds->append();
    ds->fieldByName(QStringLiteral("ID"))->setAsInteger(i);
    ds->fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Име %1").arg(i));
    ds->fieldByName(QStringLiteral("City"))->setAsString(QString::fromUtf8(towns[(i - 1) % 4]));
    if (i % 10 != 0) {
      ds->fieldByName(QStringLiteral("Amount"))->setAsFloat(i * 1.5);
    }
    ds->post();
  }
  ds->first();
  return ds;
}

class LegacyGridForm : public ::testing::Test {
protected:
  void SetUp() override
  {
    ds = makeRows(300);
    form = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(form.get());
    grid = new Legacy::TQorDBGrid(form.get());
    grid->setObjectName(QStringLiteral("QorDBGrid1"));
    layout->addWidget(grid);
    grid->SetDataSet(ds.get());
    form->resize(700, 500);
    form->show();
    grid->setFocus();
    QApplication::setActiveWindow(form.get());
    QuietProcessing = true;
  }
  void TearDown() override
  {
    form.reset();
    ds.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ResetSessionVariables();
  }
  // Puts the cursor on a record and a grid column (first data column 1).
  void goTo(int recNo, int column)
  {
    ds->setRecNo(recNo);
    grid->SetCurrentColumnNumber(column);
  }
  void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(grid, Qt::Key(k), mods); }

  TestSupport::QtWarningsAllowed offscreen_;
  std::unique_ptr<MemDataSet> ds;
  std::unique_ptr<QWidget> form;
  Legacy::TQorDBGrid* grid = nullptr;
};
