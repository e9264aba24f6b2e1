/*
 * Asks the user for parameter values, one frame per parameter, writing straight into the
 * destination data set. The constructor of TFrSetParam fixes the kind of choice from the field
 * type, the multi-select flag and the initialisation field; ChoiceClick then branches on it.
 * Picked values go through store or AppendQuoted, which post at once, while typed text is posted
 * when the edit loses focus. TSetParamsValue stacks the frames, and FitHeight is meant to be
 * called after the last AddFrame, as it uses the frame count.
 */
#include "SetParamsValue.h"

#include "ChFormU.h"
#include "DataSet.h"
#include "DataSource.h"
#include "DateFormU.h"
#include "GlobalUClock.h"
#include "GlobalUMessages.h"
#include "GravikExports.h"
#include "MemDataSet.h"
#include "QorDBEditU.h"
#include "QorDialogs.h"
#include "QorException.h"
#include "QorScrollBox.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::SetParamsValueImpl {

QString choiceCaption(const Field& field) { return QStringLiteral("Избор на \"%1\"").arg(field.displayLabel()); }

} // namespace Internal::SetParamsValueImpl

using namespace Internal::SetParamsValueImpl;

void FillDistinctValues(DataSet* source, const QString& field, MemDataSet& into)
{
  // The grouping works on a MemDataSet only; a null source fails the cast too and gets the same
  // error.
  auto* mem = dynamic_cast<MemDataSet*>(source);
  if (!mem)
    throw EQorException(
        QStringLiteral("Стойностите на полето \"%1\" се избират от данните: източникът трябва да е таблица в паметта.")
            .arg(field));
  // The field name becomes part of XML text, so it is escaped: a name such as R&D would otherwise
  // break the element.
  const QString settings = QStringLiteral("<GroupBy OperationIdx=\"2\" DisplayName=\"Work\">\n%1=Group By\n</GroupBy>")
                               .arg(field.toHtmlEscaped());
  FillDataSetByGroupSettings(mem, settings, &into, nullptr);
}

// ---------------------------------------------------------------------------
// TFrSetParam

TFrSetParam::TFrSetParam(QWidget* owner, DataSet* destination, DataSet* source, const QString& paramName,
                         const QString& initFieldName, bool multiSelect)
    : QFrame(owner), destination_(destination), source_(source), paramName_(paramName),
      initFieldName_(initFieldName), link_(std::make_unique<DataSource>(nullptr))
{
  setObjectName(QStringLiteral("FrSetParam_") + paramName);
  Field* field = destination->fieldByName(paramName);
  const FieldType type = field->dataType();
  const bool hasInit = !initFieldName.isEmpty();
  const bool text = type == FieldType::String || type == FieldType::WideString;
  // The order of the tests decides: multi-select matters only for text, and a date with an
  // initialisation field falls through to pckSingle, so its values are picked from the data and
  // not from the date dialog.
  if (text && multiSelect)
    Kind = pckMulti;
  else if ((type == FieldType::Date || type == FieldType::DateTime) && !hasInit)
    Kind = pckDate;
  else
    Kind = pckSingle;

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);
  Label1 = new QLabel(field->displayLabel(), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setMinimumWidth(160);
  row->addWidget(Label1);
  link_->setDataSet(destination);
  Edit = new TQorDBEdit(this);
  Edit->setObjectName(QStringLiteral("Edit"));
  Edit->SetDataSource(link_.get(), paramName);
  TQorChoiceObj& choice = Edit->QorChoiceObj();
  choice.Kind = uckManual;
  choice.SimpleView = true;
  Edit->SetShowDropDownBtn(false);
  row->addWidget(Edit, 1);
  btnChoice = new QToolButton(this);
  btnChoice->setObjectName(QStringLiteral("btnChoice"));
  btnChoice->setText(QStringLiteral("..."));
  btnChoice->setAutoRaise(true);
  btnChoice->setToolTip(choiceCaption(*field));
  btnChoice->setProperty("tag", Kind);
  // A date can always be picked, while the other kinds need an initialisation field to have
  // anything to offer; without one the value can only be typed.
  btnChoice->setVisible(Kind == pckDate || hasInit);
  row->addWidget(btnChoice);
  connect(btnChoice, &QToolButton::clicked, this, [this] {
    // A click runs inside the form's event loop: an error is shown there and the value stays as it was.
    try {
      ChoiceClick();
    } catch (const std::exception& e) {
      // A failed setValue or post can leave the data set in edit state. Cancelling brings it back
      // to Browse, so the next choice starts clean.
      if (destination_->state() != DataSetState::Browse)
        destination_->cancel();
      ShowExceptionMsg(e);
    }
  });

  if (Kind == pckSingle && hasInit) {
    // The single-choice list is built once, here, and serves both the drop-down and the pick form;
    // later changes of the source do not show in it. The multiple choice groups the source anew on
    // each click.
    distinct_ = std::make_unique<MemDataSet>();
    FillDistinctValues(source, initFieldName, *distinct_);
    choice.ChoiceDataSet = distinct_.get();
    choice.ChoiceKeyField = distinct_->field(0)->fieldName();
    choice.ChoiceDisplayField = choice.ChoiceKeyField;
    choice.OnManualUpdate = [this](TQorChoiceObj&, const QVariant& key, const QVariant&) { store(key); };
    // Text that matches no row is taken as both key and display value, so the user may enter a
    // value the data does not contain.
    choice.OnNoRecords = [](const QString& typed, QVariant& key, QVariant& display, bool& doUpdate) {
      key = typed;
      display = typed;
      doUpdate = true;
    };
    Edit->SetShowDropDownBtn(true);
  }
  Edit->installEventFilter(this);
}

