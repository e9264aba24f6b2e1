/*
 * Shows one row for each visible parameter, fills it with an initial, last or stored value, and on
 * confirmation writes what the rows hold into the caller's TParamObj objects. Closing with OK goes
 * from done through CanCloseWithOK and SetParamValues to TParamObj::SetValue for each row, and a
 * refused value keeps the dialog open. Parameters that are not visible get their value already in
 * the constructor. The objects are used through plain pointers, so they must outlive the form.
 */
#include "SetParamValuesU.h"

#include "DataSource.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "ParamsU.h"
#include "QorEditU.h"
#include "QorException.h"
#include "ShellDialogButtonsU.h"
#include "StoreForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::SetParamValuesUImpl {

constexpr int BottomPanelHeight = 41;

// The value of a name=value line (name in any case); isNull when missing.
QString lineValue(const QStringList& lines, const QString& name)
{
  for (const QString& line : lines) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // The first matching line wins, and a line that begins with "=" has no name and is passed
    // over. A line with nothing after "=" gives an empty but not null text, so "FormTag=" counts
    // as present and makes tagValue raise.
    if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
      return line.mid(eq + 1);
  }
  return QString();
}

int tagValue(const QString& text)
{
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok)
    throw EQorException(QStringLiteral("\"%1\" не е цяло число!").arg(text));
  return value;
}

} // namespace Internal::SetParamValuesUImpl

using namespace Internal::SetParamValuesUImpl;

TFrParamSetValue::TFrParamSetValue(QWidget* owner, TParamObj* param) : QFrame(owner), Param(param)
{
  setFixedHeight(FrameHeight);
  auto* l = new QVBoxLayout(this);
  lblName = new QLabel(param->DisplayName, this);
  if (param->Required)
    lblName->setStyleSheet(QStringLiteral("color: red"));
  QorEdit1 = new TQorEdit(this);
  QorEdit1->setObjectName(QStringLiteral("QorEdit1"));
  QorEdit1->SetShowDropDownBtn(false);
  // A typed text would leave the old key beside it, so types that are only chosen do not accept
  // typing.
  QorEdit1->SetReadOnly(TParamObj::IsChosenOnly(param->Type));
  QorEdit1->SetShowPushBtnAlways(TParamObj::HasChooser(param->Type));
  l->addWidget(lblName);
  l->addWidget(QorEdit1);
  // The last pair is what SetValue was given before, even if it was refused. Otherwise the initial
  // text is worked out now, so a date formula follows today's date.
  if (param->UseLastValue) {
    QorEdit1->KeyValue = param->LastKey;
    QorEdit1->setText(param->LastText);
  } else {
    QorEdit1->KeyValue = param->GetInitValueKeyForSet();
    QorEdit1->setText(param->GetInitValueTextForSet());
  }
  // The choice runs on copies, and key and text are written back together, so a cancel leaves the
  // row as it was.
  QorEdit1->OnPushBtnClick = [this](TQorEdit& edit) {
    QVariant key = edit.KeyValue;
    QString text = edit.text();
    if (ChoiceParamValue(Param, key, text)) {
      edit.KeyValue = key;
      edit.setText(text);
    }
  };
}

bool TFrParamSetValue::SetParamValue(bool hidden)
{
  if (Param->SetValue(QorEdit1->KeyValue, QorEdit1->text()))
    return true;
  if (!hidden)
    MessageDlgQor(QStringLiteral("Некоректна стойност в полето ") + Param->DisplayName, mtWarning, mbOK, 0);
  return false;
}

TSetParamValues::TSetParamValues(QWidget* owner, const QString& additionalParams, const QList<TParamObj*>& params)
    : QDialog(owner), Params(params)
{
  setWindowTitle(QStringLiteral("Задаване стойности на параметри"));
  setProperty("Tag", 0);
  // Values and window size have separate stores because they are saved on different occasions:
  // values only after an accepted OK, the size on a cancel too.
  StoreValues = new TStoreForm(this);
  StoreValues->SaveOptions = TSaveOptions{soOther};
  StoreSize = new TStoreForm(this);
  StoreSize->SaveOptions = TSaveOptions{soForm};

  const QStringList lines = additionalParams.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  if (!additionalParams.isEmpty()) {
    const QString caption = lineValue(lines, QStringLiteral("Caption"));
    if (!caption.isEmpty())
      setWindowTitle(caption);
    const QString formTag = lineValue(lines, QStringLiteral("FormTag"));
    if (!formTag.isNull())
      setProperty("Tag", tagValue(formTag));
    int* tags[3][2] = {{&StoreValues->AddTag1, &StoreSize->AddTag1},
                       {&StoreValues->AddTag2, &StoreSize->AddTag2},
                       {&StoreValues->AddTag3, &StoreSize->AddTag3}};
    for (int i = 0; i < 3; ++i) {
      const QString tag = lineValue(lines, QStringLiteral("AddTag%1").arg(i + 1));
      if (!tag.isNull())
        *tags[i][0] = *tags[i][1] = tagValue(tag);
    }
    Hidden = lineValue(lines, QStringLiteral("HideForm")).trimmed().compare(QStringLiteral("TRUE"),
                                                                              Qt::CaseInsensitive) == 0;
  }

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  ScrollBox = new QScrollArea(this);
  ScrollBox->setWidgetResizable(true);
  auto* inner = new QWidget(ScrollBox);
  auto* stack = new QVBoxLayout(inner);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  for (TParamObj* p : Params) {
    // No row is made, and the value is set at once, so it is in place even if the user then
    // cancels.
    if (!p->Visible) {
      p->SetValue(p->GetInitValueKeyForSet(), p->GetInitValueTextForSet());
      continue;
    }
    auto* frame = new TFrParamSetValue(inner, p);
    frame->setObjectName(QStringLiteral("FrParamSetValue%1").arg(Frames.size() + 1));
    stack->addWidget(frame);
    Frames.append(frame);
  }
  stack->addStretch();
  ScrollBox->setWidget(inner);
  top->addWidget(ScrollBox, 1);
  VisibleCount = int(Frames.size());

  pnlBottom = new QWidget(this);
  pnlBottom->setFixedHeight(BottomPanelHeight);
  auto* bottom = new QVBoxLayout(pnlBottom);
  AddDialogButtons(this, bottom, pnlBottom, QStringLiteral("Продължи"), QStringLiteral("Прекъсни"), btnOK, btnCancel);
  top->addWidget(pnlBottom);

  const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
  // With a title bar of 24 pixels and three rows the height is 24 + 41 + 17 = 82 plus three times
  // FrameHeight, but at most MaxHeight; further rows are reached by scrolling.
  resize(width(), qMin(caption + BottomPanelHeight + TFrParamSetValue::FrameHeight * VisibleCount + 17, MaxHeight));

  // The handlers are connected before Load and after the rows are built, since restoring writes
  // straight into the rows' edits.
  StoreValues->OnLoad = [this](QStringList& stored) { restoreStoredValues(stored); };
  StoreValues->OnSave = [this](QStringList& stored) { storedValueLines(stored); };
  StoreValues->Load(OperatorID);
  StoreSize->Load(OperatorID);
}

