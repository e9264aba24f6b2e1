/*
 * Asks for parameter values in a modal dialog with one frame per parameter, each tied by its id to
 * a field of a shared data set. Typed text and chooser results both go through WriteValue, which
 * posts them at once; accepting the dialog is not what stores them, and cancelling does not take
 * back values already posted. Each attempt to close passes through done, which lets FormCloseQuery
 * decide whether the dialog may end. AskAddParamValues is the entry that skips the window when
 * there is nothing to ask.
 */
#include "SetAddParamsValues.h"

#include "AddParams.h"
#include "DataSet.h"
#include "GlobalUMessages.h"
#include "QorDialogs.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::SetAddParamsValuesImpl {

QString ParamS(const char* text)
{
  return QString::fromUtf8(text);
}

// Heights in pixels; the dialog's starting height is worked out from them.
constexpr int kFrameHeight = 67;
constexpr int kBottomPanelHeight = 41;
constexpr int kMaxHeight = 640;

} // namespace Internal::SetAddParamsValuesImpl

using namespace Internal::SetAddParamsValuesImpl;

TFrSetAddParam::TFrSetAddParam(QWidget* owner, bool req, int filterID, int nomID, int type, int id, DataSet* params)
    : QFrame(owner), params(params), id(id), type(type), nomID(nomID), filterID(filterID), req(req)
{
  setFixedHeight(kFrameHeight);
  Label = new QLabel(this);
  Label->setObjectName(QStringLiteral("Label1"));
  Edit = new QLineEdit(this);
  Edit->setObjectName(QStringLiteral("DBEdit1"));
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setText(QStringLiteral("..."));
  SpeedButton1->setAutoRaise(true);
  auto* row = new QHBoxLayout();
  row->addWidget(Edit, 1);
  row->addWidget(SpeedButton1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label);
  layout->addLayout(row);

  // The field can be missing, either because params is null or because it has no field for this
  // id. The frame is then shown with an empty label and edit, and nothing is written from it.
  const Field* field = ParamField();
  const QString label = field ? field->displayLabel() : QString();
  Label->setText(label);
  if (req)
    Label->setStyleSheet(QStringLiteral("color: red;"));
  SpeedButton1->setToolTip(ParamS("Избор на \"%1\"").arg(label));
  // These three types are entered by typing only.
  SpeedButton1->setVisible(type != 1 && type != 2 && type != 6);
  if (field)
    Edit->setText(field->editText());
  connect(Edit, &QLineEdit::editingFinished, this, [this] { Commit(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

Field* TFrSetAddParam::ParamField() const
{
  // The name is built from the parameter's id, not from the frame's position: id 7 gives AP_7 even
  // in the first frame.
  return params ? params->findField(QStringLiteral("AP_") + QString::number(id)) : nullptr;
}

// Stores one value as a complete edit and post. An invalid or empty value clears the field to
// null, which is what the required check looks for. If conversion or posting throws, the edit is
// cancelled and the message shown.
void TFrSetAddParam::WriteValue(const QVariant& value)
{
  Field* field = ParamField();
  if (!field)
    return;
  // A data set that is already being edited or appended to is used as it stands; only browsing
  // needs the switch.
  if (params->state() == DataSetState::Browse)
    params->edit();
  try {
    if (!value.isValid() || value.toString().isEmpty())
      field->clear();
    else
      field->setText(value.toString());
    params->post();
  } catch (const std::exception& e) {
    params->cancel();
    ShowErrorMsg(QString::fromUtf8(e.what()));
  }
  // Read back from the field in both cases, so the edit shows the stored value in the field's own
  // form, or the former value after an error.
  Edit->setText(field->editText());
}

void TFrSetAddParam::Commit()
{
  const Field* field = ParamField();
  // Comparing first avoids a needless post when focus merely leaves the edit, and makes it
  // harmless to call Commit again when the dialog closes.
  if (field && Edit->text() != field->editText())
    WriteValue(Edit->text());
}

void TFrSetAddParam::SpeedButton1Click()
{
  const Field* field = ParamField();
  if (!field)
    return;
  // The chooser works on a copy, so giving up the choice leaves the field unchanged.
  QVariant value = field->value();
  if (ChooseAddParamValue(type, nomID, filterID, value))
    WriteValue(value);
}

TSetAddParamsValues::TSetAddParamsValues(QWidget* owner, const QString& addParams, DataSet* params)
    : QDialog(owner), params_(params), addParams_(addParams)
{
  setObjectName(QStringLiteral("SetAddParamsValues"));
  setWindowTitle(ParamS("Задаване стойности на допълнителни параметри"));
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("ScrollBox1"));
  scroll_->setWidgetResizable(true);
  auto* inner = new QWidget(scroll_);
  auto* frames = new QVBoxLayout(inner);
  frames->setContentsMargins(0, 0, 0, 0);
  frames->setSpacing(0);
  for (const TAddParam& param : ReadAddParams(addParams)) {
    ++frameCount_;
    auto* frame =
        new TFrSetAddParam(inner, param.req, param.filterID.toInt(), param.nomID.toInt(), param.type, param.id, params);
    // Frame finds the frames by this name, so both places must build it the same way, counting
    // from 1.
    frame->setObjectName(QStringLiteral("FrSetAddParam") + QString::number(frameCount_));
    frames->addWidget(frame);
  }
  // Takes up the spare height, so that a few frames stay together at the top.
  frames->addStretch(1);
  scroll_->setWidget(inner);

  auto* panel = new QWidget(this);
  panel->setFixedHeight(kBottomPanelHeight);
  auto* ok = new QPushButton(ParamS("Продължи"), panel);
  ok->setObjectName(QStringLiteral("btnOK"));
  auto* cancel = new QPushButton(ParamS("Прекъсни"), panel);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  auto* buttons = new QHBoxLayout(panel);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(ok);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll_, 1);
  layout->addWidget(panel);
  const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
  // Three frames need 41 + 67 * 3 + 15 = 257 plus the title bar. Nine would need 659 even without
  // it, so the height stops at 640 and the frames scroll.
  const int height = qMin(kMaxHeight, caption + kBottomPanelHeight + kFrameHeight * frameCount_ + 15);
  resize(514, height);
}

TFrSetAddParam* TSetAddParamsValues::Frame(int number) const
{
  // Gives null for a number without a frame.
  return findChild<TFrSetAddParam*>(QStringLiteral("FrSetAddParam") + QString::number(number));
}

// Returns whether the dialog may close. Any result other than Accepted counts as breaking off and
// needs a Yes to the question.
bool TSetAddParamsValues::FormCloseQuery(int result)
{
  if (result == QDialog::Accepted) {
    QString missing;
    for (int i = 1; i <= frameCount_; ++i) {
      TFrSetAddParam* frame = Frame(i);
      if (!frame)
        continue;
      // The edit that still has the focus may hold text not yet written, so it is committed before
      // the field is tested for null.
      frame->Commit();
      const Field* field = frame->ParamField();
      if (frame->req && field && field->isNull())
        missing += QStringLiteral("\t\r\n") + field->displayLabel();
    }
    if (missing.isEmpty())
      return true;
    MessageDlgQor(ParamS("Моля попълнете задължителните полета:") + missing, mtWarning, mbOK, 0);
    return false;
  }
  return MessageDlgQor(ParamS("Сигурни ли сте, че желаете да прекратите изпълнението на бланката?"), mtConfirmation,
                       mbYes | mbNo, 0, mrYes) == mrYes;
}

// QDialog sends accept, reject, Escape and the window's close button through here. Returning
// without the base call keeps the dialog open.
void TSetAddParamsValues::done(int result)
{
  if (FormCloseQuery(result))
    QDialog::done(result);
}

bool AskAddParamValues(DataSet* params, const QString& addParams)
{
  // A blank text returns before the dialog is built, since its constructor would try to read it as
  // XML.
  if (addParams.trimmed().isEmpty())
    return true;
  TSetAddParamsValues form(nullptr, addParams, params);
  // The parameters are read by the constructor, so their number is known only now; with none the
  // window is never shown.
  if (form.FrameCount() == 0)
    return true;
  return form.exec() == QDialog::Accepted;
}