TFrSetParam::~TFrSetParam()
{
  // link_ is a member and goes before the base class deletes the child Edit, so the edit has to
  // let go of it first.
  Edit->SetDataSource(nullptr, QString());
}

bool TFrSetParam::eventFilter(QObject* watched, QEvent* event)
{
  // The filter sees the event before the edit does, so posting right here would miss the text
  // still to be written. The queued call runs later, and Qt drops it if the frame is destroyed
  // meanwhile.
  if (watched == Edit && event->type() == QEvent::FocusOut) {
    // After the edit has written its text: post D's pending change.
    QMetaObject::invokeMethod(
        this, [this] { destination_->checkBrowseMode(); }, Qt::QueuedConnection);
  }
  return QFrame::eventFilter(watched, event);
}

void TFrSetParam::store(const QVariant& value)
{
  // A change already pending is kept and posted together with this value; edit is called only from
  // Browse.
  if (destination_->state() == DataSetState::Browse)
    destination_->edit();
  destination_->fieldByName(paramName_)->setValue(value);
  destination_->post();
}

void TFrSetParam::AppendQuoted(const QString& value)
{
  Field* field = destination_->fieldByName(paramName_);
  if (destination_->state() == DataSetState::Browse)
    destination_->edit();
  QString text = field->asString();
  // Appending it's to an empty field gives 'it''s', and appending B after that gives 'it''s','B'.
  // A field holding only spaces counts as empty and gets no comma.
  if (!text.trimmed().isEmpty())
    text += QLatin1Char(',');
  text += QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
  field->setAsString(text);
  destination_->post();
}

