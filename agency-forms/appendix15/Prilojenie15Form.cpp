/*
 * Runs the modal window in which an appendix 15 is filled in, synchronised, printed and saved. The
 * values live in data_: toControls() shows them and fromControls() collects them, and the window's
 * own reading, writing and printing methods collect first so that they work on what is typed. The
 * work-day rows are the exception, since the grid's model works directly on the table inside
 * data_. Closing goes through done(), which writes ResultXml and asks about unsaved changes;
 * ShowPrilojenie15() then hands that text to its caller if the window was accepted.
 */
#include "Prilojenie15Form.h"

#include "QorDialogs.h"

#include "DataSetTableModel.h"
#include "GlobalUClock.h"
#include "GlobalUMessages.h"
#include "Pril15Page.h"
#include "QorDateTimePicker.h"
#include "QorDialogs.h"
#include "QorException.h"
#include "QorPagePreview.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QValidator>
#include <QVBoxLayout>

namespace Internal::Prilojenie15FormImpl {

// The edit's length limit for typing; a longer text put in by the program
// (a stored value) is kept whole and may be shortened, never lengthened.
class LengthLimit : public QValidator {
public:
  // A validator is used because QLineEdit::setMaxLength() would cut a longer stored value as it is
  // put in.
  LengthLimit(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}
  // Length of the text the program last put in. With a limit of 10 and a stored text of 13
  // characters, qMax gives 13, so the text passes and a 14th character is refused; with a stored
  // text of 5 the limit of 10 applies.
  int allowance = 0;
  State validate(QString& input, int&) const override
  {
    return input.size() <= qMax(limit_, allowance) ? Acceptable : Invalid;
  }

private:
  int limit_;
};

// Program-side counterpart of typing: values from data_ go in through here, not through
// QLineEdit::setText() directly, so that the length limit makes room for them.
void setText(QLineEdit* edit, const QString& text)
{
  // The allowance is set before the text, so that the new text is already measured against its own
  // length. Edits built with limit 0 have no validator; the cast then gives null and the step is
  // skipped.
  if (auto* v = dynamic_cast<LengthLimit*>(const_cast<QValidator*>(edit->validator()))) {
    v->allowance = int(text.size());
  }
  edit->setText(text);
}

// Shows two stored flags on a pair of radio buttons, including the state where neither is chosen.
// If both flags are set, the second button wins.
void setPair(QRadioButton* first, QRadioButton* second, bool a, bool b)
{
  // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
  // while the pair is set. Otherwise an earlier choice would remain when both flags are false.
  QButtonGroup* group = first->group();
  if (group) {
    group->setExclusive(false);
  }
  first->setChecked(a && !b);
  second->setChecked(b);
  if (group) {
    group->setExclusive(true);
  }
}

// Leading and trailing blanks and control characters removed.
QString trimmedText(const QString& text)
{
  // Unlike QString::trimmed(), this goes by code value: everything up to 0x20 is removed, while a
  // no-break space (0xA0) stays. A text of blanks alone moves start up to end and gives an empty
  // text.
  int start = 0;
  int end = int(text.size());
  while (start < end && text.at(start).unicode() <= 0x20) {
    ++start;
  }
  while (end > start && text.at(end - 1).unicode() <= 0x20) {
    --end;
  }
  return text.mid(start, end - start);
}

const QString kLoadError = QStringLiteral("Грешка при зареждане на данни за \"Приложение 15\"!");

} // namespace Internal::Prilojenie15FormImpl

TPril15DatePicker::TPril15DatePicker(const QString& name, bool withCheckBox, QWidget* parent) : QWidget(parent)
{
  setObjectName(name);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  if (withCheckBox) {
    check_ = new QCheckBox(this);
    check_->setObjectName(name + QStringLiteral("Check"));
    layout->addWidget(check_);
  }
  edit_ = new TQorDateTimePicker(this);
  edit_->setObjectName(name + QStringLiteral("Date"));
  edit_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  edit_->setCalendarPopup(true);
  edit_->setDate(QorToday());
  layout->addWidget(edit_);
  layout->addStretch(1);
  if (check_) {
    // The new check box is not ticked and toggled() reports only changes, so the date has to be
    // disabled here to match it from the start.
    edit_->setEnabled(false);
    connect(check_, &QCheckBox::toggled, edit_, &QWidget::setEnabled);
  }
}

