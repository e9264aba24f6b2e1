/*
 * Edits which automatic numbering fills which field in one group of a nomenclature. Showing the
 * dialog builds the lines for NomKind and NomID and then reads the stored XML for NodeID, so the
 * caller sets all three before showing it. The grid and lines_ run in parallel, one entry per row:
 * the grid holds the visible texts, lines_ the numbering's ID and the field's name. The row
 * buttons and the Delete key change both through setLine, and SaveSettings turns them back into
 * XML that replaces the stored row.
 */
#include "NomFieldInitializeU.h"

#include "DriftTreeHostLayer.h"

#include "DataSet.h"
#include "ExportFuncWrappers.h"
#include "GlobalDBU.h"
#include "GlobalUMessages.h"
#include "GlobalUXml.h"
#include "HostLayerU.h"
#include "QorException.h"
#include "QorValueListEditor.h"
#include "QorXmlNode.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidgetItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::NomFieldInitializeUImpl {

const QString LoadError = QStringLiteral("Възникнала е грешка при опит за зареждане на настройки по полета!");

// Closes the data set however the block ends.
struct CloseOnExit {
  // Borrowed: the owner of the data set must be declared before this guard, so that it is
  // destroyed after it.
  DataSet* ds;
  ~CloseOnExit() { ds->close(); }
};

} // namespace Internal::NomFieldInitializeUImpl