void TFrSetParam::ChoiceClick()
{
  // Posts a pending change first, so the choice starts from the value the user has just typed.
  destination_->checkBrowseMode();
  Field* field = destination_->fieldByName(paramName_);
  switch (Kind) {
  case pckSingle: {
    if (!distinct_)
      return;
    TChForm form(window());
    form.setWindowTitle(choiceCaption(*field));
    form.SetDataSet(distinct_.get());
    // The form works on distinct_ itself, so the picked value is read from its current row; an
    // empty list has no row to read.
    if (form.exec() == QDialog::Accepted && !distinct_->isEmpty())
      store(distinct_->field(0)->value());
    break;
  }
  case pckDate: {
    // A null field starts from today, and accepting that stores it, since there is no earlier
    // value to preserve.
    QDateTime value = field->isNull() ? WallClockDateTime(QorToday()) : field->asDateTime();
    // The stored date accepted as offered leaves the value as it is: its time
    // too, which the date dialog does not carry (nor the local clock, when
    // the clock skips it).
    if (GetDate(value) && (field->isNull() || value.date() != field->asDate()))
      store(value);
    break;
  }
  case pckMulti: {
    MemDataSet values;
    FillDistinctValues(source_, initFieldName_, values);
    TChForm form(window());
    form.setWindowTitle(choiceCaption(*field));
    form.SetDataSet(&values);
    form.SetMultiChoice(true);
    if (form.exec() != QDialog::Accepted)
      break;
    // The texts are copied out before the form is detached from values, a local table that lives
    // only for this case.
    const QStringList chosen = form.ChosenTexts(values.field(0)->fieldName());
    form.SetDataSet(nullptr);
    // Each value is posted on its own, so an error part-way leaves the ones already appended in
    // the field.
    for (const QString& v : chosen)
      AppendQuoted(v);
    break;
  }
  }
  // Refreshes the shown text from the field after a choice, also after a cancelled one.
  Edit->ShowFieldText();
}

// ---------------------------------------------------------------------------
// TSetParamsValue

TSetParamsValue::TSetParamsValue(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("SetParamsValue"));
  setWindowTitle(QStringLiteral("Задаване стойности на параметри"));
  // With these flags the window has a title but no close button, which points the user to the two
  // buttons below.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(560, 200);
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  ScrollBox = new TQorScrollBox(this);
  ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
  ScrollBox->setWidgetResizable(true);
  auto* inner = new QWidget;
  frames_ = new QVBoxLayout(inner);
  frames_->setContentsMargins(0, 0, 0, 0);
  frames_->setSpacing(0);
  // The stretch must stay the last item of the layout, because AddFrame inserts relative to it.
  frames_->addStretch();
  ScrollBox->setWidget(inner);
  main->addWidget(ScrollBox, 1);
  BottomPanel = new QWidget(this);
  BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
  auto* buttons = new QHBoxLayout(BottomPanel);
  btnContinue = new QPushButton(QStringLiteral("Продължи"), BottomPanel);
  btnContinue->setObjectName(QStringLiteral("btnContinue"));
  btnStop = new QPushButton(QStringLiteral("Прекъсни"), BottomPanel);
  btnStop->setObjectName(QStringLiteral("btnStop"));
  buttons->addStretch();
  buttons->addWidget(btnContinue);
  buttons->addWidget(btnStop);
  main->addWidget(BottomPanel);
  connect(btnContinue, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(btnContinue);
  connect(btnStop, &QPushButton::clicked, this, &QDialog::reject);
}

TFrSetParam* TSetParamsValue::AddFrame(DataSet* destination, DataSet* source, bool multiSelect,
                                       const QString& initFieldName, const QString& paramName)
{
  auto* frame = new TFrSetParam(ScrollBox->widget(), destination, source, paramName, initFieldName, multiSelect);
  // With two frames and the stretch the count is 3, so the new frame goes in at index 2 and the
  // stretch moves to 3.
  frames_->insertWidget(frames_->count() - 1, frame); // above the stretch: top alignment in order
  lastFrame_ = frame;
  ++frameCount_;
  return frame;
}

void TSetParamsValue::FitHeight()
{
  if (!lastFrame_)
    return;
  const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
  // Takes every frame to be as tall as the last one. With a caption of 30, a panel of 40 and three
  // frames of 32 the height is 30 + 40 + 96 + 17 = 183. Without frames the initial size stays.
  resize(width(), caption + BottomPanel->sizeHint().height() + lastFrame_->sizeHint().height() * frameCount_ + 17);
}
