/*
 * Lets the user check and change the header data of one benefit send before it goes out. The
 * constructor builds the fields and registers each text, date and combo editor in a map under its
 * field name; setData and data then reach the editors through those names. RunCompensHead drives
 * the order: fill the editors, run the dialog, and read them back only when it was accepted.
 * accept holds the dialog open while a typed date or the division code is refused, so data works
 * on input that has passed those checks.
 */
#include "CompensHeadForm.h"

#include "CodeListCombo.h"
#include "GlobalUClock.h"
#include "GlobalUInterface.h"
#include "QorDateTimePicker.h"
#include "ReferenceData.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TCompensHead::TCompensHead(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("CompensHead"));
  setWindowTitle(QStringLiteral("Заглавни данни"));
  // The name given here is the key that setData and data look up. It must be spelled the same in
  // all three places, since QMap::value returns a null pointer for an unknown key and the callers
  // use the result unchecked. The size is a hard limit: QLineEdit cuts a longer text set from code
  // as well as a typed one.
  auto addEdit = [this](QFormLayout* form, const char* field, const char* caption, int size) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("ed") + QLatin1String(field));
    e->setMaxLength(size);
    edits_.insert(QLatin1String(field), e);
    form->addRow(QString::fromUtf8(caption), e);
    return e;
  };
  // The filler supplies the code list of the combo, so the value read back is the code of the
  // chosen entry and not its caption.
  auto addCombo = [this](QFormLayout* form, const char* field, const char* caption, void (*filler)(CodeList&)) {
    auto* c = new TCodeListCombo(this);
    c->setObjectName(QStringLiteral("cb") + QLatin1String(field));
    FillCodeListCombo(*c, filler, 0);
    combos_.insert(QLatin1String(field), c);
    form->addRow(QString::fromUtf8(caption), c);
  };
  // The identity-card dates: the one date editor, empty for no date, a
  // typed date taken whole or refused naming the group and the caption.
  auto addDate = [this](QFormLayout* form, const char* field, const char* group, const char* caption) {
    auto* d = new TQorDateTimePicker(QDate(), this);
    d->setObjectName(QStringLiteral("ed") + QLatin1String(field));
    d->SetAllowsNoDate(true);
    d->setCalendarPopup(true);
    // The group goes into the caption because both persons have a field "ЛК дата"; a refusal then
    // reads "Приносител, ЛК дата" and tells them apart.
    d->SetCaption(QStringLiteral("%1, %2").arg(QString::fromUtf8(group), QString::fromUtf8(caption)));
    dates_.insert(QLatin1String(field), d);
    form->addRow(QString::fromUtf8(caption), d);
  };

  auto* insurer = new QGroupBox(QStringLiteral(" Осигурител "), this);
  auto* fi = new QFormLayout(insurer);
  addEdit(fi, "CompName", "Наименование", 50);
  addEdit(fi, "Bulstat", "БУЛСТАТ", 13);
  addEdit(fi, "CompRegion", "Област", 50);
  addEdit(fi, "CompSubRegion", "Община", 50);
  addEdit(fi, "CompCity", "Населено място", 50);
  addEdit(fi, "CompPostCode", "Пощенски код", 10);
  addEdit(fi, "CompAddress", "Адрес", 100);
  addEdit(fi, "CompPhone", "Телефон", 20);
  addEdit(fi, "CompCellPhone", "Мобилен телефон", 20);
  addEdit(fi, "CompEMail", "e-mail", 50);
  addCombo(fi, "ChlOsKasa", "Чл. ос. каса", &FillYesNo);
  // The division box is a child of the insurer box and becomes the last row of its form, so it
  // moves with the insurer's fields.
  auto* division = new QGroupBox(QStringLiteral(" ТП на Dravo "), insurer);
  auto* fd = new QFormLayout(division);
  // Nine characters keep the code within an int: the largest, 999999999, is below 2147483647.
  addEdit(fd, "TPDravoCode", "Код", 9);
  addEdit(fd, "TPDravoName", "Наименование", 30);
  fi->addRow(division);

  auto* represent = new QGroupBox(QStringLiteral(" Представляващ "), this);
  auto* fr = new QFormLayout(represent);
  addEdit(fr, "PredstName", "Име", 50);
  addEdit(fr, "PredstKach", "Качество", 30);
  addEdit(fr, "PredstEGN", "ЕГН", 10);
  addCombo(fr, "PredstFlagEGN", "Флаг ЕГН/ЛНЧ", &FillEgnLnchKinds);
  addEdit(fr, "PredstLKN", "ЛК номер", 10);
  addEdit(fr, "PredstLKI", "ЛК издадена от", 30);
  addDate(fr, "PredstLKD", "Представляващ", "ЛК дата");

  auto* carrier = new QGroupBox(QStringLiteral(" Приносител "), this);
  auto* fc = new QFormLayout(carrier);
  addEdit(fc, "EmpName", "Име", 50);
  addEdit(fc, "EmpEGN", "ЕГН", 10);
  addCombo(fc, "EmpFlagEGN", "Флаг ЕГН/ЛНЧ", &FillEgnLnchKinds);
  addEdit(fc, "EmpLKN", "ЛК номер", 10);
  addEdit(fc, "EmpLKI", "ЛК издадена от", 30);
  addDate(fc, "EmpLKD", "Приносител", "ЛК дата");
  addCombo(fc, "FlagDelegated", "Флаг упълномощен за представяне по ел. път", &FillSubmitterKinds);

  auto* sendBox = new QGroupBox(QStringLiteral(" Дата на изпращане "), this);
  auto* fs = new QHBoxLayout(sendBox);
  // Starts at today's date, which stays in place when setData brings no valid send date.
  DateTimePicker1 = new TQorDateTimePicker(QorToday(), sendBox);
  DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
  DateTimePicker1->SetCaption(QStringLiteral("Дата на изпращане"));
  DateTimePicker1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  DateTimePicker1->setCalendarPopup(true);
  fs->addWidget(DateTimePicker1);
  fs->addStretch();

  btnSend = new QPushButton(QStringLiteral("Изпращане"), this);
  btnSend->setObjectName(QStringLiteral("btnSend"));
  btnSend->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  // accept is virtual, so this connection runs TCompensHead::accept and its checks, although it
  // names the base class. Cancel goes straight to reject and checks nothing.
  connect(btnSend, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* columns = new QHBoxLayout;
  columns->addWidget(insurer);
  auto* right = new QVBoxLayout;
  right->addWidget(represent);
  right->addWidget(carrier);
  right->addWidget(sendBox);
  columns->addLayout(right);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSend);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addLayout(buttons);
  // The window takes the size its layout asks for and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Closing with OK is reached only after both checks pass; each failed check returns early, which
