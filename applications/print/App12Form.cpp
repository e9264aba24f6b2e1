#include "App12Form.h"

#include "GlobalUClock.h"
#include "GlobalUMessages.h"
#include "GlobalUXml.h"
#include "QorDateTimePicker.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "QuillonPrint.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

QString BuildApp12PrintDocument(const QString& headInfo, const TApp12Counts& counts)
{
  QorXmlNode root(QStringLiteral("PrintApplications"));
  QString error;
  std::unique_ptr<QorXmlNode> head = QorXmlNode::parse(TextFromPreparedXML(PrepareTextForXML(headInfo)), &error);
  if (!head)
    throw EQorException(error.isEmpty() ? QStringLiteral("Невалидни заглавни данни.") : error);
  root.appendChild(std::move(head));
  QorXmlNode* info = root.appendElement(QStringLiteral("AppInfo"));
  QorXmlNode* list = info->appendElement(QStringLiteral("Pril12"));
  list->setAttribute(QStringLiteral("Date"), QString::number(DateToDaySerial(counts.date)));
  list->setAttribute(QStringLiteral("App9OnPaperCount"), QString::number(counts.paper9));
  list->setAttribute(QStringLiteral("App10OnPaperCount"), QString::number(counts.paper10));
  list->setAttribute(QStringLiteral("App11OnPaperCount"), QString::number(counts.paper11));
  list->setAttribute(QStringLiteral("App9OnFileCount"), QString::number(counts.file9));
  list->setAttribute(QStringLiteral("App10OnFileCount"), QString::number(counts.file10));
  list->setAttribute(QStringLiteral("App11OnFileCount"), QString::number(counts.file11));
  return root.toString();
}

namespace Internal::App12FormImpl {

QSpinBox* countBox(QWidget* parent, int value)
{
  auto* box = new QSpinBox(parent);
  box->setRange(0, 9999);
  box->setValue(value);
  return box;
}

} // namespace Internal::App12FormImpl

TApp12::TApp12(QWidget* owner, const QString& headInfo, int count9, int count10, int count11)
    : QDialog(owner), headInfo_(headInfo)
{
  using namespace Internal::App12FormImpl;
  setWindowTitle(QStringLiteral("Приложение 12 - подготовка за печат"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  dtpDate = new TQorDateTimePicker(QorToday(), this);
  dtpDate->SetCaption(QStringLiteral("Дата"));
  dtpDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  dtpDate->setCalendarPopup(true);
  top->addRow(QStringLiteral("Дата"), dtpDate);
  layout->addLayout(top);

  auto* paper = new QGroupBox(QStringLiteral(" Документи на хартиен носител "), this);
  auto* paperForm = new QFormLayout(paper);
  seP9 = countBox(paper, 0);
  seP10 = countBox(paper, 0);
  seP11 = countBox(paper, 0);
  paperForm->addRow(QStringLiteral("Брой удостоверения приложение № 9"), seP9);
  paperForm->addRow(QStringLiteral("Брой удостоверения приложение № 10"), seP10);
  paperForm->addRow(QStringLiteral("Брой удостоверения приложение № 11"), seP11);
  layout->addWidget(paper);

  auto* file = new QGroupBox(QStringLiteral(" Документи на електронен носител "), this);
  auto* fileForm = new QFormLayout(file);
  seD9 = countBox(file, count9);
  seD10 = countBox(file, count10);
  seD11 = countBox(file, count11);
  fileForm->addRow(QStringLiteral("Брой записи на удостоверения приложение № 9"), seD9);
  fileForm->addRow(QStringLiteral("Брой записи на удостоверения приложение № 10"), seD10);
  fileForm->addRow(QStringLiteral("Брой записи на удостоверения приложение № 11"), seD11);
  layout->addWidget(file);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnChoice = new QPushButton(QStringLiteral("Печат"), this);
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  btnChoice->setDefault(true);
  buttons->addWidget(btnChoice);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  // A typed date the field refuses keeps the dialog open to be corrected.
  connect(btnChoice, &QPushButton::clicked, this, [this] {
    if (TakeTypedDates(this))
      accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

TApp12Counts TApp12::counts() const
{
  TApp12Counts c;
  c.date = dtpDate->Date();
  c.paper9 = seP9->value();
  c.paper10 = seP10->value();
  c.paper11 = seP11->value();
  c.file9 = seD9->value();
  c.file10 = seD10->value();
  c.file11 = seD11->value();
  return c;
}

void TApp12::done(int result)
{
  if (result == QDialog::Accepted) {
    try {
      PrintApplicationsXml(BuildApp12PrintDocument(headInfo_, counts()), this);
    } catch (const EQorException& e) {
      // The dialog stays open: the user may correct nothing here, but the
      // caller's data stays as it was and nothing is printed.
      ShowErrorMsg(e.message(), e.details());
      return;
    }
  }
  QDialog::done(result);
}