// A picker without a check box always reports its date as ticked.
TPril15Date TPril15DatePicker::value() const { return {edit_->Date(), check_ ? check_->isChecked() : true}; }

// The date is set even when the value is not ticked, so ticking the box later offers that date.
// Changing the tick also enables or disables the date through the toggled() connection.
void TPril15DatePicker::setValue(const TPril15Date& value)
{
  edit_->setDate(value.date);
  if (check_) {
    check_->setChecked(value.checked);
  }
}

// data_ is created in the initialiser list because buildControls() binds the grid to the table
// inside it. The controls first take the initial values. Then the current document is read, or the
// base one if there is no current document. A failed read gives a message but does not stop the
// window from opening; the last toControls() shows whatever data_ holds by then.
TPrilojenie15::TPrilojenie15(QWidget* owner, const QString& baseXml, const QString& currentXml)
    : QDialog(owner), BaseXml(baseXml), CurrentXml(currentXml), data_(std::make_unique<TPril15Data>())
{
  buildControls();
  toControls();
  try {
    data_->ReadPril15Xml(CurrentXml.isEmpty() ? BaseXml : CurrentXml);
  } catch (const std::exception&) {
    MessageDlgQor(Internal::Prilojenie15FormImpl::kLoadError, mtError, mbOK, 0);
  }
  toControls();
}

// Members are destroyed after this body, and child widgets only later, in the base class. Left to
// that order, the grid and its model would outlive data_ and the table they refer to.
TPrilojenie15::~TPrilojenie15()
{
  // The grid's model listens to the table; it goes before the table does.
  delete QorDBGrid1;
  QorDBGrid1 = nullptr;
  // A view does not own its model, so the model is deleted here, after the view that uses it.
  delete dsWorkDayHours;
  dsWorkDayHours = nullptr;
}