// leaves the dialog running with the typed texts untouched.
void TCompensHead::accept()
{
  // A typed date a field refuses keeps the dialog open to be corrected.
  if (!TakeTypedDates(this))
    return;
  // So does a division code that is not a whole number: it is refused naming
  // its field, never sent as 0.
  QVariant code;
  // The parsed number is not kept here. data() parses the same text again, so both must go on
  // using the same reading of a whole number.
  if (!TakeWholeNumber(*edits_.value(QStringLiteral("TPDravoCode")), QStringLiteral("ТП на Dravo, Код"), code))
    return;
  QDialog::accept();
}

void TCompensHead::setData(const CompensHeadData& h)
{
  // Pairs each text field with its editor's key. The division code is the one number among them
  // and is shown as decimal text, so 0 appears as "0" and not as an empty field.
  const QList<std::pair<const char*, QString>> texts = {
      {"CompName", h.CompName},       {"Bulstat", h.Bulstat},
      {"CompRegion", h.CompRegion},   {"CompSubRegion", h.CompSubRegion},
      {"CompCity", h.CompCity},       {"CompPostCode", h.CompPostCode},
      {"CompAddress", h.CompAddress}, {"CompPhone", h.CompPhone},
      {"CompCellPhone", h.CompCellPhone}, {"CompEMail", h.CompEMail},
      {"TPDravoCode", QString::number(h.TPDravoCode)}, {"TPDravoName", h.TPDravoName},
      {"PredstName", h.PredstName},   {"PredstKach", h.PredstKach},
      {"PredstEGN", h.PredstEGN},     {"PredstLKN", h.PredstLKN},
      {"PredstLKI", h.PredstLKI},
      {"EmpName", h.EmpName},         {"EmpEGN", h.EmpEGN},
      {"EmpLKN", h.EmpLKN},           {"EmpLKI", h.EmpLKI}};
  for (const auto& [name, value] : texts) {
    edits_.value(QLatin1String(name))->setText(value);
  }
  dates_.value(QStringLiteral("PredstLKD"))->SetDate(h.PredstLKD);
  dates_.value(QStringLiteral("EmpLKD"))->SetDate(h.EmpLKD);
  combos_.value(QStringLiteral("ChlOsKasa"))->setCode(h.ChlOsKasa);
  combos_.value(QStringLiteral("PredstFlagEGN"))->setCode(h.PredstFlagEGN);
  combos_.value(QStringLiteral("EmpFlagEGN"))->setCode(h.EmpFlagEGN);
  combos_.value(QStringLiteral("FlagDelegated"))->setCode(h.FlagDelegated);
  // An invalid date is skipped so that the picker keeps the date it already shows.
  if (h.sendDate.isValid()) {
    DateTimePicker1->setDate(h.sendDate);
  }
}