void TSetParamValues::restoreStoredValues(QStringList& lines)
{
  for (TFrParamSetValue* frame : Frames) {
    const TParamObj* p = frame->Param;
    // A last value from this run takes precedence over one stored earlier.
    if (!p->StoreValue || p->UseLastValue)
      continue;
    const QString key = lineValue(lines, p->ParamName + QStringLiteral("_Key"));
    // A blank stored key or text does not replace what the row already shows. For a parameter
    // named Shop the lines are "Shop_Key=4,7" and "Shop_Text=...".
    if (!key.trimmed().isEmpty())
      frame->QorEdit1->KeyValue = key;
    const QString text = lineValue(lines, p->ParamName + QStringLiteral("_Text"));
    if (!text.trimmed().isEmpty())
      frame->QorEdit1->setText(text);
  }
}

void TSetParamValues::storedValueLines(QStringList& lines) const
{
  // The lines are built anew, so a value the user has emptied leaves no line and the initial value
  // appears next time.
  lines.clear();
  for (const TFrParamSetValue* frame : Frames) {
    const TParamObj* p = frame->Param;
    if (!p->StoreValue)
      continue;
    const QString key = TParamObj::KeyText(frame->QorEdit1->KeyValue).trimmed();
    if (!key.isEmpty())
      lines << p->ParamName + QStringLiteral("_Key=") + key;
    const QString text = frame->QorEdit1->text().trimmed();
    if (!text.isEmpty())
      lines << p->ParamName + QStringLiteral("_Text=") + text;
  }
}

bool TSetParamValues::SetParamValues()
{
  bool all = true;
  for (TFrParamSetValue* frame : Frames) {
    if (frame->SetParamValue(Hidden))
      continue;
    all = false;
    // A shown form stops at the first refused row, so the user gets one message at a time. A
    // hidden one goes on, so that the remaining parameters still get their values, and reports the
    // failure at the end.
    if (!Hidden)
      return false;
  }
  return all;
}

bool TSetParamValues::CanCloseWithOK()
{
  // The values must be set first, because the check below reads CurrentValue and not the edits.
  if (!SetParamValues())
    return false;
  QStringList missing;
  for (const TFrParamSetValue* frame : Frames) {
    const TParamObj* p = frame->Param;
    if (p->Required && (p->CurrentValue.isNull() || p->CurrentValue.toString().isEmpty()))
      missing << p->DisplayName;
  }
  if (missing.isEmpty())
    return true;
  MessageDlgQor(QStringLiteral("Моля попълнете задължителните полета:\n") + missing.join(QLatin1Char('\n')), mtWarning,
                mbOK, 0);
  return false;
}

// QDialog ends both accept and reject here, so this is the one place to check and save. Returning
// without calling QDialog::done keeps the dialog open.
void TSetParamValues::done(int result)
{
  if (result == QDialog::Accepted) {
    if (!CanCloseWithOK())
      return;
    StoreValues->Save(OperatorID);
  }
  StoreSize->Save(OperatorID);
  QDialog::done(result);
}

void TSetParamValues::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  if (!Frames.isEmpty())
    Frames.constFirst()->QorEdit1->setFocus();
}

bool ShowSetParamValuesForm(const QString& additionalParams, const QList<TParamObj*>& params)
{
  TSetParamValues form(QApplication::activeWindow(), additionalParams, params);
  // With no rows the loop in SetParamValues has nothing to do and gives true. This path does not
  // go through done, so neither values nor size are saved.
  if (form.Hidden || form.VisibleCount == 0)
    return form.SetParamValues();
  return form.exec() == QDialog::Accepted;
}
