/*
 * Turns the settings of a blank result between XML text and a plain value, edits them in a small
 * dialog and prints a work table with them. Printing and the designer share one step: PrintTables
 * decides from the master flag whether the work table is itself the master or hangs under a
 * one-row master as a named table. The dialog keeps the print description as plain text beside its
 * widgets, so loading, designing and saving pass it on without showing it. The tables handed in
 * stay the caller's; only the one-row master is created and owned here.
 */
#include "BlankResultSettings.h"

#include "BusyCursor.h"

#include "DataSet.h"
#include "ExportFuncU.h"
#include "GlobalUInterface.h"
#include "GlobalUXml.h"
#include "IndicatorHidden.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "QorInd.h"
#include "QorXmlNode.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace Internal::BlankResultSettingsImpl {

const QString resultTable = QStringLiteral("Резултат");

// The named tables and master of one print: the work table itself as master,
// or the one-row master with the work table named "Резултат".
struct PrintTables {
  // Owns the one-row master. It stays null when the work table is the master, and master points
  // into it otherwise, so this struct must outlive the print or designer call.
  std::unique_ptr<MemDataSet> ownMaster;
  DataSet* master = nullptr;
  TNamedTables named;

  PrintTables(bool workIsMaster, DataSet* work)
  {
    if (workIsMaster) {
      master = work;
      // Leaves the list of named tables empty, so the work table is not offered twice.
      return;
    }
    ownMaster = CreateBlankResultMaster();
    master = ownMaster.get();
    named.append({resultTable, work});
  }
};

} // namespace Internal::BlankResultSettingsImpl

using namespace Internal::BlankResultSettingsImpl;

TBlankResultElement TBlankResultElement::FromXML(const QString& xml)
{
  TBlankResultElement element;
  // Blank text is not an error: it gives the default caption, no master flag and no description.
  // Only text that is present but cannot be parsed raises the exception below.
  if (xml.trimmed().isEmpty())
    return element;
  QString error;
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(xml.toUtf8(), &error);
  if (!root)
    throw EQorException(QStringLiteral("Невалиден XML"), error);
  // Asking for presence first keeps the default caption for an element without the attribute,
  // while one saved with an empty name stays empty.
  if (root->hasAttribute(QStringLiteral("DisplayName")))
    element.DisplayName = root->attribute(QStringLiteral("DisplayName"));
  element.Master = GetValueByXMLBool(root.get(), QStringLiteral("Master"), false);
  element.Description = root->text();
  return element;
}

QString TBlankResultElement::ToXML() const
{
  QorXmlNode root(QStringLiteral("ResultBlanka"));
  // The number is fixed, so an element that was read with 8 is written back with 7.
  root.setAttribute(QStringLiteral("OperationIdx"), QStringLiteral("7"));
  root.setAttribute(QStringLiteral("DisplayName"), DisplayName);
  root.setAttribute(QStringLiteral("Master"), Master);
  if (!Description.isEmpty())
    root.setText(Description);
  return root.toString();
}

std::unique_ptr<MemDataSet> CreateBlankResultMaster()
{
  auto master = std::make_unique<MemDataSet>();
  master->name = QStringLiteral("memPOMTBL");
  master->addField(QStringLiteral("Pom"), FieldType::Integer);
  master->open();
  // The row has to be appended before the field can be set, and posted before the table goes out,
  // or the master would be handed over in the middle of an edit.
  master->append();
  master->field(0)->setAsInteger(1);
  master->post();
  return master;
}

void PrintBlankResult(const QString& elementXML, DataSet* workSource, DataSet* workParams, TQorInd* indicator,
                      const QString& blankName)
{
  const TBlankResultElement element = TBlankResultElement::FromXML(elementXML);
  PrintTables tables(element.Master, workSource);
  // Lives until the function returns or throws, so the progress window comes back only after the
  // print call has ended.
  TIndicatorHidden hidden(indicator);
  const QString addParams = ExpPrepareBlankAddParams(blankName, QString(), false);
  ExpStartPrint(tables.master, workParams, element.Description, tables.named, addParams);
}

TBlankResultSettings::TBlankResultSettings(DataSet* source, DataSet* params, QWidget* parent)
    : QDialog(parent), source_(source), params_(params)
{
  setObjectName(QStringLiteral("BlankResultSettings"));
  setWindowTitle(QStringLiteral("Настройки на резултат в бланка"));
  auto* layout = new QVBoxLayout(this);
  auto* nameLabel = new QLabel(QStringLiteral("Наименование на операцията"), this);
  EditName = new QLineEdit(this);
  EditName->setObjectName(QStringLiteral("EditName"));
  nameLabel->setBuddy(EditName);
  chbMaster = new QCheckBox(QStringLiteral("Мастър таблица"), this);
  chbMaster->setObjectName(QStringLiteral("chbMaster"));
  TntBitBtn3 = new QPushButton(QStringLiteral("Описание на бланка"), this);
  TntBitBtn3->setObjectName(QStringLiteral("TntBitBtn3"));
  btnOK = new QPushButton(QStringLiteral("Потвърди"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Откажи"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));

  layout->addWidget(nameLabel);
  layout->addWidget(EditName);
  auto* row = new QHBoxLayout;
  row->addWidget(chbMaster);
  row->addStretch();
  row->addWidget(TntBitBtn3);
  layout->addLayout(row);
  layout->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);

  connect(TntBitBtn3, &QPushButton::clicked, this, &TBlankResultSettings::TntBitBtn3Click);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  resize(310, 155);
  // Uses the size set just above: for 310 x 155 the dialog's centre is (154, 77), so a screen
  // centre of (959, 539) puts its corner at (805, 462).
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

TBlankResultSettings::~TBlankResultSettings() = default;

void TBlankResultSettings::LoadFromXML(const QString& xml)
{
  // Parsing comes before the widgets are touched, so malformed text raises its exception and
  // leaves the dialog as it was.
  const TBlankResultElement element = TBlankResultElement::FromXML(xml);
  EditName->setText(element.DisplayName);
  chbMaster->setChecked(element.Master);
  // No widget shows this text; SaveToXML writes it back as it stands unless the designer delivers
  // another.
  Description = element.Description;
}

QString TBlankResultSettings::SaveToXML() const
{
  TBlankResultElement element;
  element.DisplayName = EditName->text();
  element.Master = chbMaster->isChecked();
  element.Description = Description;
  return element.ToXML();
}

bool TBlankResultSettings::DescriptionSaved(const QString& description)
{
  Description = description;
  return true;
}

void TBlankResultSettings::TntBitBtn3Click()
{
  BusyCursor busy;
  // Takes the check box as it stands now, not as it was loaded, so the designer sees the same
  // table layout that a print with the present settings would use.
  PrintTables tables(chbMaster->isChecked(), source_);
  const QString addParams = ExpPrepareBlankAddParams(EditName->text(), QString(), false);
  ExpDescribeBlank(tables.master, params_, Description, tables.named,
                   [this](const QString& text) { return DescriptionSaved(text); }, addParams);
}