TNomFieldInitialize::TNomFieldInitialize(QWidget* owner) : QDialog(owner)
{
  setWindowTitle(QStringLiteral("Автоматична инициализация на полета"));
  resize(390, 500);
  setMinimumSize(390, 500);
  auto* layout = new QVBoxLayout(this);
  ValueListEditor2 = new TQorValueListEditor(this);
  ValueListEditor2->setColumnCount(3);
  ValueListEditor2->setHorizontalHeaderLabels({QStringLiteral("Поле"), QStringLiteral("Автоматична номерация"), QString()});
  // The numbering's chooser button stands in a narrow third column.
  ValueListEditor2->verticalHeader()->hide();
  ValueListEditor2->horizontalHeader()->setStretchLastSection(false);
  ValueListEditor2->setColumnWidth(0, 180);
  ValueListEditor2->setColumnWidth(1, 164);
  ValueListEditor2->setColumnWidth(2, 24);
  ValueListEditor2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ValueListEditor2->setFrameShape(QFrame::NoFrame);
  // Key presses go to the focused grid and not to the dialog, so the Delete key has to be caught
  // by a filter.
  ValueListEditor2->installEventFilter(this);
  layout->addWidget(ValueListEditor2);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("Запис"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Отказ"), QDialogButtonBox::RejectRole);
  buttons->setFixedHeight(44);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void TNomFieldInitialize::showEvent(QShowEvent* event)
{
  // Reloads at each show event, so assignments that were not saved are dropped when the dialog is
  // shown again.
  FormShow();
  QDialog::showEvent(event);
}

bool TNomFieldInitialize::eventFilter(QObject* watched, QEvent* event)
{
  // With no current cell currentRow() is -1, which the handler's range check refuses. The event
  // still goes on to the base class.
  if (watched == ValueListEditor2 && event->type() == QEvent::KeyPress)
    ValueListEditor2KeyDown(ValueListEditor2->currentRow(), static_cast<QKeyEvent*>(event)->key());
  return QDialog::eventFilter(watched, event);
}

void TNomFieldInitialize::FormShow()
{
  CreateFieldList();
  LoadSettings();
}

void TNomFieldInitialize::addLine(const QString& caption, const QString& fieldName)
{
  // lines_ must grow by one entry with each grid row, because LineObject looks up by the same row
  // number. The row captured by the button stays right since lines are never removed singly:
  // CreateFieldList empties the grid, buttons included, before it adds any.
  const int row = ValueListEditor2->InsertRow(caption, QString());
  lines_.emplace_back(fieldName);
  auto* button = new QToolButton(ValueListEditor2);
  button->setText(QStringLiteral("…"));
  connect(button, &QToolButton::clicked, this, [this, row] { ValueListEditor2EditButtonClick(row); });
  ValueListEditor2->setCellWidget(row, 2, button);
}

void TNomFieldInitialize::CreateFieldList()
{
  ValueListEditor2->setRowCount(0);
  lines_.clear();
  if (NomKind == 0) {
    switch (NomID) {
    case 1:
    case 4:
    case 6:
      addLine(QStringLiteral("Шифър"), QStringLiteral("Shif"));
      addLine(QStringLiteral("Шифър2"), QStringLiteral("Shif2"));
      break;
    case 35:
      addLine(QStringLiteral("Номер"), QStringLiteral("Num"));
      break;
    case 183:
      addLine(QStringLiteral("Инвентарен номер"), QStringLiteral("InvNo"));
      break;
    // Without lines GenerateXML returns an empty text, so saving such a nomenclature stores no
    // settings row.
    default:
      break;
    }
  } else if (NomKind == 1 || NomKind == 2) {
    TQorStoredProcDataSet fields(PackAdoConnection);
    fields.procedureName = QStringLiteral("ZorvGetUserNomStrFields");
    AddParameter(fields.parameters, QStringLiteral("@NomKind"), QMetaType::Int, NomKind, TParameterDirection::Input, 0);
    AddParameter(fields.parameters, QStringLiteral("@NomID"), QMetaType::Int, NomID, TParameterDirection::Input, 0);
    fields.open();
    // One line per record: a field with the ID 7 fills the data-set field "P7".
    for (fields.first(); !fields.eof(); fields.next())
      addLine(fields.fieldByName(QStringLiteral("Name"))->asString(),
              QStringLiteral("P") + fields.fieldByName(QStringLiteral("ID"))->asString());
  }
}

QString TNomFieldInitialize::LineCaption(int row) const
{
  // QTableWidget returns null for a cell that never got an item; it reads as an empty text.
  const QTableWidgetItem* item = ValueListEditor2->item(row, 0);
  return item ? item->text() : QString();
}

QString TNomFieldInitialize::LineValue(int row) const
{
  const QTableWidgetItem* item = ValueListEditor2->item(row, 1);
  return item ? item->text() : QString();
}

void TNomFieldInitialize::setLine(int row, int autoNom, const QString& name)
{
  // Numbering ID and shown name change together here, so the two stores stay in step. at() throws
  // for a row outside lines_ before the grid is touched.
  lines_.at(std::size_t(row)).AutoNom = autoNom;
  QTableWidgetItem* item = ValueListEditor2->item(row, 1);
  if (!item) {
    item = new QTableWidgetItem;
    ValueListEditor2->setItem(row, 1, item);
  }
  item->setText(name);
}

void TNomFieldInitialize::LoadSettings()
{
  const auto ds = NewFieldSettingsDataSet(PackAdoConnection, NomKind, NomID, NodeID);
  // Opened outside the try block, so a database error here reaches the caller, while duplicate
  // rows are thrown and caught below to be shown in the error box.
  ds->open();
  const Internal::NomFieldInitializeUImpl::CloseOnExit closing{ds.get()};
  try {
    if (ds->recordCount() > 1)
      throw EQorException(QStringLiteral("Намерени са дублиращи се записи за настройка на полета!"));
  } catch (const std::exception& e) {
    ShowErrorMsg(Internal::NomFieldInitializeUImpl::LoadError, QString::fromUtf8(e.what()));
    return;
  }
  // No row is the normal state of a group without numberings; the lines then stay as
  // CreateFieldList made them.
  if (ds->recordCount() == 1) {
    ds->first();
    LoadByXML(ds->fieldByName(QStringLiteral("Settings"))->asString());
  }
}

void TNomFieldInitialize::LoadByXML(const QString& xml)
{
  // An error in the middle of the document ends in the message box, and lines set before it keep
  // their numbering.
  try {
    QString error;
    const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(xml.toUtf8(), &error);
    if (!root)
      throw EQorException(error);
    // A document with another root, or without an AutoNom element, is passed over silently; only
    // text that cannot be parsed is reported.
    const QorXmlNode* autoNom = root->name() == QLatin1String("FieldSettings")
                                    ? root->firstChildElement(QStringLiteral("AutoNom"))
                                    : nullptr;
    if (!autoNom)
      return;
    for (const QorXmlNode* field : autoNom->childElements()) {
      if (field->name() != QLatin1String("Field"))
        continue;
      const QString caption = field->attribute(QStringLiteral("Name"));
      // Entries are matched by caption and not by ActFieldName, so the caption must equal the
      // stored Name. With two equal captions the first row takes the entry. An entry that finds no
      // line is skipped and is therefore absent from the next GenerateXML.
      for (int row = 0; row < LineCount(); ++row)
        if (LineCaption(row) == caption) {
          int id = GetValueByXMLInt(field, QStringLiteral("AutoNom"), 0);
          // Must run before setLine and as its own statement: it resets id to 0 when the numbering
          // no longer exists, and setLine has to store that corrected value.
          const QString name = ApplyTextAutoNom(id);
          setLine(row, id, name);
          break;
        }
    }
  } catch (const std::exception& e) {
    ShowErrorMsg(Internal::NomFieldInitializeUImpl::LoadError, QString::fromUtf8(e.what()));
  }
}

QString TNomFieldInitialize::GenerateXML() const
{
  QorXmlNode root(QStringLiteral("FieldSettings"));
  QorXmlNode* autoNom = root.appendElement(QStringLiteral("AutoNom"));
  bool any = false;
  for (int row = 0; row < LineCount(); ++row) {
    // With numbering 5 on "Shif" and 0 on "Shif2", only "Shif" gets a Field element, with
    // AutoNom="5".
    const TFieldObj& line = LineObject(row);
    if (line.AutoNom <= 0)
      continue;
    QorXmlNode* field = autoNom->appendElement(QStringLiteral("Field"));
    field->setAttribute(QStringLiteral("Name"), LineCaption(row));
    field->setAttribute(QStringLiteral("AutoNom"), line.AutoNom);
    field->setAttribute(QStringLiteral("ActFieldName"), line.ActFieldName);
    any = true;
  }
  // An empty text, rather than a document without fields, is what SaveSettings tests to store
  // nothing.
  return any ? QString::fromUtf8(root.toDocument()) : QString();
}

void TNomFieldInitialize::SaveSettings()
{
  const auto ds = NewFieldSettingsDataSet(PackAdoConnection, NomKind, NomID, NodeID);
  ds->open();
  const Internal::NomFieldInitializeUImpl::CloseOnExit closing{ds.get()};
  // The old row is removed first and a new one prepared, so saving never edits in place.
  if (!ds->isEmpty()) {
    ds->first();
    ds->deleteRecord();
  }
  const QString xml = GenerateXML();
  ds->append();
  ds->fieldByName(QStringLiteral("NomKind"))->setAsInteger(NomKind);
  ds->fieldByName(QStringLiteral("NomID"))->setAsInteger(NomID);
  ds->fieldByName(QStringLiteral("NodeID"))->setAsInteger(NodeID);
  ds->fieldByName(QStringLiteral("Settings"))->setAsString(xml);
  // Cancelling drops the appended record before it is stored; as the old row is already deleted,
  // the group ends up without one.
  if (xml.isEmpty())
    ds->cancel();
  else
    ds->post();
}

QString TNomFieldInitialize::ApplyTextAutoNom(int& autoNomID)
{
  QSqlQuery q = RunSql(PackAdoConnection, QStringLiteral("SELECT Name FROM N_AutoNom WHERE ID = ?"), {autoNomID});
  if (q.next())
    return q.value(0).toString();
  autoNomID = 0;
  return QString();
}

void TNomFieldInitialize::ValueListEditor2EditButtonClick(int row)
{
  if (row < 0 || row >= LineCount())
    return;
  // The chooser works on a copy of the ID, so a choice that returns false leaves the line as it
  // was.
  int id = LineObject(row).AutoNom;
  if (!NomOneChoice("Lindorm", "OneChoiceAutoNom", id, QString()))
    return;
  const QString name = ApplyTextAutoNom(id);
  setLine(row, id, name);
}

void TNomFieldInitialize::ValueListEditor2KeyDown(int row, int key)
{
  // ID 0 means no numbering, which makes GenerateXML leave the line out.
  if (key == Qt::Key_Delete && row >= 0 && row < LineCount())
    setLine(row, 0, QString());
}
