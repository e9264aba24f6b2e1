/*
 * Lets the user fill a line edit with a code picked from a modal list, and switches a whole form
 * between read-only and writable. AttachNomChooser stores the list kind in the edit's "tag"
 * property, and the later steps read it from there. The button's action runs a chooser built for
 * that kind and, on acceptance, writes the current row's code into the edit. That text change in
 * turn refreshes the tool tip. SetFormReadOnly finds the same button by its object name in order
 * to hide it.
 */
#include "ChoiceNom.h"

#include "DataSource.h"
#include "MemDataSet.h"
#include "Nomenclatures.h"
#include "QorDBGrid.h"
#include "UStatusBarSec.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::ChoiceNomImpl {
const char* const kChooserAction = "NomChooserButton";
} // namespace Internal::ChoiceNomImpl

// Builds the dialog around one table: the grid and the record-count bar share source_, so both
// follow the table's current row. Accepting only sets the dialog result; the caller reads the
// choice through CurrentCode() while the dialog still exists.
TChoiceNom::TChoiceNom(QWidget* owner, int kind) : QDialog(owner), table_(NomenclatureTable(kind))
{
  setObjectName(QStringLiteral("ChoiceNom"));
  setWindowTitle(QStringLiteral("Избор на елемент от номенклатура"));
  resize(778, 421);

  auto* bar = new QWidget(this);
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(2, 2, 2, 2);
  choose_ = new QToolButton(bar);
  choose_->setText(QStringLiteral("Избор"));
  choose_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  cancel_ = new QToolButton(bar);
  cancel_->setText(QStringLiteral("Отказ"));
  cancel_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  barLayout->addWidget(choose_);
  barLayout->addWidget(cancel_);
  barLayout->addStretch(1);
  connect(choose_, &QToolButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QToolButton::clicked, this, &QDialog::reject);

  // The system's grid over the list, read-only.
  source_ = new DataSource(table_.get());
  grid_ = new TQorDBGrid(this);
  grid_->setObjectName(QStringLiteral("QorDBGrid1"));
  grid_->SetReadOnly(true);
  grid_->SetNewMultiSelect(false);
  grid_->SetDataSource(source_);
  GridColumn code;
  code.fieldName = QStringLiteral("Code");
  code.readOnly = true;
  GridColumn name;
  name.fieldName = QStringLiteral("Name");
  name.readOnly = true;
  // Only Code and Name get a column; the table's ID stays out of sight.
  grid_->SetColumns({code, name});
  model_ = grid_->Model();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->installEventFilter(this);
  connect(grid_, &QTableView::doubleClicked, this, [this] { QorDBGrid1DblClick(); });

  // The record-count bar ("Брой записи:", "Текущ запис:") of the list.
  statusBar_ = new TUStatusBarSec(this);
  statusBar_->SetDataSource(source_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(grid_, 1);
  layout->addWidget(statusBar_);
  // The key filter watches the grid alone, so the grid needs the focus for Ctrl+Enter and Escape
  // to pass through it from the start.
  grid_->setFocus();
}

// Child widgets would otherwise be deleted by the base class destructor, which runs after the
// members, table_ included, are gone. Hence the explicit deletes here, with source_ last because
// the bar and the grid use it.
TChoiceNom::~TChoiceNom()
{
  // The grid, its bar and the data source listen to the table: let them go first.
  grid_->SetDataSource(nullptr);
  delete statusBar_;
  delete grid_;
  delete source_;
}

bool TChoiceNom::LocateCode(const QString& code)
{
  if (table_->locate(QStringLiteral("Code"), code))
    return true;
  table_->first();
  return false;
}

QString TChoiceNom::CurrentCode() const
{
  if (table_->isEmpty())
    return QString();
  return table_->fieldByName(QStringLiteral("Code"))->asString();
}

void TChoiceNom::QorDBGrid1DblClick()
{
  accept();
}

bool TChoiceNom::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == grid_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the numeric keypad carries KeypadModifier; without masking it out, Ctrl with that
    // key would not compare equal to ControlModifier.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      if (mods == Qt::ControlModifier)
        accept();
      return true; // Enter without Ctrl alone chooses nothing
    }
    if (key->key() == Qt::Key_Escape) {
      reject();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

int NomKindOf(const QLineEdit* edit)
{
  return edit ? edit->property("tag").toInt() : 0;
}

QAction* NomChooserButton(const QLineEdit* edit)
{
  if (!edit)
    return nullptr;
  for (QAction* action : edit->actions()) {
    if (action->objectName() == QLatin1String(Internal::ChoiceNomImpl::kChooserAction))
      return action;
  }
  return nullptr;
}

// Calling it again on the same edit changes only the kind and the hint: the existing button is
// found by name, so neither it nor the connections are doubled. Both lambdas look the kind up when
// they run, so a new kind takes effect at once.
void AttachNomChooser(QLineEdit* edit, int kind)
{
  edit->setProperty("tag", kind);
  if (!NomChooserButton(edit)) {
    QAction* button =
        edit->addAction(edit->style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    button->setObjectName(QLatin1String(Internal::ChoiceNomImpl::kChooserAction));
    button->setToolTip(QStringLiteral("Избор от номенклатура"));
    QObject::connect(button, &QAction::triggered, edit, [edit] { ChooseNomElement(edit); });
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { ShowNomElementHint(edit); });
  }
  ShowNomElementHint(edit);
}

void ChooseNomElement(QLineEdit* edit)
{
  TChoiceNom chooser(edit->window(), NomKindOf(edit));
  if (!edit->text().isEmpty())
    chooser.LocateCode(edit->text());
  // Cancelling leaves the edit as it was. Accepting over an empty list clears it, because
  // CurrentCode() is then empty.
  if (chooser.exec() == QDialog::Accepted)
    edit->setText(chooser.CurrentCode());
}

void ShowNomElementHint(QLineEdit* edit)
{
  // Cleared first, so that an empty or unknown code does not keep the name of the previous one.
  edit->setToolTip(QString());
  const QString code = edit->text().trimmed();
  if (code.isEmpty())
    return;
  const QString name = NomenclatureName(NomKindOf(edit), code);
  // A null name means no such row, which differs from a row whose name is empty.
  if (!name.isNull())
    edit->setToolTip(name);
}

void SetFormReadOnly(QWidget* form, bool readOnly)
{
  for (QWidget* w : form->findChildren<QWidget*>()) {
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
      line->setReadOnly(readOnly);
      if (readOnly) {
        if (QAction* button = NomChooserButton(line))
          button->setVisible(false);
      }
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
      spin->setReadOnly(readOnly);
    } else if (auto* text = qobject_cast<QTextEdit*>(w)) {
      text->setReadOnly(readOnly);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
      plain->setReadOnly(readOnly);
    } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
      // The view's own triggers are kept to give them back.
      if (readOnly) {
        // Saved only once: a second read-only call would otherwise store NoEditTriggers over the
        // view's own triggers, and they could not be given back.
        if (!view->property("harvaneEditTriggers").isValid())
          view->setProperty("harvaneEditTriggers", int(view->editTriggers()));
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
      } else if (view->property("harvaneEditTriggers").isValid()) {
        view->setEditTriggers(QAbstractItemView::EditTriggers(view->property("harvaneEditTriggers").toInt()));
        // Setting an invalid QVariant removes the dynamic property, so the next read-only call
        // saves afresh.
        view->setProperty("harvaneEditTriggers", QVariant());
      }
    } else if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QComboBox*>(w)) {
      w->setEnabled(!readOnly);
    }
  }
}
