#pragma once
// Fixtures of the grid's stored settings, colour rules, views and add-ins: a
// small table (ID, Name, Sum, Note, Flag) shown in a grid, rule documents and
// a pixel probe.

#include "../qordbgrid/GridFixture.h"
#include "QorXmlNode.h"
#include "RGBUtils.h"

#include "ModalDriver.h"

#include <QAbstractButton>
#include <QImage>
#include <QMessageBox>

namespace StoreTest {

struct Row {
  int id;
  const char* name;
  double sum;
  const char* note;
  bool flag;
};

inline std::unique_ptr<MemDataSet> table(std::initializer_list<Row> rows)
{
  auto ds = std::make_unique<MemDataSet>();
  ds->addField(QStringLiteral("ID"), FieldType::Integer);
  ds->addField(QStringLiteral("Name"), FieldType::WideString, 30)->setDisplayLabel(QStringLiteral("Име"));
  ds->addField(QStringLiteral("Sum"), FieldType::Float)->setDisplayLabel(QStringLiteral("Сума"));
  ds->addField(QStringLiteral("Note"), FieldType::String, 40);
  ds->addField(QStringLiteral("Flag"), FieldType::Boolean);
  ds->open();
  for (const Row& r : rows) {
    ds->append();
    ds->fieldByName(QStringLiteral("ID"))->setAsInteger(r.id);
    ds->fieldByName(QStringLiteral("Name"))->setAsString(QString::fromUtf8(r.name));
    ds->fieldByName(QStringLiteral("Sum"))->setAsFloat(r.sum);
    ds->fieldByName(QStringLiteral("Note"))->setAsString(QString::fromUtf8(r.note));
    ds->fieldByName(QStringLiteral("Flag"))->setAsBoolean(r.flag);
    ds->post();
  }
  ds->first();
  return ds;
}

inline std::unique_ptr<MemDataSet> threeRows()
{
  return table({{1, "Иван", 150, "да", true}, {2, "Петър", 50, "не", false}, {3, "Мария", 150, "x", false}});
}

// A visual settings document: AllCells and/or one field element, by TColor.
inline QString visual(int allCells, const QString& field = QString(), int fieldColor = -1)
{
  QString s = QStringLiteral("<VisualSettings>");
  if (allCells >= 0)
    s += QStringLiteral("<AllCells Color=\"%1\"/>").arg(allCells);
  if (!field.isEmpty())
    s += QStringLiteral("<%1 Color=\"%2\"/>").arg(field).arg(fieldColor);
  return s + QStringLiteral("</VisualSettings>");
}

// The colour of a cell's background (a point clear of its text), or of a model column by field.
inline QColor cellColor(TQorDBGrid& grid, int recNo, const QString& field)
{
  const QImage img = grid.viewport()->grab().toImage();
  const QRect r = grid.visualRect(grid.Model()->index(recNo - 1, grid.FindColumnByName(field)));
  return img.pixelColor(r.right() - 3, r.top() + 3);
}

inline void addConditionRule(TQorDBGrid& grid, const QString& name, const QString& expression, int turnedOn,
                             const QString& settings)
{
  ASSERT_TRUE(grid.CreateMemConditionVisualSettings());
  MemDataSet* t = grid.ConditionSettingsTable();
  t->append();
  t->fieldByName(QStringLiteral("Name"))->setAsString(name);
  t->fieldByName(QStringLiteral("Expression"))->setAsString(expression);
  t->fieldByName(QStringLiteral("TurnedOn"))->setAsInteger(turnedOn);
  t->fieldByName(QStringLiteral("Settings"))->setAsString(settings);
  t->post();
}

inline void addRowRule(TQorDBGrid& grid, int id, const QString& settings)
{
  ASSERT_TRUE(grid.CreateMemRowVisualSettings());
  MemDataSet* t = grid.RowSettingsTable();
  t->append();
  t->fieldByName(QStringLiteral("ID"))->setAsInteger(id);
  t->fieldByName(QStringLiteral("Settings"))->setAsString(settings);
  t->post();
}

// Answers the next message box with the button of that name ("Yes", "No", "OK"), keeping its text.
inline void answerNextBox(const QString& button, QString* text = nullptr)
{
  ModalDriver::onNextModal([button, text](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    if (text)
      *text = box->text();
    auto* b = box->findChild<QAbstractButton*>(button);
    ASSERT_NE(b, nullptr) << button.toStdString();
    b->click();
  });
}

constexpr int Red = clRed;   // 0x0000FF
constexpr int Lime = clLime; // 0x00FF00
constexpr int Blue = clBlue; // 0xFF0000
const QColor red(255, 0, 0), lime(0, 255, 0), blue(0, 0, 255);

} // namespace StoreTest