// Creates the controls first, then places them in panels, and connects the buttons last. The
// controls start with the dialog as parent and move to their group box when the layouts take them
// in. Runs once, from the constructor, and needs data_ to exist.
void TPrilojenie15::buildControls()
{
  using namespace Internal::Prilojenie15FormImpl;
  setObjectName(QStringLiteral("Prilojenie15"));
  setWindowTitle(QStringLiteral("Приложение 15"));
  QFont f(QStringLiteral("Microsoft Sans Serif"));
  f.setPointSize(8);
  setFont(f);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
  pal.setColor(QPalette::Text, QColor(0, 0, 128));
  setPalette(pal);

  // A limit of 0 means free length and full width. Otherwise the width follows the limit with a
  // floor of 60: limit 2 gives 2 * 11 + 16 = 38 and so 60, limit 10 gives 126. The validator
  // belongs to the edit and is deleted with it.
  const auto edit = [this](const QString& name, int limit) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    if (limit > 0) {
      e->setValidator(new LengthLimit(limit, e));
      e->setMaximumWidth(qMax(60, limit * 11 + 16));
    }
    return e;
  };
  const auto radio = [this](const QString& name, const QString& text) {
    auto* r = new QRadioButton(text, this);
    r->setObjectName(name);
    return r;
  };
  // Radio buttons under one parent exclude each other by default. The three pairs of item 1 share
  // a group box, so without a group of its own for each pair only one of the six could be chosen.
  const auto pairGroup = [this](QRadioButton* a, QRadioButton* b) {
    auto* g = new QButtonGroup(this);
    g->addButton(a);
    g->addButton(b);
  };
  // The labels are made without a parent; the layout they are added to gives them one.
  const auto label = [](const QString& text, bool underline = false) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    if (underline) {
      QFont lf = l->font();
      lf.setUnderline(true);
      l->setFont(lf);
    }
    return l;
  };

  editNo = edit(QStringLiteral("editNo"), 12);
  dtpFromDate = new TPril15DatePicker(QStringLiteral("dtpFromDate"), false, this);
  editVhNo = edit(QStringLiteral("editVhNo"), 15);
  dtpVhDate = new TPril15DatePicker(QStringLiteral("dtpVhDate"), true, this);
  editBrPril = edit(QStringLiteral("editBrPril"), 2);
  editPorNomer = edit(QStringLiteral("editPorNomer"), 2);
  rbEGN = radio(QStringLiteral("rbEGN"), QStringLiteral("ЕГН"));
  rbLN4 = radio(QStringLiteral("rbLN4"), QStringLiteral("ЛНЧ"));
  pairGroup(rbEGN, rbLN4);
  editEGN = edit(QStringLiteral("editEGN"), 10);
  editKodVO = edit(QStringLiteral("editKodVO"), 2);
  editEIK = edit(QStringLiteral("editEIK"), 13);
  rb1a_yes = radio(QStringLiteral("rb1a_yes"), QStringLiteral("е осигурено за съответния риск "));
  rb1a_no = radio(QStringLiteral("rb1a_no"), QStringLiteral("не е осигурено за съответния риск "));
  pairGroup(rb1a_yes, rb1a_no);
  rb1b_yes = radio(QStringLiteral("rb1b_yes"),
                   QStringLiteral("има 6 месеца осигурителен стаж като осигурено за общо заболяване и майчинство"));
  rb1b_no = radio(QStringLiteral("rb1b_no"),
                  QStringLiteral("няма 6 месеца осигурителен стаж като осигурено за общо заболяване и майчинство"));
  pairGroup(rb1b_yes, rb1b_no);
  dtp1b = new TPril15DatePicker(QStringLiteral("dtp1b"), true, this);
  rb1v_yes = radio(QStringLiteral("rb1v_yes"),
                   QStringLiteral("има 12 месеца осигурителен стаж като осигурено за общо заболяване и майчинство"));
  rb1v_no = radio(QStringLiteral("rb1v_no"),
                  QStringLiteral("няма 12 месеца осигурителен стаж като осигурено за общо заболяване и майчинство"));
  pairGroup(rb1v_yes, rb1v_no);
  dtp1v = new TPril15DatePicker(QStringLiteral("dtp1v"), true, this);
  dtp2 = new TPril15DatePicker(QStringLiteral("dtp2"), true, this);
  dtp3 = new TPril15DatePicker(QStringLiteral("dtp3"), true, this);
  dtp51 = new TPril15DatePicker(QStringLiteral("dtp51"), true, this);
  edit51 = edit(QStringLiteral("edit51"), 15);
  dtp52 = new TPril15DatePicker(QStringLiteral("dtp52"), true, this);
  rb51 = radio(QStringLiteral("rb51"), QStringLiteral("среднодневно"));
  rb52 = radio(QStringLiteral("rb52"), QStringLiteral("средночасово"));
  pairGroup(rb51, rb52);
  // Takes any text; whether the amount is a number is checked when the page is drawn, where
  // DrawPril15Page raises an exception if it is not.
  edit52 = edit(QStringLiteral("edit52"), 0);
  editDlLiceFirstName = edit(QStringLiteral("editDlLiceFirstName"), 0);
  editDlLiceLastName = edit(QStringLiteral("editDlLiceLastName"), 0);
  editDlLicePosition = edit(QStringLiteral("editDlLicePosition"), 0);

  // The model works on the table in data_ itself, so changes in the grid need no copying in
  // fromControls() or toControls().
  dsWorkDayHours = new DataSetTableModel(&data_->memWorkDayHours);
  dsWorkDayHours->setObjectName(QStringLiteral("dsWorkDayHours"));
  QorDBGrid1 = new QTableView(this);
  QorDBGrid1->setObjectName(QStringLiteral("QorDBGrid1"));
  QorDBGrid1->setModel(dsWorkDayHours);
  // Has to follow setModel(), which is what gives the view its selection model.
  dsWorkDayHours->bindSelectionModel(QorDBGrid1->selectionModel());
  dsWorkDayHours->setEditingView(QorDBGrid1);
  QorDBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  QorDBGrid1->setMinimumHeight(170);
  // Routes the grid's key presses through eventFilter(), which adds and deletes rows.
  QorDBGrid1->installEventFilter(this);

  auto* content = new QWidget;
  auto* panels = new QVBoxLayout(content);
  // Adds a titleless group box to the scrolled column and returns its grid. The panels use columns
  // 0 to 3, and the last takes up the spare width.
  const auto panel = [&](const QString& name) {
    auto* box = new QGroupBox(content);
    box->setObjectName(name);
    panels->addWidget(box);
    auto* grid = new QGridLayout(box);
    grid->setColumnStretch(3, 1);
    return grid;
  };
  // Puts widgets side by side, packed to the left by the closing stretch. This also keeps the
  // width-limited edits next to their labels instead of spread over a grid cell.
  const auto row = [](std::initializer_list<QWidget*> widgets) {
    auto* h = new QHBoxLayout;
    for (QWidget* w : widgets) {
      h->addWidget(w);
    }
    h->addStretch(1);
    return h;
  };

  QGridLayout* cert = panel(QStringLiteral("pnlCertificate"));
  cert->addWidget(label(QStringLiteral("Приложение за болничен лист"), true), 0, 0, 1, 4);
  cert->addWidget(label(QStringLiteral("Номер")), 1, 0);
  cert->addLayout(row({editNo}), 1, 1);
  cert->addWidget(label(QStringLiteral("Дата на издаване на БЛ")), 1, 2);
  cert->addWidget(dtpFromDate, 1, 3);
  cert->addWidget(
      label(QStringLiteral("Входящ номер и дата на представяне на болничния лист на осигурителя/дружеството"), true),
      2, 0, 1, 4);
  cert->addWidget(label(QStringLiteral("Вх. №")), 3, 0);
  cert->addLayout(row({editVhNo}), 3, 1);
  cert->addWidget(label(QStringLiteral("от дата")), 3, 2);
  cert->addWidget(dtpVhDate, 3, 3);
  cert->addWidget(label(QStringLiteral("Брой приложения № 15 за болничния лист")), 4, 0, 1, 2);
  cert->addLayout(row({editBrPril}), 4, 2);
  cert->addWidget(label(QStringLiteral("Пореден номер на приложение № 15")), 5, 0, 1, 2);
  cert->addLayout(row({editPorNomer}), 5, 2);
  cert->addWidget(label(QStringLiteral("За")), 6, 0);
  cert->addLayout(row({rbEGN, rbLN4, editEGN}), 6, 1, 1, 3);
  cert->addWidget(label(QStringLiteral("Код за вид осигурен, съгласно декларация обр. № 1")), 7, 0, 1, 2);
  cert->addLayout(row({editKodVO}), 7, 2);
  cert->addWidget(label(QStringLiteral("ЕИК на осигурителя/самоосигуряващия се")), 8, 0, 1, 2);
  cert->addLayout(row({editEIK}), 8, 2, 1, 2);

  QGridLayout* item1 = panel(QStringLiteral("pnlItem1"));
  item1->addWidget(label(QStringLiteral("1. Към деня на настъпване на временната неработоспособност, "
                                        "трудоустрояването или бременността и раждането лицето:")),
                   0, 0, 1, 4);
  item1->addWidget(label(QStringLiteral("а) ")), 1, 0);
  item1->addWidget(rb1a_yes, 1, 1, 1, 3);
  item1->addWidget(rb1a_no, 2, 1, 1, 3);
  item1->addWidget(label(QStringLiteral("б) при временна неработоспособност и трудоустрояване")), 3, 0, 1, 4);
  item1->addWidget(rb1b_yes, 4, 1, 1, 3);
  item1->addWidget(rb1b_no, 5, 1, 1, 3);
  item1->addLayout(row({label(QStringLiteral("на дата")), dtp1b,
                        label(QStringLiteral("лицето придобива изискуемия се осигурителен стаж по буква “б”"))}),
                   6, 1, 1, 3);
  item1->addWidget(label(QStringLiteral("в) при бременност и раждане")), 7, 0, 1, 4);
  item1->addWidget(rb1v_yes, 8, 1, 1, 3);
  item1->addWidget(rb1v_no, 9, 1, 1, 3);
  item1->addLayout(row({label(QStringLiteral("на дата")), dtp1v,
                        label(QStringLiteral("лицето придобива изискуемия се осигурителен стаж по буква “в”"))}),
                   10, 1, 1, 3);

  QGridLayout* item2 = panel(QStringLiteral("pnlItem2"));
  item2->addLayout(
      row({label(QStringLiteral("2. Дата на прекратяване на правоотношението или осигуряването:")), dtp2}), 0, 0, 1,
      4);
  QGridLayout* item3 = panel(QStringLiteral("pnlItem3"));
  item3->addLayout(row({label(QStringLiteral("3. Дата на прекъсване на осигуряването:")), dtp3}), 0, 0, 1, 4);

  QGridLayout* item4 = panel(QStringLiteral("pnlItem4"));
  item4->addWidget(label(QStringLiteral("4. Работни дни или работни часове през периода по болничния лист с право на "
                                        "парично обезщетение\nи работни дни/работни часове, за които осигурителят "
                                        "изплаща възнаграждение")),
                   0, 0, 1, 4);
  item4->addWidget(QorDBGrid1, 1, 0, 1, 4);

  QGridLayout* item5 = panel(QStringLiteral("pnlItem5"));
  item5->addLayout(row({label(QStringLiteral("5. Лицето е трудоустроено, считано от дата")), dtp51}), 0, 0, 1, 4);
  item5->addLayout(row({label(QStringLiteral("със заповед №")), edit51, label(QStringLiteral("от дата")), dtp52}), 1,
                   0, 1, 4);
  item5->addLayout(row({label(QStringLiteral("Получено")), rb51, rb52,
                        label(QStringLiteral("брутно трудово възнаграждение от лицето като трудоустроено "))}),
                   2, 0, 1, 4);
  item5->addLayout(
      row({label(QStringLiteral("за месеца, през който започва трудоустрояването")), edit52}), 3, 0, 1, 4);

  QGridLayout* official = panel(QStringLiteral("pnlOfficial"));
  official->addWidget(label(QStringLiteral("Длъжностно лице - име")), 0, 0);
  official->addWidget(editDlLiceFirstName, 0, 1, 1, 3);
  official->addWidget(label(QStringLiteral("Длъжностно лице - фамилия")), 1, 0);
  official->addWidget(editDlLiceLastName, 1, 1, 1, 3);
  official->addWidget(label(QStringLiteral("Длъжностно лице - длъжност")), 2, 0);
  official->addWidget(editDlLicePosition, 2, 1, 1, 3);
  panels->addStretch(1);

  QorScrollBox1 = new QScrollArea(this);
  QorScrollBox1->setObjectName(QStringLiteral("QorScrollBox1"));
  QorScrollBox1->setWidgetResizable(true);
  QorScrollBox1->setWidget(content);

  btnPrint = new QPushButton(QStringLiteral("Печат na Приложение 15"), this);
  btnPrint->setObjectName(QStringLiteral("btnPrint"));
  btnSynch = new QPushButton(QStringLiteral("Синхронизация"), this);
  btnSynch->setObjectName(QStringLiteral("btnSynch"));
  btnSave = new QPushButton(QStringLiteral("Запис"), this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  SetDialogAcceptButton(btnSave);
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  // Push buttons in a dialog are auto-default, so a focused Print or Cancel button would otherwise
  // become the one that Enter presses.
  for (QPushButton* b : {btnPrint, btnSynch, btnSave, btnCancel}) {
    b->setAutoDefault(false);
  }
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(btnPrint);
  bottom->addWidget(btnSynch);
  bottom->addStretch(1);
  bottom->addWidget(btnSave);
  bottom->addWidget(btnCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(QorScrollBox1, 1);
  layout->addLayout(bottom);

  connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
  connect(btnSynch, &QPushButton::clicked, this, [this] { btnSynchClick(); });
  // Saving and cancelling both go through done(), and so do Esc and the title bar's close button
  // by way of reject(). The question about changes therefore needs to stand only there.
  connect(btnSave, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

  // The preferred height gives way to a small screen: with 768 pixels available the window becomes
  // 738 high, and the scroll area makes up for the rest.
  int height = 885;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    height = qMin(height, screen->availableGeometry().height() - 30);
  }
  resize(684, height);
}

// Collects the controls into data_, in the same order in which toControls() shows them. A new
// value has to be added to both; left out here, it would be written and printed with its old
// content.
void TPrilojenie15::fromControls()
{
  TPril15Data& d = *data_;
  d.editNo = editNo->text();
  d.dtpFromDate = dtpFromDate->value();
  d.editVhNo = editVhNo->text();
  d.dtpVhDate = dtpVhDate->value();
  d.editBrPril = editBrPril->text();
  d.editPorNomer = editPorNomer->text();
  d.rbEGN = rbEGN->isChecked();
  d.rbLN4 = rbLN4->isChecked();
  d.editEGN = editEGN->text();
  d.editKodVO = editKodVO->text();
  d.editEIK = editEIK->text();
  d.rb1a_yes = rb1a_yes->isChecked();
  d.rb1a_no = rb1a_no->isChecked();
  d.rb1b_yes = rb1b_yes->isChecked();
  d.rb1b_no = rb1b_no->isChecked();
  d.dtp1b = dtp1b->value();
  d.rb1v_yes = rb1v_yes->isChecked();
  d.rb1v_no = rb1v_no->isChecked();
  d.dtp1v = dtp1v->value();
  d.dtp2 = dtp2->value();
  d.dtp3 = dtp3->value();
  d.dtp51 = dtp51->value();
  d.edit51 = edit51->text();
  d.dtp52 = dtp52->value();
  d.rb51 = rb51->isChecked();
  d.rb52 = rb52->isChecked();
  d.edit52 = edit52->text();
  d.editDlLiceFirstName = editDlLiceFirstName->text();
  d.editDlLiceLastName = editDlLiceLastName->text();
  d.editDlLicePosition = editDlLicePosition->text();
  // The rows themselves are already in this table; it only gets its checkBrowseMode() call before
  // the caller goes on to read, write or print.
  d.memWorkDayHours.checkBrowseMode();
}

// Shows data_ in the controls. The texts go through the local setText(), which keeps stored values
// longer than the typing limit, and the radio buttons through setPair(), which can show a pair
// with no choice.
void TPrilojenie15::toControls()
{
  using namespace Internal::Prilojenie15FormImpl;
  const TPril15Data& d = *data_;
  setText(editNo, d.editNo);
  dtpFromDate->setValue(d.dtpFromDate);
  setText(editVhNo, d.editVhNo);
  dtpVhDate->setValue(d.dtpVhDate);
  setText(editBrPril, d.editBrPril);
  setText(editPorNomer, d.editPorNomer);
  setPair(rbEGN, rbLN4, d.rbEGN, d.rbLN4);
  setText(editEGN, d.editEGN);
  setText(editKodVO, d.editKodVO);
  setText(editEIK, d.editEIK);
  setPair(rb1a_yes, rb1a_no, d.rb1a_yes, d.rb1a_no);
  setPair(rb1b_yes, rb1b_no, d.rb1b_yes, d.rb1b_no);
  dtp1b->setValue(d.dtp1b);
  setPair(rb1v_yes, rb1v_no, d.rb1v_yes, d.rb1v_no);
  dtp1v->setValue(d.dtp1v);
  dtp2->setValue(d.dtp2);
  dtp3->setValue(d.dtp3);
  dtp51->setValue(d.dtp51);
  setText(edit51, d.edit51);
  dtp52->setValue(d.dtp52);
  setPair(rb51, rb52, d.rb51, d.rb52);
  setText(edit52, d.edit52);
  setText(editDlLiceFirstName, d.editDlLiceFirstName);
  setText(editDlLiceLastName, d.editDlLiceLastName);
  setText(editDlLicePosition, d.editDlLicePosition);
}

// Replaces the window's values from a document. What was typed is collected first, so that a value
// the reading leaves alone comes back as typed and not in an older state.
void TPrilojenie15::ReadPril15Xml(const QString& xml)
{
  fromControls();
  try {
    data_->ReadPril15Xml(xml);
  } catch (...) {
    // The controls are brought into line with data_ after a failure too, before the exception goes
    // on to the caller.
    toControls();
    throw;
  }
  toControls();
}

// Not a plain read: typed values are moved into data_ before the document is made from it.
QString TPrilojenie15::WritePril15Xml()
{
  fromControls();
  return data_->WritePril15Xml();
}

void TPrilojenie15::btnSynchClick()
{
  // Enter answers No: Yes puts the record's values over what was typed.
  if (MessageDlgQor(QStringLiteral("Желаете ли да синхронизирате данните?"), mtConfirmation,
                    TMsgDlgButtons(mbYes) | mbNo, 0, mbNo, mrNone) != mrYes) {
    return;
  }
  // The flag applies to this one read of the base document. Both ways out below clear it, because
  // data_ lives on and a flag left set would still be there at the next read.
  data_->Synchronizing = true;
  try {
    ReadPril15Xml(BaseXml);
  } catch (const std::exception& e) {
    data_->Synchronizing = false;
    ShowExceptionMsg(e);
    return;
  }
  data_->Synchronizing = false;
}

// Draws what is on the screen at the moment, saved or not.
void TPrilojenie15::RvSystem1Print(QorPageCanvas& canvas)
{
  fromControls();
  DrawPril15Page(canvas, *data_);
}

void TPrilojenie15::ExecutePrint()
{
  // The page is drawn in full before the preview opens. If drawing raises EQorException, as it
  // does for an amount that is not a number, its message is shown and no preview appears.
  QorPageCanvas canvas;
  try {
    RvSystem1Print(canvas);
  } catch (const EQorException& e) {
    MessageDlgQor(e.message(), mtError, mbOK, 0);
    return;
  }
  QorPreviewOptions options;
  options.maximised = true;
  options.zoom = 100;
  options.modal = true;
  ShowQorPagePreview(canvas.document(), options, this);
}

// Common end of every way out of the window. ResultXml is written whatever the result, since the
// comparison below needs it and ShowPrilojenie15() picks it up after acceptance.
void TPrilojenie15::done(int result)
{
  using Internal::Prilojenie15FormImpl::trimmedText;
  ResultXml = WritePril15Xml();
  // Only a rejected window asks, and only when its text differs from CurrentXml apart from outer
  // blanks. The comparison is not with BaseXml: a window opened with an empty CurrentXml asks even
  // if nothing was typed, as long as the written document is not blank. Yes turns the rejection
  // into an acceptance; No leaves it as it is.
  if (result != QDialog::Accepted && trimmedText(ResultXml) != trimmedText(CurrentXml)) {
    const int answer =
        MessageDlgQor(QStringLiteral("Да се запишат ли промените?"), mtConfirmation, mbYes | mbNo | mbCancel, 0);
    if (answer == mrYes) {
      result = QDialog::Accepted;
    } else if (answer != mrNo) {
      return; // Cancel (or the question closed): the window stays open
    }
  }
  QDialog::done(result);
}

// Makes room for the vertical scroll bar, whose visibility is known only once the window is being
// shown. With a bar of 17 pixels the width goes from 684 to 701. widened_ keeps a later show from
// adding the same amount again.
void TPrilojenie15::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  if (!widened_ && QorScrollBox1->verticalScrollBar()->isVisible()) {
    widened_ = true;
    resize(width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent), height());
  }
}

bool TPrilojenie15::eventFilter(QObject* watched, QEvent* event)
{
  // The work-day grid: Insert adds a row, Ctrl+Delete deletes the current one.
  if (watched == QorDBGrid1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    MemDataSet& rows = data_->memWorkDayHours;
    // The modifiers must match exactly, so Shift+Insert is not taken, nor is Insert on the numeric
    // keypad, which carries a modifier of its own. The new row is posted at once and stands in the
    // table even if nothing is typed into it.
    if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
      rows.checkBrowseMode();
      rows.append();
      rows.post();
      return true;
    }
    // With no rows the key is not handled here and goes on to the base class.
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier && !rows.isEmpty()) {
      rows.checkBrowseMode();
      rows.deleteRecord();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Opens the window over the active one. xml serves both ways: it goes in as the current document
// and is replaced only on acceptance, which includes answering Yes to the question in done().
// Returns 1 when xml was replaced and 0 when it was left untouched.
int ShowPrilojenie15(const QString& baseXml, QString& xml)
{
  TPrilojenie15 form(QApplication::activeWindow(), baseXml, xml);
  form.setModal(true);
  if (form.exec() == QDialog::Accepted) {
    xml = form.ResultXml;
    return 1;
  }
  return 0;
}