CompensHeadData TCompensHead::data() const
{
  auto t = [this](const char* name) { return edits_.value(QLatin1String(name))->text(); };
  // QVariant::toInt gives 0 for a code that is empty or not a number, so a combo without a choice
  // is read as 0.
  auto c = [this](const char* name) { return combos_.value(QLatin1String(name))->code().toInt(); };
  CompensHeadData h;
  h.CompName = t("CompName");
  h.Bulstat = t("Bulstat");
  h.CompRegion = t("CompRegion");
  h.CompSubRegion = t("CompSubRegion");
  h.CompCity = t("CompCity");
  h.CompPostCode = t("CompPostCode");
  h.CompAddress = t("CompAddress");
  h.CompPhone = t("CompPhone");
  h.CompCellPhone = t("CompCellPhone");
  h.CompEMail = t("CompEMail");
  h.ChlOsKasa = c("ChlOsKasa");
  // Read as "Изпращане" took it (a text it refuses never gets here).
  QVariant code;
  // The fallback 0 covers a call of data() without a prior accept, when the text may still be one
  // that does not parse.
  h.TPDravoCode = WholeNumberOfTypedText(t("TPDravoCode"), code) ? code.toInt() : 0;
  h.TPDravoName = t("TPDravoName");
  h.PredstName = t("PredstName");
  h.PredstKach = t("PredstKach");
  h.PredstEGN = t("PredstEGN");
  h.PredstFlagEGN = c("PredstFlagEGN");
  h.PredstLKN = t("PredstLKN");
  h.PredstLKI = t("PredstLKI");
  h.PredstLKD = dates_.value(QStringLiteral("PredstLKD"))->Date();
  h.EmpName = t("EmpName");
  h.EmpEGN = t("EmpEGN");
  h.EmpFlagEGN = c("EmpFlagEGN");
  h.EmpLKN = t("EmpLKN");
  h.EmpLKI = t("EmpLKI");
  h.EmpLKD = dates_.value(QStringLiteral("EmpLKD"))->Date();
  h.FlagDelegated = c("FlagDelegated");
  h.sendDate = DateTimePicker1->Date();
  return h;
}

// head changes as a whole or not at all. On acceptance it is replaced by a newly built structure,
// not merged, so a field added to CompensHeadData needs an editor in the constructor and a line in
// both setData and data; otherwise its value is lost here.
bool RunCompensHead(CompensHeadData& head, QWidget* parent)
{
  TCompensHead dialog(parent);
  dialog.setData(head);
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  head = dialog.data();
  return true;
}
